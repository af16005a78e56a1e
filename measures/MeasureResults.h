#pragma once

#include <cstdint>
#include <vector>

namespace zevo {

// The values every measure computes, exactly as the report prints them (before the formatter's rounding):
// the report, the JSON output, charts and exports read these and never recompute a figure. Per-object
// vectors hold n values in object order, per-expert vectors m values in expert order. Extended reals
// stay `long double`, as the report prints from them.

using ObjectValues = std::vector<long double>;

// The entropy coefficient of concordance, 0 to 1.
struct ConcordanceResult {
    long double W = 0;
};

// The score table: the experts' points with the outlier marks, the objects' figures, the row of the
// report's circular-triad figure, the ranks and the percentages.
struct ScoreTableResult {
    std::vector<std::vector<int32_t>> points; // [expert][object]
    std::vector<std::vector<bool>> outliers;  // [expert][object]: |points - mean| > factor * SD
    std::vector<int64_t> totals;
    ObjectValues means;
    ObjectValues sd;
    std::vector<double> variationPercent; // 100 * SD / mean; 0 for an object without points
    std::vector<int32_t> circularTriads;  // [expert], the "NЦик.тр" row
    ObjectValues ranks;                   // by total, 1 = highest, ties averaged
    ObjectValues percent;                 // (n/2 + total) * 100 / n^2
    ObjectValues percentShare;            // percent / sum of percent
    // The column means of the last row of the table and of the rank and percentage rows.
    struct ColumnMeans {
        long double total = 0;
        long double mean = 0;
        long double variationPercent = 0;
        long double sd = 0;
        long double rank = 0;    // (n + 1) / 2
        long double percent = 0; // mean of `percent`
    } columnMeans;
};

// One line of the Guilford ranking.
struct GuilfordEntry {
    int32_t object = 0;    // 0-based
    long double score = 0; // percent: (total + m/2) * 100 / (m n)
};

// The Guilford ranking in printed order, rank 1 first. The order is that of the printed lines compared
// whole by the locale's collation (stable), which the score decides first.
struct GuilfordResult {
    std::vector<GuilfordEntry> ranking;
};

// The shares of preference: counts[i][j] of the `experts` preferred object i to object j.
struct ShareMatrix {
    int32_t experts = 0;
    std::vector<std::vector<int32_t>> counts; // [i][j], 0 on the diagonal

    long double Share(int32_t i, int32_t j) const {
        return static_cast<long double>(counts[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)]) /
               experts;
    }
};

// How a share matrix laid out as counts[i][j] reads, in the words every output but the report (which
// prints it transposed) puts beside it.
inline constexpr const char* SharesCaption = "строка — предпочтённый объект, столбец — тот, кому предпочли";

// The four rows of the probabilistic (normal-scale) model.
struct ProbabilisticResult {
    ObjectValues means;           // "Сpедние": mean normal deviates, shifted so that the lowest is 0
    ObjectValues relativeMeans;   // "Отн.срд": the shifted means normalised to sum 1
    ObjectValues real;            // "Реальн.": the normal-scale values, shifted so that the lowest is 0
    ObjectValues relativeWeights; // "Отн.вес": the shifted values normalised to sum 1
};

// The relative importance coefficients from a power of the share matrix.
struct ImportanceResult {
    long double mean = 0;      // "Xcp.": 1/n, as the coefficients sum to 1
    ObjectValues coefficients; // sum 1
    int32_t power = 4;         // the power of the share matrix used: 4, or lower when its total is 0
};

// The objects' importance weighted by the experts' competence, in printed order.
struct CompetenceResult {
    long double equalCompetence = 0;      // 1/m, shown in the first caption
    ObjectValues equalMeans;              // means under equal competences
    ObjectValues weightedMeans;           // means under the first computed competences
    std::vector<long double> competences; // [expert]: the second computed competences, sum 1
};

} // namespace zevo
