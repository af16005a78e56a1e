#include "measures/Competence.h"

#include <cstdint>
#include <string>

#include "core/Text.h"
#include "measures/ObjectColumns.h"

namespace zevo {
namespace {

// The label line over the objects' columns and the line of their values.
void AppendObjectColumns(std::span<const std::string> shortNames, const ObjectValues& values,
                         const ReportFormatter& format, ReportLines& report) {
    std::string line;
    line.reserve(10 * shortNames.size() + 8);
    AppendObjectLabels(line, shortNames, 17, format);
    report.Append(std::move(line));
    for (std::size_t i = 0; i < values.size(); ++i) {
        format.Append(line, i == 0 ? "%17.2f" : "%10.2f", {values[i]});
    }
    report.Append(std::move(line));
}

} // namespace

CompetenceResult ComputeCompetence(const AnalysisState& state) {
    const int32_t m = state.m;
    const int32_t n = state.n;
    const int64_t L = state.L;
    const auto& points = state.ScoreMatrix;

    // Every quantity here is rational: with equal starting competences, X0(i) = T(i) / (m L); the first
    // update is proportional to u1(e) = sum_i S(e, i) T(i), so K1 = u1 / U1 and X1(i) = w(i) / (L U1)
    // with w(i) = sum_e S(e, i) u1(e); the second update is proportional to u2(e) = sum_i S(e, i) w(i),
    // so K2 = u2 / U2. All of them are whole numbers in 64 bits (u2 stays below 5e8), so each printed
    // value is one division, and halves such as 3/40 are met exactly.
    int64_t totals[MaxObjects] = {};
    for (int32_t i = 0; i < n; ++i) {
        for (int32_t e = 0; e < m; ++e) {
            totals[i] += points[e][i];
        }
    }
    int64_t u1[MaxExperts] = {};
    int64_t sumU1 = 0;
    for (int32_t e = 0; e < m; ++e) {
        for (int32_t i = 0; i < n; ++i) {
            u1[e] += points[e][i] * totals[i];
        }
        sumU1 += u1[e];
    }
    int64_t w[MaxObjects] = {};
    for (int32_t i = 0; i < n; ++i) {
        for (int32_t e = 0; e < m; ++e) {
            w[i] += points[e][i] * u1[e];
        }
    }
    int64_t u2[MaxExperts] = {};
    int64_t sumU2 = 0;
    for (int32_t e = 0; e < m; ++e) {
        for (int32_t i = 0; i < n; ++i) {
            u2[e] += points[e][i] * w[i];
        }
        sumU2 += u2[e];
    }

    CompetenceResult result;
    result.equalCompetence = 1.0L / m;
    // Pass 0: equal competences. Pass 1 only turns them into K1; pass 2 gives the means under K1 and
    // then the competences K2 computed from them.
    for (int32_t i = 0; i < n; ++i) {
        result.equalMeans.push_back(static_cast<long double>(totals[i]) / (m * L));
        result.weightedMeans.push_back(static_cast<long double>(w[i]) / (L * sumU1));
    }
    for (int32_t e = 0; e < m; ++e) {
        result.competences.push_back(static_cast<long double>(u2[e]) / sumU2);
    }
    return result;
}

void AppendCompetenceSection(const CompetenceResult& competence, std::span<const std::string> shortNames,
                             std::span<const ExpertRow> experts, const ReportFormatter& format,
                             ReportLines& report) {
    report.AppendEmpty();
    report.Append("*******Оценка важности объектов с учетом компетентности экспертов");
    report.Append(" ");
    std::string caption = "Средние оценки объектов (при условии равенства компетенций экспертов - ";
    AppendFixed(caption, competence.equalCompetence, 2, format.DecimalSeparator());
    caption += ")";
    report.Append(std::move(caption));
    AppendObjectColumns(shortNames, competence.equalMeans, format, report);
    report.Append(" ");
    report.Append("*******Относительные показатели компетентностей экспертов");
    report.Append("                  (начальные условия - равенство)");

    report.Append(" ");
    report.Append("Средние оценки объектов (с учетом рассчитанных показателей компетенций экспертов)");
    AppendObjectColumns(shortNames, competence.weightedMeans, format, report);

    report.Append("Относительные показатели компетентностей экспертов");
    std::string names = "       ";
    std::string competences = "       ";
    names.reserve(10 * competence.competences.size() + 8);
    competences.reserve(10 * competence.competences.size() + 8);
    for (std::size_t e = 0; e < competence.competences.size(); ++e) {
        format.Append(names, "%10s", {FirstChars(experts[e].name, ShortNameLength)});
        format.Append(competences, "%10.2f", {competence.competences[e]});
    }
    report.Append(std::move(names));
    report.Append(std::move(competences));
}

} // namespace zevo
