/*
 * Puts the text report together by appending to one ReportLines: the frame and the score table's
 * legend are written here, the other sections by the modules that own them. The order of the calls
 * is the order of the sections, and one formatter with the locale's decimal separator serves them
 * all.
 */
#include "analysis/ReportFrame.h"

#include <string>

#include "core/ReportFormat.h"
#include "measures/Competence.h"
#include "measures/Concordance.h"
#include "measures/Functions.h"
#include "measures/Guilford.h"
#include "measures/ProbabilityMatrix.h"
#include "statistics/StatisticsSection.h"

namespace zevo {
namespace {

// The date and time are asked for while the report is being written, so two reports of the same
// results can differ in the first line.
void AppendFrame(const AnalysedGroup& group, const LocaleServices& locale, const ReportFormatter& f,
                 ReportLines& report) {
    report.Append(
        f("       Анализ парных сравнений для группы: %s  Дата: %s", {group.code, locale.CurrentDateTime()}));
    report.AppendEmpty();
    report.Append(f("%23s  %10s %6s", {"Эксперты", "Дата оценки", "Код"}));
    int32_t number = 0;
    for (const ExpertRow& row : group.experts) {
        report.Append(f("%2d. %20s  %9s %6d", {++number, row.name, row.assessmentDate, row.code}));
    }
    report.AppendEmpty();
    report.Append(f("%23s", {"Оцениваемые объекты"}));
    // Starts again, so that the objects too are numbered from 1.
    number = 0;
    for (const std::string& name : group.objectNames) {
        report.Append(f("%2d. %20s", {++number, name}));
    }
}

// Explains the table that WriteScoreTable appends right after it, so the two calls have to stay
// together.
void AppendScoreTableLegend(ReportLines& report) {
    report.AppendEmpty();
    report.Append("*******Оценка баллов, полученных объектами при парном сравнении");
    report.AppendEmpty();
    report.Append("По столбцам - эксперты, по строкам - объекты.");
    report.Append("[Sum] - сумма набранных баллов. [М] - средний балл.");
    report.Append("[SD] - стандартное отклонение.  [V%]=100*SD/M - ковариация.");
    report.Append("[NЦик.тр] - циклические треугольники (логические нарушения).");
    report.AppendEmpty();
}

} // namespace

void WriteReport(const AnalysisResults& results, const LocaleServices& locale, ReportLines& report) {
    const AnalysedGroup& group = results.group;
    const std::span<const std::string> labels = group.shortObjectNames;
    const ReportFormatter format(locale.DecimalSeparator());
    // Everything below only appends, so without this the lines of an earlier report would stay on
    // top.
    report.Clear();
    // For 10 experts and 8 objects this asks for 64 + 20 + 32 = 116 lines.
    report.Reserve(64 + 2 * group.experts.size() + 4 * group.objectNames.size());
    AppendFrame(group, locale, format, report);
    AppendConcordanceSection(results.concordance, format, report);
    AppendScoreTableLegend(report);
    WriteScoreTable(results.scores, labels, format, report);
    AppendGuilfordRanking(results.guilford, group.objectNames, format, report);
    WriteProbabilityMatrix(results.shares, labels, format, report);
    WriteProbabilisticImportance(results.probabilistic, labels, format, report);
    WriteImportanceCoefficients(results.importance, labels, format, report);
    AppendCompetenceSection(results.competence, labels, group.experts, format, report);
    // Without the optional statistics the report ends with the competence section.
    if (results.statistics) {
        AppendStatisticsSection(*results.statistics, group.experts, labels, format, report);
    }
}

} // namespace zevo
