/*
 * Runs a complete analysis of a tiny group, two experts and three objects, and compares the text
 * of its measure sections with fixed expected lines. The fixture builds the group, the locale
 * services supply the decimal comma, and the analysis writes into a line container that is then
 * copied and cut after the object list. Because whole lines are compared, a change in spacing,
 * wording, section order or rounding shows up here.
 */
#include "analysis/AnalysisRun.h"

#include <gtest/gtest.h>

#include "MeasuresFixture.h"
#include "core/LocaleServices.h"

namespace zevo::testing {
namespace {

TEST(MeasuresReport, SectionsFollowTheObjectListInOrderUnderRussianSettings) {
    // Each answer string holds one digit per pair, in the order 1-2, 1-3, 2-3, and 1 means that
    // the pair's first object won. So 111 gives Alpha 2, Beta 1 and Gamma 0 points, while 101
    // gives one point to each object: Alpha beats Beta, Beta beats Gamma and Gamma beats Alpha,
    // the single circular triangle in the expected table.
    Group g = MakeGroup(3, {"111", "101"}, {"Alpha", "Beta", "Gamma"});
    const auto locale = CreateLocaleServices("ru_RU", std::chrono::system_clock::time_point{});
    ReportLines report;
    ASSERT_TRUE(RunAnalysis(g.state, AnalysisInput{g.experts, "G", 1.96}, *locale, report));
    // The header, the two expert lines and the three object lines take the first ten lines.
    const std::vector<std::string> lines(report.Lines().begin(), report.Lines().end());
    // Fatal, because index 9 and the iterator ten places in are used next and need that many
    // lines.
    ASSERT_GT(lines.size(), 10u);
    EXPECT_EQ(lines[9], " 3.                Gamma");
    const std::vector<std::string> measures(lines.begin() + 10, lines.end());
    // Worked from the scores: Alpha has 2 and 1, so Sum is 3, M 1,5, SD 0,50 and V% 100*0,50/1,5 =
    // 33. The bottom row averages the columns, for V% (33 + 0 + 100)/3 = 44. Some labels mix a
    // Latin p into Cyrillic words, as in Сpедние, so retyping one breaks the match.
    EXPECT_EQ(measures,
              (std::vector<std::string>{
                  "",
                  "*******Коэффициент согласия мнений экспертов",
                  "Энтропийный коэффициент конкордации Wэ = 0,579 [min=0 max=1].",
                  "",
                  "*******Оценка баллов, полученных объектами при парном сравнении",
                  "",
                  "По столбцам - эксперты, по строкам - объекты.",
                  "[Sum] - сумма набранных баллов. [М] - средний балл.",
                  "[SD] - стандартное отклонение.  [V%]=100*SD/M - ковариация.",
                  "[NЦик.тр] - циклические треугольники (логические нарушения).",
                  "",
                  "            1   2  Sum   M   V%  SD",
                  "------------------------------------",
                  "     Alpha  2   1    3  1,5  33 0,50",
                  "      Beta  1   1    2  1,0   0 0,00",
                  "     Gamma  0   1    1  0,5 100 0,50",
                  "------------------------------------",
                  "   NЦик.тр  0   1    2  1,0  44 0,33",
                  "",
                  "             1         2         3",
                  "         Alpha      Beta     Gamma Х.ср",
                  "Ранг       1,0       2,0       3,0  2,0",
                  "   %        50        39        28   39",
                  "От.%      0,43      0,33      0,24",
                  "",
                  "*******Ранжирование объектов по формуле Дж.Гилфорда",
                  " 1   66,7 %  Alpha",
                  " 2   50,0 %  Beta",
                  " 3   33,3 %  Gamma",
                  "",
                  "*******Вероятностная модель экспертных оценок",
                  "                   1         2         3",
                  "               Alpha      Beta     Gamma",
                  "     Alpha      xxxx      0,00      0,50",
                  "      Beta      1,00      xxxx      0,00",
                  "     Gamma      0,50      1,00      xxxx",
                  "",
                  "*******Расчет показателей относительной важности объектов по веpоятностной модели",
                  "            Alpha      Beta     Gamma",
                  "Сpедние      3,20      1,60      0,00",
                  "Отн.срд      0,67      0,33      0,00",
                  "Реальн.      1,39      0,45      0,00",
                  "Отн.вес      0,76      0,24      0,00",
                  "",
                  "*******Коэффициенты относительной важности объектов [Сумма = 1.00]",
                  "   Xcp.     Alpha      Beta     Gamma",
                  "   0,33      0,50      0,29      0,21",
                  "",
                  "*******Оценка важности объектов с учетом компетентности экспертов",
                  " ",
                  "Средние оценки объектов (при условии равенства компетенций экспертов - 0,50)",
                  "            Alpha      Beta     Gamma",
                  "             0,50      0,33      0,17",
                  " ",
                  "*******Относительные показатели компетентностей экспертов",
                  "                  (начальные условия - равенство)",
                  " ",
                  "Средние оценки объектов (с учетом рассчитанных показателей компетенций экспертов)",
                  "            Alpha      Beta     Gamma",
                  "             0,52      0,33      0,14",
                  "Относительные показатели компетентностей экспертов",
                  "               E1        E2",
                  "             0,58      0,42",
              }));
}

} // namespace
} // namespace zevo::testing
