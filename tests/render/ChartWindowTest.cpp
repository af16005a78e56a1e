// The window's "Диаграммы" menu: its commands wait for a group, open one resizable, non-modal window per
// chart that follows every run, save a chart as PNG or SVG, copy it, and export the workbook and the PDF.

#include <algorithm>
#include <cstdlib>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include "WindowFixture.h"
#include "fixtures/GroupFixtures.h"
#include "ui/ChartCommands.h"
#include "ui/ChartWindow.h"
#include "ui/PathText.h"

namespace zevo::fakes {
namespace {

class ChartMenuTest : public WindowTest {
protected:
    ChartMenuTest() : commands_(std::make_unique<ChartCommands>(form(), *locale_, dialogs_, messages_)) {}

    void OpenTestGroup() { OpenThroughDialog(WriteTestGroup() / "A2Pair.cry"); }

    std::unique_ptr<ChartCommands> commands_;
};

TEST_F(ChartMenuTest, SitsBeforeHelpAndWaitsForAnAnalysedGroup) {
    const QList<QAction*> bar = form().menuBar()->actions();
    const auto charts = std::ranges::find(bar, commands_->Menu->menuAction());
    ASSERT_NE(charts, bar.end());
    EXPECT_EQ(*(charts + 1), Menu("mmHelp")->menuAction());
    EXPECT_EQ(commands_->Menu->title(), "Диаграммы");
    QStringList captions;
    for (QAction* action : commands_->Menu->actions()) {
        if (!action->isSeparator()) {
            captions << action->text();
            EXPECT_FALSE(action->isEnabled()) << action->text().toStdString();
        }
    }
    EXPECT_EQ(captions,
              QStringList({"Ранжирование по Гилфорду…", "Относительная важность…", "Шкала объектов…",
                           "Доли предпочтений…", "Компетентность экспертов…", "Баллы по экспертам…",
                           "Экспорт в Excel…", "Сохранить PDF…", "Сохранить как документ RTF…"}));
    OpenTestGroup();
    for (QAction* action : commands_->Menu->actions()) {
        EXPECT_TRUE(action->isEnabled()) << action->text().toStdString();
    }
    ASSERT_TRUE(commands_->Results());
    EXPECT_EQ(commands_->Results()->group.code, "G7");
}

TEST_F(ChartMenuTest, EachItemOpensItsOwnWindowThatFollowsEveryRun) {
    OpenTestGroup();
    for (const ChartKind kind : AllChartKinds) {
        commands_->ChartActions[static_cast<std::size_t>(kind)]->trigger();
        ChartWindow* window = commands_->Window(kind);
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(window->isVisible());
        EXPECT_TRUE(window->isWindow());
        EXPECT_EQ(window->windowModality(), Qt::NonModal);
        EXPECT_TRUE(window->windowTitle().endsWith(" — G7"));
        EXPECT_EQ(window->Kind(), kind);
    }
    ChartWindow* ranking = commands_->Window(ChartKind::Ranking);
    commands_->ChartActions[0]->trigger();
    EXPECT_EQ(commands_->Window(ChartKind::Ranking), ranking); // shown again, not a second one

    // A run under another group name redraws every open window.
    Field("edCodeGroup")->setText("Новая");
    Control<QPushButton>("bbValueExtrim")->click();
    for (const ChartKind kind : AllChartKinds) {
        EXPECT_TRUE(commands_->Window(kind)->windowTitle().endsWith(" — Новая"));
        const ChartScene scene = commands_->Window(kind)->Canvas()->Scene();
        EXPECT_TRUE(std::ranges::any_of(scene.items, [](const SceneItem& item) {
            const auto* text = std::get_if<SceneText>(&item);
            return text && text->text.find("Группа: Новая") != std::string::npos;
        }));
    }
}

TEST_F(ChartMenuTest, TheScaleAndTheExpertsShowTheStatisticsWhenTheyAreAsked) {
    OpenTestGroup();
    commands_->ChartActions[static_cast<std::size_t>(ChartKind::Scale)]->trigger();
    ChartCanvas* scale = commands_->Window(ChartKind::Scale)->Canvas();
    EXPECT_EQ(scale->Scene().title, "Шкала объектов по вероятностной модели");
    Action("mmStatistics")->trigger(); // Проверка значимости: on, and the group runs again
    ASSERT_TRUE(commands_->Results()->statistics);
    EXPECT_EQ(scale->Scene().title, "Шкала объектов (модель Терстоуна–Мостеллера)");
    Action("mmStatistics")->trigger();
    EXPECT_FALSE(commands_->Results()->statistics);
}

TEST_F(ChartMenuTest, TheChartIsLaidOutForTheWindowsSize) {
    OpenTestGroup();
    commands_->ChartActions[static_cast<std::size_t>(ChartKind::Shares)]->trigger();
    ChartWindow* window = commands_->Window(ChartKind::Shares);
    window->resize(1100, 500);
    QCoreApplication::processEvents();
    const ChartScene scene = window->Canvas()->Scene();
    EXPECT_EQ(scene.width, window->Canvas()->width());
    EXPECT_EQ(scene.height, window->Canvas()->height());
    EXPECT_GT(scene.width, 1000);
    const QImage shot = window->grab().toImage();
    EXPECT_EQ(shot.width(), window->width());
    if (const char* folder = std::getenv("ZEVO_SCREENSHOT_DIR")) {
        shot.save(QString::fromUtf8(folder) + "/chart-window.png");
    }
}

TEST_F(ChartMenuTest, SaveAsWritesPngOrSvgByTheNamesExtension) {
    OpenTestGroup();
    commands_->ChartActions[0]->trigger();
    ChartWindow* window = commands_->Window(ChartKind::Ranking);
    const std::filesystem::path results = ProgramFolder() / "Results";
    struct Case {
        std::string chosen, written, start;
    };
    for (const Case& c : {Case{"r.svg", "r.svg", "<?xml"}, Case{"r.PNG", "r.PNG", "\x89PNG"},
                          Case{"bare", "bare.png", "\x89PNG"}}) {
        dialogs_.answers.push_back(TextOf(results / c.chosen));
        window->SaveButton->click();
        EXPECT_TRUE(fixtures::ReadBytes(results / c.written).starts_with(c.start)) << c.chosen;
    }
    const FileDialogRequest& asked = dialogs_.saveRequests.back();
    EXPECT_EQ(asked.title, "Сохранить диаграмму");
    EXPECT_TRUE(asked.confirmOverwrite);
    EXPECT_TRUE(asked.fileName.endsWith("G7 ranking.png"));
    EXPECT_TRUE(asked.filter.contains("*.svg"));

    // A failed save says why and leaves what was there.
    dialogs_.answers.push_back(TextOf(ProgramFolder() / "no such folder" / "r.png"));
    window->SaveButton->click();
    EXPECT_EQ(messages_.errors.size(), 1u);
}

// The dialog asked about the name as typed; a file under the name with ".png" added is asked about too.
TEST_F(ChartMenuTest, SaveAsAsksBeforeReplacingTheFileThatTheAddedExtensionNames) {
    OpenTestGroup();
    commands_->ChartActions[0]->trigger();
    ChartWindow* window = commands_->Window(ChartKind::Ranking);
    const std::filesystem::path results = ProgramFolder() / "Results";
    fixtures::WriteBytes(results / "bare.png", "earlier picture");
    dialogs_.answers.push_back(TextOf(results / "bare"));
    window->SaveButton->click();
    EXPECT_EQ(messages_.questions.size(), 1u);
    EXPECT_EQ(fixtures::ReadBytes(results / "bare.png"), "earlier picture");
    messages_.confirmations.push_back(true);
    dialogs_.answers.push_back(TextOf(results / "bare"));
    window->SaveButton->click();
    EXPECT_TRUE(fixtures::ReadBytes(results / "bare.png").starts_with("\x89PNG"));
    EXPECT_TRUE(messages_.errors.empty());
}

// A group data load runs no analysis: until one runs, the menu has no results to draw or export, and
// the windows of the group held before go away, instead of showing and exporting that group's figures.
TEST_F(ChartMenuTest, LoadingAnotherGroupTakesTheEarlierResultsAway) {
    const std::filesystem::path other = WriteTestGroup("G8");
    const std::filesystem::path data = ProgramFolder() / "Data" / "G8.cry";
    OpenThroughDialog(other / "A2Pair.cry");
    dialogs_.answers.push_back(TextOf(data));
    Action("mmSaveData")->trigger();
    OpenTestGroup();
    commands_->ChartActions[0]->trigger();
    ASSERT_TRUE(commands_->Window(ChartKind::Ranking)->isVisible());

    dialogs_.answers.push_back(TextOf(data));
    Action("mmGroupData")->trigger();
    EXPECT_FALSE(commands_->Results());
    EXPECT_FALSE(commands_->Window(ChartKind::Ranking)->isVisible());
    for (QAction* action : commands_->Menu->actions()) {
        EXPECT_FALSE(action->isEnabled()) << action->text().toStdString();
    }
    // The next run shows them again, with its own results; an Open runs at once.
    Control<QPushButton>("bbValueExtrim")->click();
    ASSERT_TRUE(commands_->Results());
    EXPECT_EQ(commands_->Results()->group.code, "G8");
    EXPECT_TRUE(commands_->ExcelAction->isEnabled());
    EXPECT_TRUE(commands_->Window(ChartKind::Ranking)->isVisible());
    OpenTestGroup();
    EXPECT_TRUE(commands_->Window(ChartKind::Ranking)->isVisible());
    EXPECT_TRUE(commands_->Window(ChartKind::Ranking)->windowTitle().endsWith(" — G7"));
}

TEST_F(ChartMenuTest, CopyPutsThePictureOnTheClipboard) {
    OpenTestGroup();
    commands_->ChartActions[static_cast<std::size_t>(ChartKind::Experts)]->trigger();
    ChartWindow* window = commands_->Window(ChartKind::Experts);
    QGuiApplication::clipboard()->clear();
    window->CopyButton->click();
    const QImage copied = QGuiApplication::clipboard()->image();
    EXPECT_EQ(copied.size(), window->Canvas()->size());
    EXPECT_EQ(window->laStatus->text(), "Диаграмма скопирована в буфер обмена как рисунок.");
    if (const char* dir = std::getenv("ZEVO_SCREENSHOT_DIR")) {
        window->grab().save(QString(dir) + "/chart-copied.png");
    }
}

// A chart opens beside the main window, never over its menu, and Escape puts it away.
TEST_F(ChartMenuTest, AChartOpensClearOfTheMenuAndEscapeClosesIt) {
    OpenTestGroup();
    const QRect menu(form().menuBar()->mapToGlobal(QPoint(0, 0)), form().menuBar()->size());
    for (const ChartKind kind : {ChartKind::Ranking, ChartKind::Shares}) {
        commands_->ChartActions[static_cast<std::size_t>(kind)]->trigger();
        ChartWindow* window = commands_->Window(kind);
        QApplication::processEvents();
        EXPECT_FALSE(window->frameGeometry().intersects(menu))
            << window->objectName().toStdString() << " at " << window->frameGeometry().x() << ","
            << window->frameGeometry().y() << "; the menu at " << menu.x() << "," << menu.y();
    }
    ChartWindow* shares = commands_->Window(ChartKind::Shares);
    QTest::keyClick(shares, Qt::Key_Escape);
    EXPECT_FALSE(shares->isVisible());
    EXPECT_TRUE(commands_->Window(ChartKind::Ranking)->isVisible());
}

TEST_F(ChartMenuTest, ExportsTheWorkbookAndThePdf) {
    OpenTestGroup();
    const std::filesystem::path results = ProgramFolder() / "Results";
    dialogs_.answers.push_back(TextOf(results / "G7.xlsx"));
    commands_->ExcelAction->trigger();
    EXPECT_TRUE(fixtures::ReadBytes(results / "G7.xlsx").starts_with("PK"));
    EXPECT_TRUE(
        QDir::fromNativeSeparators(dialogs_.saveRequests.back().fileName).endsWith("Results/G7.xlsx"));
    dialogs_.answers.push_back(TextOf(results / "G7.pdf"));
    commands_->PdfAction->trigger();
    EXPECT_TRUE(fixtures::ReadBytes(results / "G7.pdf").starts_with("%PDF"));
    EXPECT_TRUE(messages_.errors.empty());
    // Cancelled: nothing written, nothing said.
    commands_->PdfAction->trigger();
    EXPECT_TRUE(messages_.errors.empty());
}

// The PDF's page header shows when the report it holds was analysed, not when it was exported.
TEST_F(ChartMenuTest, ThePdfHeaderNamesTheReportsAnalysisTime) {
    if (std::system("pdftotext -v >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    }
    OpenTestGroup();
    QString report = ReportArea()->toPlainText();
    report.replace(QRegularExpression("Дата: [^\n]*"), "Дата: 01.02.2003 04:05:06");
    ReportArea()->setPlainText(report);
    const std::filesystem::path pdf = ProgramFolder() / "Results" / "G7.pdf";
    dialogs_.answers.push_back(TextOf(pdf));
    commands_->PdfAction->trigger();
    const std::filesystem::path text = ProgramFolder() / "Results" / "G7.txt";
    ASSERT_EQ(std::system(("pdftotext -l 1 '" + pdf.string() + "' '" + text.string() + "'").c_str()), 0);
    EXPECT_NE(fixtures::ReadBytes(text).find("группа G7 · 01.02.2003 04:05:06"), std::string::npos)
        << fixtures::ReadBytes(text).substr(0, 300);
}

// "Сохранить как документ RTF…" writes the report as the report area shows it, edits included, as an RTF
// document, proposing a name beside the plain-text Save's "<code> Pair.rtf".
TEST_F(ChartMenuTest, SavesTheReportAreaAsAnRtfDocument) {
    OpenTestGroup();
    ReportArea()->appendPlainText(QStringLiteral("Примечание: {правка} \\ эксперта"));
    const std::filesystem::path results = ProgramFolder() / "Results";
    dialogs_.answers.push_back(TextOf(results / u8"G7 документ.rtf"));
    ClickThroughMenu(commands_->RtfAction);
    ASSERT_TRUE(messages_.errors.empty()) << messages_.errors.back().toStdString();
    EXPECT_EQ(dialogs_.saveRequests.back().title, "Сохранить как документ RTF");
    EXPECT_TRUE(QDir::fromNativeSeparators(dialogs_.saveRequests.back().fileName)
                    .endsWith("Results/G7 Pair (документ).rtf"));
    EXPECT_TRUE(dialogs_.saveRequests.back().confirmOverwrite);
    const std::string rtf = fixtures::ReadBytes(results / u8"G7 документ.rtf");
    EXPECT_TRUE(rtf.starts_with("{\\rtf1\\ansi\\ansicpg1251")) << rtf.substr(0, 80);
    // The edited line, its braces and backslash escaped, its letters as \uN with the Windows-1251 byte.
    EXPECT_NE(rtf.find("\\u1055\\'cf\\u1088\\'f0\\u1080\\'e8\\u1084\\'ec"), std::string::npos);
    EXPECT_NE(rtf.find(": \\{"), std::string::npos);
    EXPECT_NE(rtf.find("\\} \\\\ "), std::string::npos);
    // The page header names the group and the time of the run, as the report's first line does.
    const QString first = ReportArea()->toPlainText().section(u'\n', 0, 0);
    const std::string when = first.section(QStringLiteral("Дата: "), 1).trimmed().toStdString();
    ASSERT_FALSE(when.empty()) << first.toStdString();
    const std::string header =
        rtf.substr(rtf.find("{\\header"), rtf.find("{\\footer") - rtf.find("{\\header"));
    EXPECT_NE(header.find(" G7 \\u183\\'b7 " + when + "\\par}"), std::string::npos) << header;
    // It is the last paragraph: the report's lines come before it.
    EXPECT_TRUE(rtf.ends_with("\\u1072\\'e0\\par\n}\n")) << rtf.substr(rtf.size() - 40);
    if (std::getenv("ZEVO_SCREENSHOT_DIR") != nullptr) {
        commands_->Menu->popup(form().mapToGlobal(QPoint(300, 20)));
        QApplication::processEvents();
        commands_->Menu->grab().save(QString(std::getenv("ZEVO_SCREENSHOT_DIR")) + "/charts-menu-rtf.png");
        commands_->Menu->hide();
    }
}

} // namespace
} // namespace zevo::fakes
