// The drawing job that zevo-pair hands zevo-pair-render: every field survives the trip, and a damaged
// job is refused whole.

#include <gtest/gtest.h>

#include "charts/ChartBuilders.h"
#include "charts/RenderJob.h"
#include "charts/ReportDocument.h"
#include "charts/SvgWriter.h"

namespace zevo {
namespace {

// Holds one item of each type, mostly with values unlike their neighbours, so that a field lost or
// swapped in the job shows up in the SVG.
ChartScene Scene() {
    ChartScene scene;
    scene.width = 321.5;
    scene.height = 200;
    // The title imitates the job's own "length:bytes;" fields, such as "3:png;". A reader that
    // looked for separators instead of counting bytes would split it.
    scene.title = "Заголовок; 12:ab";
    scene.items.push_back(
        SceneText{1.25, 2, "текст\nс разрывом", 13, true, TextAnchor::End, Rgb{1, 2, 3}, -45});
    SceneRect rect;
    rect.x = 3;
    rect.width = 7;
    rect.height = 0.1;
    rect.fill = Rgb{255, 0, 9};
    rect.stroked = true;
    rect.strokeWidth = 1.5;
    rect.role = "bar";
    scene.items.push_back(rect);
    scene.items.push_back(SceneLine{0, 1, 2, 3, Rgb{4, 5, 6}, 2, true, "reference"});
    scene.items.push_back(ScenePolyline{{{1, 2}, {3, 4}, {5, 6}}, Rgb{7, 8, 9}, 1.5, "line"});
    scene.items.push_back(SceneMarker{9, 8, 7, MarkerShape::Ring, Rgb{1, 1, 1}, Rgb{2, 2, 2}, 3, "point"});
    return scene;
}

TEST(RenderJobs, ReadBackWhatWasWritten) {
    RenderJob job;
    job.output = RenderJob::Output::Pdf;
    job.landscape = true;
    job.documentTitle = "Кофейня";
    job.header = "Группа: Кофейня";
    // The length is given because a string built from the bare literal would end at its leading
    // zero byte. Both that byte and the empty first line must come back.
    job.reportLines = {"", "*******Строка", std::string("\0x", 2)};
    // Two scenes are allowed because the output is a PDF; RefuseDamage shows the same count
    // refused for a PNG.
    job.scenes = {Scene(), Scene()};
    const Result<RenderJob> back = DecodeRenderJob(EncodeRenderJob(job));
    ASSERT_TRUE(back.ok()) << back.error().message;
    EXPECT_EQ(back->output, RenderJob::Output::Pdf);
    EXPECT_TRUE(back->landscape);
    EXPECT_EQ(back->documentTitle, job.documentTitle);
    EXPECT_EQ(back->header, job.header);
    EXPECT_EQ(back->reportLines, job.reportLines);
    // The next check indexes the second scene, so a wrong count must stop the test.
    ASSERT_EQ(back->scenes.size(), 2u);
    // The SVG of a scene shows every field, so equal SVG means an equal scene.
    EXPECT_EQ(WriteSvg(back->scenes[1]), WriteSvg(job.scenes[1]));
}

// The output is left at its default, PNG, with the single scene that a PNG takes. Unlike Scene(),
// this one comes from a real chart builder.
TEST(RenderJobs, CarryAWholeChart) {
    ChartData data;
    data.groupCode = "Г";
    data.objects = {"А", "Б"};
    data.experts = {"Э"};
    data.points = {{1, 0}};
    data.guilfordOrder = {0, 1};
    data.guilfordScores = {75, 25};
    RenderJob job;
    job.scenes = {BuildChart(ChartKind::Ranking, data, 640, 480)};
    const Result<RenderJob> back = DecodeRenderJob(EncodeRenderJob(job));
    ASSERT_TRUE(back.ok());
    EXPECT_EQ(WriteSvg(back->scenes[0]), WriteSvg(job.scenes[0]));
}

TEST(RenderJobs, RefuseDamage) {
    RenderJob job;
    job.scenes = {Scene()};
    const std::string good = EncodeRenderJob(job);
    RenderJob twoScenes = job;
    twoScenes.scenes.push_back(Scene());
    // Each entry breaks one rule of a job that is otherwise valid: the last byte cut off, a field
    // too many, another format name, a length far beyond the data, too many scenes and none. The
    // substituted name field is 17 bytes long, as is the part it replaces, so the rest of the job
    // stays aligned.
    const std::vector<std::string> damaged{
        "",
        good.substr(0, good.size() - 1),
        good + "1:x;",
        "13:zevo-render/2;" + good.substr(17),
        "999999999999:x;",
        EncodeRenderJob(twoScenes), // a PNG is one scene
        EncodeRenderJob(RenderJob{}),
    };
    for (const std::string& bytes : damaged) {
        EXPECT_FALSE(DecodeRenderJob(bytes).ok()) << bytes.substr(0, 40);
    }
    std::string badNumber = good;
    // "gif" is as long as "png", so the framing stays correct and only the unknown value can be
    // the reason for refusal.
    badNumber.replace(badNumber.find("3:png;"), 6, "3:gif;");
    EXPECT_FALSE(DecodeRenderJob(badNumber).ok());
}

TEST(ReportDocuments, TurnToLandscapeWhenTheWidestLineWouldPrintBelowSevenPoints) {
    // 180 mm of writing width hold 121 characters of 0.6 em at 7 points.
    EXPECT_FALSE(ReportNeedsLandscape({std::string(121, 'x'), ""}));
    // 122 * 0.6 * 7 = 512.4 points, more than the 510.2 points in 180 mm, while 121 characters
    // need 508.2. The widest line decides, wherever it stands in the report.
    EXPECT_TRUE(ReportNeedsLandscape({"", std::string(122, 'x')}));
    // Characters, not bytes: 100 Cyrillic letters are 200 bytes.
    std::string cyrillic;
    for (int k = 0; k < 100; ++k) {
        cyrillic += "Ж";
    }
    EXPECT_FALSE(ReportNeedsLandscape({cyrillic}));
    ChartData data;
    data.groupCode = "Г";
    const RenderJob wide = ReportDocumentJob({std::string(150, '-')}, data, "01.01.2026 10:00:00");
    EXPECT_TRUE(wide.landscape);
    // The group has no objects at all, yet each chart kind still gets its scene. The count must
    // hold before scenes[0] is read.
    ASSERT_EQ(wide.scenes.size(), AllChartKinds.size());
    EXPECT_GT(wide.scenes[0].width, wide.scenes[0].height);
    EXPECT_EQ(wide.header, "Анализ парных сравнений · группа Г · 01.01.2026 10:00:00");
}

// The PDF's header names the analysis of the report it holds, whenever the export runs.
TEST(ReportDocuments, TakeTheirDateFromTheReportsFirstLine) {
    EXPECT_EQ(
        ReportDateTime({"       Анализ парных сравнений для группы: G7  Дата: 12.11.2012 10:20:30", ""}),
        "12.11.2012 10:20:30");
    // The text after "Дата: " is returned as it stands, without being read as a date, so any
    // locale's format passes, commas included.
    EXPECT_EQ(ReportDateTime({"Анализ: Дата: 1/2/26, 3:04:05 PM"}), "1/2/26, 3:04:05 PM");
    EXPECT_EQ(ReportDateTime({"an edited first line"}), std::nullopt);
    // A label with nothing after it counts as no date, not as an empty one.
    EXPECT_EQ(ReportDateTime({"Дата: "}), std::nullopt);
    EXPECT_EQ(ReportDateTime({}), std::nullopt);
}

} // namespace
} // namespace zevo
