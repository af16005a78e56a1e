/*
 * Turns the experts' answer strings into the group's figures, all kept in AnalysisState. Decoding
 * gives preferences, these give each expert's points per object, and the points give totals,
 * distribution, means, deviations and the circular-triad figure. The loops trust m and n to be
 * within the array capacities, so the caller has to check them first.
 */
#include "core/GroupComputations.h"

#include <cassert>
#include <cmath>

namespace zevo {

void ClearMatrices(AnalysisState& s) {
    // Clearing the whole fixed-size arrays is one block of memory each; cells beyond the group's m and n
    // are never read, so clearing them too changes nothing that shows.
    s.PairCountMatrix = {};
    for (int32_t e = 0; e < s.m; ++e) {
        s.PreferenceMatrix[e] = {};
    }
}

// With 3 objects, "101" answers the pairs (1,2), (1,3), (2,3): object 1 beats 2, object 3 beats 1
// and object 2 beats 3, one point each.
void DecodeAnswers(AnalysisState& s, std::span<const ExpertRow> experts) {
    assert(static_cast<int32_t>(experts.size()) >= s.m);
    for (int32_t e = 0; e < s.m; ++e) {
        const std::string& answers = experts[static_cast<std::size_t>(e)].answers;
        CountMatrix& preference = s.PreferenceMatrix[e];
        std::size_t byte = 0;
        for (int32_t i = 0; i < s.n - 1; ++i) {
            for (int32_t j = i + 1; j < s.n; ++j) {
                // One character per pair; only "1" chooses the first object. The continuation bytes of
                // a character beyond ASCII are stepped over with it.
                const char c = byte < answers.size() ? answers[byte] : '\0';
                ++byte;
                if (static_cast<unsigned char>(c) >= 0x80) {
                    while (byte < answers.size() &&
                           (static_cast<unsigned char>(answers[byte]) & 0xC0) == 0x80) {
                        ++byte;
                    }
                }
                if (c == '1') {
                    ++preference[i][j];
                    ++s.PairCountMatrix[i][j];
                } else {
                    ++preference[j][i];
                    ++s.PairCountMatrix[j][i];
                }
            }
        }
    }
}

void ComputeScores(AnalysisState& s) {
    for (int32_t e = 0; e < s.m; ++e) {
        for (int32_t i = 0; i < s.n; ++i) {
            int32_t points = 0;
            for (int32_t j = 0; j < s.n; ++j) {
                points += s.PreferenceMatrix[e][i][j];
            }
            s.ScoreMatrix[e][i] = points;
        }
    }
}

void ComputeDistributionAndTotals(AnalysisState& s) {
    for (int32_t r = 0; r < s.n; ++r) {
        for (int32_t i = 0; i < s.n; ++i) {
            s.ScoreDistribution[r][i] = 0;
        }
    }
    for (int32_t i = 0; i < s.n; ++i) {
        s.ObjectTotals[i] = 0;
        for (int32_t e = 0; e < s.m; ++e) {
            s.ObjectTotals[i] += s.ScoreMatrix[e][i];
            // An object meets n - 1 others, so its points run from 0 to n - 1 and stay within the
            // rows cleared above.
            ++s.ScoreDistribution[s.ScoreMatrix[e][i]][i];
        }
    }
}

void ComputeMeansAndDeviations(AnalysisState& s) {
    for (int32_t i = 0; i < s.n; ++i) {
        s.ObjectMeans[i] = s.ObjectTotals[i] / s.m;
        long double sum = 0;
        for (int32_t e = 0; e < s.m; ++e) {
            const long double d = s.ObjectMeans[i] - s.ScoreMatrix[e][i];
            sum += d * d;
        }
        // Divides by m, not m - 1: points 1, 2, 3 have mean 2 and give sqrt(2 / 3), about 0.82,
        // and a single expert gives 0.
        s.ObjectSD[i] = std::sqrt(sum / s.m);
    }
}

// Counts the objects whose points occur again at a later object, then takes one off, not going
// below 0. Points 2, 2, 2, 0 count twice and give 1; one equal pair gives 0.
void ComputeCircularTriadCounts(AnalysisState& s) {
    for (int32_t e = 0; e < s.m; ++e) {
        int32_t count = 0;
        for (int32_t i = 0; i < s.n - 1; ++i) {
            for (int32_t j = i + 1; j < s.n; ++j) {
                if (s.ScoreMatrix[e][j] == s.ScoreMatrix[e][i]) {
                    ++count;
                    break;
                }
            }
        }
        s.CircularTriadCount[e] = count > 0 ? count - 1 : 0;
    }
}

} // namespace zevo
