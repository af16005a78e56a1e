/*
 * Drives the window through its actions, fields and keys, then checks what it shows, keeps in its
 * state and writes to disk. WindowTest supplies the window and the fakes around it: file answers
 * and confirmations are queued before the action that asks for them is triggered, and a file
 * dialog with no queued answer counts as cancelled. The fakes also record the requests, questions
 * and errors, which the tests read afterwards. Many tests first open a group of three experts and
 * four objects, because saving and analysis work on a loaded group. Two tests hold the window's
 * report against one made without the window, through the analysis functions and through the
 * command line.
 */
#include <filesystem>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>
#include <QTextCursor>

#include "WindowFixture.h"
#include "analysis/AnalysisRun.h"
#include "cli/Cli.h"
#include "core/Windows1251.h"
#include "files/AnswerFiles.h"
#include "ui/DecimalSpinEdit.h"
#include "ui/PathText.h"

namespace zevo::fakes {
namespace {

const QString InstructionText = "Для просмотра Ф.И.О. экспертов кликните \"мышкой\" по соответсвующему полю.";
const QString NameLengthText = "Длина имен экспертов в таблицах - 9 символов.";

// The two commands must agree. If just one of them is enabled, both this check and
// FontCommandsDisabled return false, so a half-switched pair fails whichever state a test expects.
bool FontCommandsEnabled(const TForm1& form) {
    return Child<QAction>(form, "mmFSizeMn")->isEnabled() && Child<QAction>(form, "mmFSizePl")->isEnabled();
}
bool FontCommandsDisabled(const TForm1& form) {
    return !Child<QAction>(form, "mmFSizeMn")->isEnabled() && !Child<QAction>(form, "mmFSizePl")->isEnabled();
}

using MainWindow = WindowTest;

// The status text of a run the group's answers refuse: the run's own reason, naming the expert and
// both lengths.
void ExpectRunRefusal(const QString& status, const std::vector<std::string>& parts) {
    const std::string text = status.toStdString();
    // rfind with start position 0 can match at the very beginning and nowhere else, so this is a
    // prefix check.
    EXPECT_EQ(text.rfind("Анализ не выполнен: ", 0), 0u) << text;
    // The parts may stand anywhere and in any order. A short part such as "5" also matches inside
    // a longer number, so the expert's name is what ties the text to the right row.
    for (const std::string& part : parts) {
        EXPECT_NE(text.find(part), std::string::npos) << text;
    }
}

TEST_F(MainWindow, StartsWithOnlyOpenAvailableAndNothingShown) {
    EXPECT_TRUE(Action("mmOpen")->isEnabled());
    EXPECT_FALSE(Action("mmSave")->isEnabled());
    EXPECT_TRUE(FontCommandsDisabled(form()));
    for (const QGroupBox* box :
         {Control<QGroupBox>("gbValueExtrim"), Control<QGroupBox>("gbNum"), Control<QGroupBox>("gbNum1")}) {
        EXPECT_FALSE(box->isVisible()) << box->objectName().toStdString();
    }
    for (int r = 0; r < TForm1::RowCount; ++r) {
        EXPECT_FALSE(NameField(r)->isVisible());
        EXPECT_FALSE(AnswerField(r)->isVisible());
        // A row without an expert equals a default-built ExpertRow, so the state behind the hidden
        // fields is checked as well.
        EXPECT_EQ(form().Row(r), ExpertRow{});
    }
    EXPECT_FALSE(ReportArea()->isVisible());
    EXPECT_EQ(ReportArea()->height(), TForm1::ShortReportHeight);
    EXPECT_EQ(ReportArea()->property("tag").toInt(), 0);
    EXPECT_EQ(ReportArea()->font().pointSize(), 11);
    // Compared exactly, not within a tolerance: the field must hold the same double as the literal
    // 1.96, which is also the factor given to RunAnalysis when the Open test computes its expected
    // report.
    EXPECT_EQ(Control<DecimalSpinEdit>("seValueExtrim")->value(), 1.96);
    EXPECT_TRUE(Field("ceExNum")->text().isEmpty());
    EXPECT_TRUE(Field("ceObNum")->text().isEmpty());
    EXPECT_EQ(Field("edCodeGroup")->text(), "Код группы");
    EXPECT_EQ(form().StatusText(0), "Max N экспер. = 15");
    EXPECT_EQ(form().StatusText(1), "");
    EXPECT_EQ(form().windowTitle(), "ZEVO.Pair - Анализ экспертных оценок (парные сравнения)");
    EXPECT_EQ(form().ProgramFolder(), ProgramFolder());

    // Open, Save and the two Font commands come first on the bar itself, each with its picture.
    const QList<QAction*> items = form().menuBar()->actions();
    // Stops the test here if the bar is too short, because the loop and the checks below index
    // items 0 to 3.
    ASSERT_GE(items.size(), 4);
    const std::vector<QString> captions = {"Open", "Save", "Font", "Font"};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(items[k]->text(), captions[static_cast<std::size_t>(k)]);
        EXPECT_FALSE(items[k]->icon().isNull());
    }
    // Two items share the caption "Font", so captions alone can't tell them apart. Pinning the
    // first and the last item by identity shows which font command stands on the right.
    EXPECT_EQ(items[0], Action("mmOpen"));
    EXPECT_EQ(items[3], Action("mmFSizePl"));

    // Back to front: the outlier box, the group box, the counts box, the report area, then the rows.
    EXPECT_LT(StackPosition(Control<QGroupBox>("gbValueExtrim")), StackPosition(Control<QGroupBox>("gbNum")));
    EXPECT_LT(StackPosition(Control<QGroupBox>("gbNum")), StackPosition(Control<QGroupBox>("gbNum1")));
    EXPECT_LT(StackPosition(Control<QGroupBox>("gbNum1")), StackPosition(ReportArea()));
    EXPECT_LT(StackPosition(ReportArea()), StackPosition(NameField(0)));
}

TEST_F(MainWindow, OpenLoadsTheGroupAndShowsItsReport) {
    const std::filesystem::path folder = WriteTestGroup("G7");
    // The file picked is the last of the group by name. It merely points to the folder: the rows
    // below still start with A2, not with c3.
    OpenThroughDialog(folder / "c3Pair.cry");

    ASSERT_EQ(dialogs_.openRequests.size(), 1u);
    const FileDialogRequest& request = dialogs_.openRequests[0];
    EXPECT_EQ(request.title, "Ввод данных группы экспертов");
    EXPECT_EQ(request.filter, "CRY Files (*.cry)|*.cry");
    EXPECT_EQ(PathOf(request.startFolder), ProgramFolder() / "Groups");
    EXPECT_TRUE(request.fileName.isEmpty());
    // The busy cursor is already on while the dialog is open and has to be gone once the action
    // returns.
    EXPECT_TRUE(dialogs_.busyWhileShown.at(0));
    EXPECT_FALSE(BusyCursorShown());
    EXPECT_TRUE(messages_.errors.empty());

    // Rows in sorted file order: A2, b1, c3.
    EXPECT_EQ(form().Row(0), (ExpertRow{"Иванов И.И.", 17, "05.11.2012", "111111"}));
    EXPECT_EQ(form().Row(1), (ExpertRow{"Петров П.П.", 23, "06.11.2012", "101101"}));
    EXPECT_EQ(form().Row(2), (ExpertRow{"Сидорова А.Б.", 5, "07.11.2012", "011110"}));
    for (int r = 0; r < TForm1::RowCount; ++r) {
        // Three experts were read, so names 0 to 2 appear and the other rows stay hidden. The
        // answer fields stay hidden for loaded rows too.
        EXPECT_EQ(NameField(r)->isVisible(), r < 3) << r;
        EXPECT_FALSE(AnswerField(r)->isVisible()) << r;
    }
    EXPECT_EQ(Field("ceExNum")->text(), "3");
    EXPECT_EQ(Field("ceObNum")->text(), "4");
    EXPECT_EQ(Field("edCodeGroup")->text(), "G7");
    EXPECT_EQ(form().State().m, 3);
    EXPECT_EQ(form().State().n, 4);
    // L is the number of object pairs, n * (n - 1) / 2: four objects give 4 * 3 / 2 = 6, the
    // length of each answer string above.
    EXPECT_EQ(form().State().L, 6);
    EXPECT_EQ(form().State().groupCode, "G7");

    // The report is the one the command line makes of the same folder.
    LineBuffer buffer;
    // Reads the folder a second time without the window, so the expected report owes nothing to
    // the window's own state.
    Result<OpenedGroup> opened = OpenGroupFolder(folder, CipherKey(), *locale_, buffer);
    ASSERT_TRUE(opened.ok()) << opened.error().message;
    AnalysisState state;
    // The counts and object names have to be in the state before RunAnalysis, which takes just the
    // rows, the group code and the outlier factor as its input.
    ApplyGroup(state, static_cast<int32_t>(opened->rows.size()), opened->objects);
    ReportLines expected;
    ASSERT_TRUE(RunAnalysis(state, {opened->rows, opened->groupCode, 1.96}, *locale_, expected).ok());
    const std::vector<std::string> shown = ReportText();
    ASSERT_EQ(shown.size(), expected.size());
    // The first line carries the date, so it is left out of this comparison and checked below for
    // its fixed part alone.
    EXPECT_EQ(std::vector<std::string>(shown.begin() + 1, shown.end()),
              std::vector<std::string>(expected.Lines().begin() + 1, expected.Lines().end()));
    EXPECT_NE(shown[0].find("для группы: G7  Дата: "), std::string::npos) << shown[0];

    EXPECT_TRUE(ReportArea()->isVisible());
    EXPECT_EQ(ReportArea()->height(), TForm1::TallReportHeight);
    EXPECT_EQ(ReportArea()->property("tag").toInt(), 1);
    // At the start the report area lies behind the rows. The tall report has to come in front even
    // of the last row, or the fields would cover its text.
    EXPECT_GT(StackPosition(ReportArea()), StackPosition(AnswerField(14)));
    EXPECT_TRUE(Control<QGroupBox>("gbNum1")->isVisible());
    EXPECT_FALSE(Control<QGroupBox>("gbNum")->isVisible());
    EXPECT_GT(StackPosition(Control<QGroupBox>("gbNum")), StackPosition(Control<QGroupBox>("gbNum1")));
    EXPECT_TRUE(Action("mmSave")->isEnabled());
    EXPECT_TRUE(FontCommandsEnabled(form()));
    EXPECT_EQ(form().StatusText(1), NameLengthText);
}

TEST_F(MainWindow, OpenOfAGroupTheRunRefusesLeavesTheClearedReport) {
    // Only the last file has five objects, so the other answers have the wrong length.
    const std::filesystem::path folder = ProgramFolder() / "Groups" / "Mixed";
    const std::vector<std::string> four = {"a", "b", "c", "d"};
    // Four objects need 6 answers, five need 5 * 4 / 2 = 10. The counts come from the third file,
    // so the first expert, X, is the one refused, with 6 answers where 10 are needed.
    WriteAnswerFiles(folder, {"1Pair.cry", "2Pair.cry", "3Pair.cry"},
                     {fixtures::AnswerFile("X", four, "111111"), fixtures::AnswerFile("Y", four, "000000"),
                      fixtures::AnswerFile("Z", {"a", "b", "c", "d", "e"}, "1111111111")});
    OpenThroughDialog(folder / "1Pair.cry");

    // A refusal by the run is reported in the status bar. The files themselves were read well, so
    // no error message appears and the new counts stay in the state.
    EXPECT_TRUE(messages_.errors.empty());
    EXPECT_EQ(form().State().n, 5);
    EXPECT_EQ(form().State().L, 10);
    EXPECT_TRUE(ReportArea()->isVisible());
    // Opening clears the old report before the run, so a refused run leaves the area visible,
    // empty and at its short height.
    EXPECT_TRUE(ReportArea()->toPlainText().isEmpty());
    EXPECT_EQ(ReportArea()->height(), TForm1::ShortReportHeight);
    ExpectRunRefusal(form().StatusText(1), {"X", "6", "10"});
    EXPECT_TRUE(FontCommandsEnabled(form()));
}

TEST_F(MainWindow, CancellingOpenBeforeAnyGroupShowsNothingNew) {
    // No answer is queued, so the dialog comes back as cancelled.
    Action("mmOpen")->trigger();

    EXPECT_EQ(dialogs_.openRequests.size(), 1u);
    EXPECT_FALSE(ReportArea()->isVisible());
    EXPECT_TRUE(ReportArea()->toPlainText().isEmpty());
    EXPECT_EQ(form().StatusText(1), "");
    EXPECT_FALSE(Action("mmSave")->isEnabled());
    // Cancelling enables the font commands even though no group is loaded, while Save stays
    // disabled. A failed open, in contrast, leaves the font commands disabled.
    EXPECT_TRUE(FontCommandsEnabled(form()));
    EXPECT_FALSE(BusyCursorShown());
    EXPECT_TRUE(messages_.errors.empty());
}

TEST_F(MainWindow, CancellingOpenAfterAGroupRebuildsItsReport) {
    OpenThroughDialog(WriteTestGroup() / "A2Pair.cry");
    const std::vector<std::string> report = ReportText();
    // Replaces the text so that the check below can tell a rebuilt report from one that was merely
    // left alone.
    ReportArea()->setPlainText("edited by the user");
    Action("mmFSizePl")->trigger();

    Action("mmOpen")->trigger();

    // Cancelling runs the analysis again on the loaded group, which discards the user's edits. The
    // first line is compared too, so both runs must print the same date.
    EXPECT_EQ(ReportText(), report);
    EXPECT_EQ(Field("edCodeGroup")->text(), "G7");
    EXPECT_TRUE(Action("mmSave")->isEnabled());
    EXPECT_TRUE(FontCommandsEnabled(form()));
    EXPECT_FALSE(BusyCursorShown());
}

TEST_F(MainWindow, OpenGroupAtAFolderOrAFileInItOpensThatGroup) {
    const std::filesystem::path folder = WriteTestGroup("G7");
    for (const QString& argument : {TextOf(folder), TextOf(folder / "b1Pair.cry")}) {
        // Each form of the argument gets a new window. Otherwise the second pass could succeed on
        // the group left over from the first.
        RecreateWindow();
        form().OpenGroupAt(argument);
        EXPECT_TRUE(dialogs_.openRequests.empty());
        EXPECT_EQ(Field("edCodeGroup")->text(), "G7");
        EXPECT_EQ(form().State().m, 3);
        EXPECT_EQ(form().StatusText(1), NameLengthText);
        EXPECT_TRUE(FontCommandsEnabled(form()));
    }
}

// One way for the second file of a folder to fail. The writer is a plain function pointer, so the
// lambdas given to it can't capture anything and receive the fixture and the folder as arguments.
struct BadFolderCase {
    const char* what;
    // Writes the failing folder's files; returns the text the message must contain.
    std::string (*write)(WindowTest& test, const std::filesystem::path& folder);
    bool secondRowNameShown; // the failure came after the second file's name was read
};

// GoogleTest finds this overload by argument type and uses it to print the parameter in its
// messages. Without it a failure would show the raw bytes of the struct.
void PrintTo(const BadFolderCase& param, std::ostream* out) {
    *out << param.what;
}

// WindowTest is already a fixture, so the parameter is added through WithParamInterface;
// TestWithParam would bring in a second testing::Test base.
class OpenFailure : public WindowTest, public ::testing::WithParamInterface<BadFolderCase> {};

TEST_P(OpenFailure, KeepsTheRowsReadSoFarAndChangesNothingElse) {
    // A good group goes in first, so that there are counts, names and a report which the failing
    // open could damage.
    OpenThroughDialog(WriteTestGroup("G7") / "A2Pair.cry");
    const std::vector<std::string> report = ReportText();
    const int32_t earlierN = form().State().n;

    const std::filesystem::path folder = ProgramFolder() / "Groups" / "Bad";
    const std::string quoted = GetParam().write(*this, folder);
    // In both cases aPair.cry is sound and bPair.cry, next in sorted order, fails. Reading
    // therefore stops after one complete row.
    OpenThroughDialog(folder / "aPair.cry");

    ASSERT_EQ(messages_.errors.size(), 1u);
    EXPECT_NE(messages_.errors[0].toStdString().find(quoted), std::string::npos)
        << messages_.errors[0].toStdString();
    // The busy cursor is taken off before the message appears, so the user doesn't have to answer
    // it under a wait cursor.
    EXPECT_FALSE(messages_.busyWhileShown[0]);
    EXPECT_FALSE(BusyCursorShown());
    EXPECT_TRUE(FontCommandsDisabled(form()));
    // The first row holds the new group's first expert; counts, names, group code and report stay.
    EXPECT_EQ(form().Row(0), (ExpertRow{"Новый", 41, "01.02.2013", "000000"}));
    EXPECT_TRUE(NameField(0)->isVisible());
    // The name is read before the object count, so a bad count fails with the second name already
    // shown. A folder in place of the file gives no name at all.
    EXPECT_EQ(NameField(1)->isVisible(), GetParam().secondRowNameShown);
    // The earlier group had a third expert. Its name field is hidden again because the new reading
    // did not get that far, although the count field still says 3.
    EXPECT_FALSE(NameField(2)->isVisible());
    EXPECT_EQ(Field("ceExNum")->text(), "3");
    EXPECT_EQ(Field("edCodeGroup")->text(), "G7");
    EXPECT_EQ(form().State().m, 3);
    EXPECT_EQ(form().State().n, earlierN);
    EXPECT_EQ(form().State().ObjectNames[0], TestObjects[0]);
    EXPECT_EQ(ReportText(), report);
}

// The sound first file of both failing folders. Its name, code, date and answers have to match the
// row that KeepsTheRowsReadSoFarAndChangesNothingElse expects at index 0.
fixtures::AnswerFileLines NewExpert() {
    fixtures::AnswerFileLines lines = fixtures::AnswerFile("Новый", {"a", "b", "c", "d"}, "000000");
    lines.code = "41";
    lines.date = "01.02.2013";
    return lines;
}

INSTANTIATE_TEST_SUITE_P(
    MainWindow, OpenFailure,
    ::testing::Values(
        BadFolderCase{"ObjectCountNoInteger",
                      [](WindowTest&, const std::filesystem::path& folder) {
                          fixtures::AnswerFileLines bad = fixtures::AnswerFile("Второй", {"a", "b"}, "1");
                          // The file is well formed except for this count. The message is expected
                          // to repeat the faulty text inside quotation marks, which is why they
                          // are part of the returned string.
                          bad.objectCount = "abc";
                          std::filesystem::create_directories(folder);
                          fixtures::WriteAnswerFile(folder / "aPair.cry", NewExpert());
                          fixtures::WriteAnswerFile(folder / "bPair.cry", bad);
                          return std::string("\"abc\"");
                      },
                      true},
        BadFolderCase{"EntryIsAFolder",
                      [](WindowTest&, const std::filesystem::path& folder) {
                          // This makes a directory with an answer file's name, and its parents
                          // along with it. It has to come before the next line, which needs the
                          // folder to exist.
                          std::filesystem::create_directories(folder / "bPair.cry");
                          fixtures::WriteAnswerFile(folder / "aPair.cry", NewExpert());
                          return (folder / "bPair.cry").string();
                      },
                      false}),
    [](const ::testing::TestParamInfo<BadFolderCase>& info) { return std::string(info.param.what); });

TEST_F(MainWindow, OpenOfAFolderWithoutAnswerFilesIsRefused) {
    const std::filesystem::path folder = ProgramFolder() / "Groups" / "Empty";
    std::filesystem::create_directories(folder);
    // The folder does hold a .cry file, one that fits the dialog's filter. It still has to be
    // treated as having no answer files.
    fixtures::WriteBytes(folder / "Empty.cry", "abcd");
    OpenThroughDialog(folder / "Empty.cry");

    // An ASSERT, so that the test ends here if no message came or several did.
    ASSERT_EQ(messages_.errors.size(), 1u);
    EXPECT_TRUE(FontCommandsDisabled(form()));
    EXPECT_FALSE(ReportArea()->isVisible());
    EXPECT_FALSE(Action("mmSave")->isEnabled());
    EXPECT_FALSE(BusyCursorShown());
}

TEST_F(MainWindow, SaveWritesTheEditedReportInWindows1251WithCrLf) {
    OpenThroughDialog(WriteTestGroup("G7") / "A2Pair.cry");
    ReportArea()->setPlainText("Отчет, исправленный\n\nпользователем");
    const std::filesystem::path target = ProgramFolder() / "Results" / "mine.rtf";
    // The user picks another name than the proposed one, so the test can tell the proposal in the
    // request from the file that is really written.
    dialogs_.answers.push_back(TextOf(target));

    Action("mmSave")->trigger();

    ASSERT_EQ(dialogs_.saveRequests.size(), 1u);
    const FileDialogRequest& request = dialogs_.saveRequests[0];
    EXPECT_EQ(request.title, "Запись экспертных оценок в rtf.файл");
    EXPECT_EQ(request.filter, "RTF-файлы (*.rtf)|*.rtf");
    EXPECT_EQ(PathOf(request.fileName), ProgramFolder() / "Results" / "G7 Pair.rtf");
    EXPECT_TRUE(request.confirmOverwrite);
    EXPECT_TRUE(messages_.errors.empty());
    // Each line ends with CR LF, the last one included, so the blank line in the middle becomes
    // two line ends in a row.
    EXPECT_EQ(fixtures::ReadBytes(target), Utf8ToWindows1251("Отчет, исправленный\r\n\r\nпользователем\r\n"));
}

// A number of unencodable characters and the form of the Russian noun that must follow that number
// in the question.
struct UnencodableCase {
    int count; // characters Windows-1251 lacks ("ā", "😀") among others it holds
    const char* words;
};

void PrintTo(const UnencodableCase& param, std::ostream* out) {
    *out << param.count;
}

class SaveOfUnencodable : public WindowTest, public ::testing::WithParamInterface<UnencodableCase> {};

TEST_P(SaveOfUnencodable, AsksFirstNamingTheCount) {
    OpenThroughDialog(WriteTestGroup("G7") / "A2Pair.cry");
    // The euro and numero signs are not ASCII, but Windows-1251 has them, so they must not be
    // counted.
    QString text = "Отчет € №";
    for (int k = 0; k < GetParam().count; ++k) {
        // Alternates a character of one UTF-16 unit with one that takes a surrogate pair. Four
        // characters make 6 units, so counting QChars instead of characters would give the wrong
        // number.
        text += k % 2 == 0 ? "ā" : "😀";
    }
    ReportArea()->setPlainText(text);
    const std::filesystem::path target = ProgramFolder() / "Results" / "mine.rtf";

    // The first save is declined and the second agreed to. Declining is not remembered, so the
    // question comes both times.
    for (const bool yes : {false, true}) {
        dialogs_.answers.push_back(TextOf(target));
        messages_.confirmations.push_back(yes);
        Action("mmSave")->trigger();
    }

    ASSERT_EQ(messages_.questions.size(), 2u);
    const std::string question = messages_.questions[0].toStdString();
    // The space after the noun matters: without it, "символ" would also match the start of
    // "символа" and "символов".
    EXPECT_EQ(question.find("В отчете " + std::to_string(GetParam().count) + " " + GetParam().words + " "),
              0u)
        << question;
    EXPECT_NE(question.find("Windows-1251"), std::string::npos) << question;
    EXPECT_NE(question.find("\"?\""), std::string::npos) << question;
    // Every unencodable character becomes one question mark, the surrogate pairs too, while the
    // euro and numero signs keep their own bytes.
    EXPECT_EQ(fixtures::ReadBytes(target),
              Utf8ToWindows1251("Отчет € №" + std::string(static_cast<std::size_t>(GetParam().count), '?') +
                                "\r\n"));
}

// The noun follows the last digit unless the last two digits are 11 to 14. So 21 takes the form of
// 1, but 11 and 112 take the form of 5, although 112 ends in 2.
INSTANTIATE_TEST_SUITE_P(MainWindow, SaveOfUnencodable,
                         ::testing::Values(UnencodableCase{1, "символ"}, UnencodableCase{2, "символа"},
                                           UnencodableCase{4, "символа"}, UnencodableCase{5, "символов"},
                                           UnencodableCase{11, "символов"}, UnencodableCase{21, "символ"},
                                           UnencodableCase{112, "символов"}),
                         [](const ::testing::TestParamInfo<UnencodableCase>& info) {
                             return "Count" + std::to_string(info.param.count);
                         });

TEST_F(MainWindow, SaveOfAReportWindows1251HoldsAsksNothing) {
    OpenThroughDialog(WriteTestGroup("G7") / "A2Pair.cry");
    // The text has a question mark of its own. Characters must be counted as lost because they
    // can't be encoded, not because a "?" turns up in the result.
    ReportArea()->setPlainText("Ёлки, € и № - всё есть? Да?");
    const std::filesystem::path target = ProgramFolder() / "Results" / "mine.rtf";
    dialogs_.answers.push_back(TextOf(target));
    Action("mmSave")->trigger();
    EXPECT_TRUE(messages_.questions.empty());
    EXPECT_EQ(fixtures::ReadBytes(target), Utf8ToWindows1251("Ёлки, € и № - всё есть? Да?\r\n"));
}

TEST_F(MainWindow, SaveWritesTheBytesOfTheCommandLineReport) {
    // The large sample group, through the window's Open and Save and through `zevo-pair report --output`.
    const std::filesystem::path sample = fixtures::SourceDir() / "examples" / "Groups" / "Energy15";
    OpenThroughDialog(sample / "AlekseevPair.cry");
    const std::filesystem::path saved = ProgramFolder() / "Results" / "window.rtf";
    dialogs_.answers.push_back(TextOf(saved));
    Action("mmSave")->trigger();
    // Without this stop, a failed save would surface below as a puzzling difference between the
    // two files.
    ASSERT_TRUE(messages_.errors.empty());

    const std::filesystem::path written = ProgramFolder() / "Results" / "cli.txt";
    std::ostringstream out;
    std::ostringstream err;
    // The report's first line holds the date, so the command is given a fixed moment. The files
    // can match to the byte only if the window prints that same date.
    ASSERT_EQ(RunZevoPair({"report", sample.string(), "--output", written.string()},
                          CliEnvironment{std::nullopt, "ru_RU", FixedMoment}, out, err),
              0)
        << err.str();
    EXPECT_EQ(fixtures::ReadBytes(saved), fixtures::ReadBytes(written));
}

TEST_F(MainWindow, SaveProposesTheGroupCodeOfTheLastRun) {
    OpenThroughDialog(WriteTestGroup("G7") / "A2Pair.cry");
    Field("edCodeGroup")->setText("Renamed");
    // The edited code has not been through a run yet, so this save still proposes G7. After
    // mmAnalysis the next one proposes Renamed. Both dialogs are cancelled, as only their requests
    // matter here.
    Action("mmSave")->trigger();
    Action("mmAnalysis")->trigger();
    Action("mmSave")->trigger();

    ASSERT_EQ(dialogs_.saveRequests.size(), 2u);
    EXPECT_EQ(PathOf(dialogs_.saveRequests[0].fileName), ProgramFolder() / "Results" / "G7 Pair.rtf");
    EXPECT_EQ(PathOf(dialogs_.saveRequests[1].fileName), ProgramFolder() / "Results" / "Renamed Pair.rtf");
    EXPECT_EQ(ReportText().at(0).find("       Анализ парных сравнений для группы: Renamed  Дата: "), 0u);
}

// A code typed into the group code field names no file outside Results, whatever it holds.
TEST_F(MainWindow, ProposedNamesOfACodeWithFolderPartsStayInTheirFolder) {
    OpenThroughDialog(WriteTestGroup("G7") / "A2Pair.cry");
    // Separators and the colon become underscores while dots inside a longer name stay:
    // "../../etc/x" turns into ".._.._etc_x". A code that is nothing but ".." becomes "_".
    // Letters, digits and spaces pass unchanged.
    const std::vector<std::pair<QString, std::string>> cases = {
        {"../../etc/x", ".._.._etc_x"}, {"..", "_"}, {"a\\b:c", "a_b_c"}, {"Группа 1", "Группа 1"}};
    for (const auto& [code, name] : cases) {
        Field("edCodeGroup")->setText(code);
        // The run has to come before the save, because the proposed report name uses the code of
        // the last run and not the text in the field.
        Action("mmAnalysis")->trigger();
        Action("mmSave")->trigger();
        EXPECT_EQ(PathOf(dialogs_.saveRequests.back().fileName),
                  ProgramFolder() / "Results" / PathOf(QString::fromStdString(name + " Pair.rtf")));
        Action("mmSaveData")->trigger();
        // mmSaveData proposes a bare file name without a folder, so the whole string is compared
        // rather than a path under Results.
        EXPECT_EQ(dialogs_.saveRequests.back().fileName.toStdString(), name + ".cry");
    }
}

TEST_F(MainWindow, SaveThatCannotWriteSaysWhichFile) {
    OpenThroughDialog(WriteTestGroup("G7") / "A2Pair.cry");
    // The folder Missing does not exist, and saving must not create it.
    const std::filesystem::path target = ProgramFolder() / "Missing" / "G7 Pair.rtf";
    dialogs_.answers.push_back(TextOf(target));
    const std::vector<std::string> report = ReportText();

    Action("mmSave")->trigger();

    ASSERT_EQ(messages_.errors.size(), 1u);
    EXPECT_NE(messages_.errors[0].toStdString().find(target.string()), std::string::npos)
        << messages_.errors[0].toStdString();
    EXPECT_FALSE(std::filesystem::exists(target));
    EXPECT_EQ(ReportText(), report);
}

TEST_F(MainWindow, FontSizeStaysWithinTwoAndFortyEightPoints) {
    OpenThroughDialog(WriteTestGroup() / "A2Pair.cry");
    // Gives the font command a selection to drop, which the check two steps below looks for.
    ReportArea()->selectAll();
    Action("mmFSizeMn")->trigger();
    EXPECT_EQ(ReportArea()->font().pointSize(), 10);
    EXPECT_FALSE(ReportArea()->textCursor().hasSelection());

    // Twenty steps down from 10 would end at -10 and sixty up from 2 would end at 62, so both
    // loops run well past the limits 2 and 48.
    for (int k = 0; k < 20; ++k) {
        Action("mmFSizeMn")->trigger();
    }
    EXPECT_EQ(ReportArea()->font().pointSize(), 2);
    for (int k = 0; k < 60; ++k) {
        Action("mmFSizePl")->trigger();
    }
    EXPECT_EQ(ReportArea()->font().pointSize(), 48);
}

TEST_F(MainWindow, ZoomTwiceReturnsTheReportAreaToItsHeight) {
    OpenThroughDialog(WriteTestGroup() / "A2Pair.cry");
    Action("mmZoom")->trigger();
    EXPECT_EQ(ReportArea()->height(), TForm1::ShortReportHeight);
    // The tag property goes with the height: 0 for the short report area, 1 for the tall one.
    EXPECT_EQ(ReportArea()->property("tag").toInt(), 0);
    EXPECT_GT(StackPosition(Control<QGroupBox>("gbNum")), StackPosition(Control<QGroupBox>("gbNum1")));

    Action("mmZoom")->trigger();
    EXPECT_EQ(ReportArea()->height(), TForm1::TallReportHeight);
    EXPECT_EQ(ReportArea()->property("tag").toInt(), 1);
    // Zooming back to tall does not restore the stacking that Open left. After Open, gbNum lies in
    // front of gbNum1; here it has gone behind gbValueExtrim.
    EXPECT_LT(StackPosition(Control<QGroupBox>("gbNum")), StackPosition(Control<QGroupBox>("gbValueExtrim")));
}

TEST_F(MainWindow, ClickOnANameShowsNameCodeAndDate) {
    OpenThroughDialog(WriteTestGroup() / "A2Pair.cry");
    QTest::mouseClick(NameField(0), Qt::LeftButton);
    EXPECT_EQ(form().StatusText(1), "Иванов И.И. Код: 17 Дата: 05.11.2012");

    // The name as edited counts.
    NameField(1)->setText("Петров");
    QTest::mouseClick(NameField(1), Qt::LeftButton);
    EXPECT_EQ(form().StatusText(1), "Петров Код: 23 Дата: 06.11.2012");
}

// The bar is 22 pixels high, and its 17-pixel letters (descenders included) fit into its panels.
TEST_F(MainWindow, TheStatusBarShowsItsLettersWhole) {
    OpenThroughDialog(WriteTestGroup() / "A2Pair.cry");
    // Lets pending layout events run, so that the heights read below are the final ones.
    QApplication::processEvents();
    EXPECT_EQ(form().findChild<QStatusBar*>("sbShotInstr")->height(), 22);
    for (const QLabel* panel : form().findChildren<QLabel*>(QRegularExpression("^sbShotInstrPanel"))) {
        // contentsRect leaves out the label's frame, and the font's height covers ascent and
        // descent. Letters are cut off as soon as the first is smaller than the second.
        EXPECT_GE(panel->contentsRect().height(), QFontMetrics(panel->font()).height())
            << panel->objectName().toStdString();
    }
}

TEST_F(MainWindow, AnswerTemplateTakesOnlyZerosAndOnes) {
    QLineEdit* field = Field("EditAnswer");
    // setText sets the text without any key press, so the starting value does not pass through the
    // key filter.
    field->setText("1");
    field->end(false);
    // Of these keys the 0 and the 1 get through, so "1" becomes "101". The letter, the space, the
    // 2 and the dot are dropped.
    QTest::keyClicks(field, "0a1 2.");
    EXPECT_EQ(field->text(), "101");
    QTest::keyClick(field, Qt::Key_Backspace);
    EXPECT_EQ(field->text(), "101");
    QTest::keyClick(field, Qt::Key_Left);
    // Backspace deleted nothing, but the Left key still works: the cursor moved from position 3 to
    // 2, so the 0 goes in before the last 1 and "101" becomes "1001".
    QTest::keyClick(field, '0');
    EXPECT_EQ(field->text(), "1001");
    // The rows' answer fields are read-only and have no filter.
    EXPECT_TRUE(AnswerField(0)->isReadOnly());
}

struct SpinCase {
    const char* typed;
    double value;
};

void PrintTo(const SpinCase& param, std::ostream* out) {
    *out << '"' << param.typed << "\" -> " << param.value;
}

class OutlierFactor : public WindowTest, public ::testing::WithParamInterface<SpinCase> {};

TEST_P(OutlierFactor, TypedTextBecomesAValueOfTheRange) {
    DecimalSpinEdit* spin = Control<DecimalSpinEdit>("seValueExtrim");
    // Empties the field first, so that the typed text stands alone and is not added to 1.96.
    spin->selectAll();
    QTest::keyClick(spin, Qt::Key_Delete);
    QTest::keyClicks(spin, GetParam().typed);
    // Turns the typed text into a value at once, without waiting for the field to lose the focus.
    spin->interpretText();
    EXPECT_DOUBLE_EQ(spin->value(), GetParam().value) << GetParam().typed;
}

// Comma and dot both work as the decimal sign. Values outside 1 to 3 move to the nearer limit: 5
// gives 3.0 and 0,5 gives 1.0. The minus sign counts, since "-2" read as 2 would stay 2.0. Text
// that is no number, or none at all, gives 1.0.
INSTANTIATE_TEST_SUITE_P(MainWindow, OutlierFactor,
                         ::testing::Values(SpinCase{"2,5", 2.5}, SpinCase{"2.25", 2.25}, SpinCase{"5", 3.0},
                                           SpinCase{"0,5", 1.0}, SpinCase{"-2", 1.0}, SpinCase{"abc", 1.0},
                                           SpinCase{"", 1.0}),
                         [](const ::testing::TestParamInfo<SpinCase>& info) {
                             // Named by index, because the typed texts hold characters that test
                             // names don't allow, and one of them is empty.
                             return "Case" + std::to_string(info.index);
                         });

TEST_F(MainWindow, OutlierFactorStepsByAHundredthWithinOneToThree) {
    DecimalSpinEdit* spin = Control<DecimalSpinEdit>("seValueExtrim");
    spin->stepUp();
    EXPECT_DOUBLE_EQ(spin->value(), 1.97);
    spin->setValue(3.0);
    spin->stepUp();
    EXPECT_DOUBLE_EQ(spin->value(), 3.0);
    EXPECT_EQ(spin->decimals(), 2);
    EXPECT_DOUBLE_EQ(spin->minimum(), 1.0);
}

TEST_F(MainWindow, RunOfAGroupThatDoesNotValidateChangesNothingButSaysWhy) {
    OpenThroughDialog(WriteTestGroup() / "A2Pair.cry");
    // Zoom and click move the height and the status text away from what Open left. The checks
    // below can then show that the refused run keeps the height and replaces the status text.
    Action("mmZoom")->trigger();
    QTest::mouseClick(NameField(0), Qt::LeftButton);
    const std::vector<std::string> report = ReportText();
    // Five answers where four objects need 6. The loaded row was right, so the refusal also shows
    // that the run reads the answers from the fields.
    AnswerField(1)->setText("10110");

    Action("mmAnalysis")->trigger();

    // Unlike a refused run after Open, which leaves the area empty, this one keeps the report that
    // was there.
    EXPECT_EQ(ReportText(), report);
    ExpectRunRefusal(form().StatusText(1), {"Петров П.П.", "5", "6"});
    EXPECT_EQ(ReportArea()->height(), TForm1::ShortReportHeight);
    EXPECT_TRUE(FontCommandsEnabled(form()));
}

TEST_F(MainWindow, WideReportsAndAWindowSmallerThanTheLayoutScroll) {
    // Lines of the large sample run to 163 characters, wider than the report area.
    OpenThroughDialog(fixtures::SourceDir() / "examples" / "Groups" / "Energy15" / "AlekseevPair.cry");
    const QScrollBar* across = ReportArea()->horizontalScrollBar();
    EXPECT_TRUE(across->isVisible());
    EXPECT_GT(across->maximum(), 0);

    // Leaves a maximised state first, because resize() is meant to set the size of a normal
    // window.
    form().setWindowState(Qt::WindowNoState);
    form().resize(640, 480);
    QApplication::processEvents();
    auto* scroller = qobject_cast<QScrollArea*>(form().centralWidget());
    ASSERT_NE(scroller, nullptr);
    EXPECT_EQ(scroller->widget(), form().ClientArea());
    EXPECT_GT(scroller->horizontalScrollBar()->maximum(), 0);
    EXPECT_GT(scroller->verticalScrollBar()->maximum(), 0);
    // Nothing is squeezed: the report area keeps its place and size, the rows theirs.
    EXPECT_EQ(ReportArea()->geometry(), QRect(152, 4, 865, TForm1::TallReportHeight));
    // The last row lies 14 steps of 38 pixels below the first: 135 + 532 + 26 = 693.
    // QRect::bottom() is the top plus the height minus 1.
    EXPECT_EQ(AnswerField(14)->geometry().bottom(), 135 + 38 * 14 + 26);
    EXPECT_GE(form().ClientArea()->width(), ReportArea()->geometry().right());
    EXPECT_GE(form().ClientArea()->height(), ReportArea()->geometry().bottom());

    // A window larger than the layout shows it whole.
    form().resize(1280, 900);
    QApplication::processEvents();
    // A scroll bar whose maximum is 0 has nowhere to go, so the whole layout is in view.
    EXPECT_EQ(scroller->horizontalScrollBar()->maximum(), 0);
    EXPECT_EQ(scroller->verticalScrollBar()->maximum(), 0);
}

TEST_F(MainWindow, TabMovesTheFocusOutOfTheReportAndTypesNothing) {
    OpenThroughDialog(WriteTestGroup() / "A2Pair.cry");
    const QString report = ReportArea()->toPlainText();
    // hasFocus() is true only in an active window, so the window is activated and waited for
    // before any focus check.
    QApplication::setActiveWindow(&form());
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form()));
    for (const Qt::Key key : {Qt::Key_Tab, Qt::Key_Backtab}) {
        // Set anew for each key, since the key of the previous pass moved the focus away.
        ReportArea()->setFocus();
        ASSERT_TRUE(ReportArea()->hasFocus());
        // Back-tab arrives from a keyboard together with Shift, so the modifier is sent with it.
        QTest::keyClick(ReportArea(), key, key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
        EXPECT_FALSE(ReportArea()->hasFocus()) << key;
        // The focus must land on another widget, not just vanish.
        EXPECT_NE(QApplication::focusWidget(), nullptr);
        EXPECT_EQ(ReportArea()->toPlainText(), report);
    }
}

TEST_F(MainWindow, AnalysisFinishedComesAfterEveryRunThatEndsWell) {
    // The spy has to be connected before the first action, or earlier signals would go uncounted.
    QSignalSpy finished(&form(), &TForm1::analysisFinished);
    Action("mmOpen")->trigger(); // cancelled before any group: no run
    EXPECT_EQ(finished.count(), 0);
    EXPECT_FALSE(form().GroupLoaded());

    OpenThroughDialog(WriteTestGroup() / "A2Pair.cry");
    ASSERT_EQ(finished.count(), 1);
    EXPECT_TRUE(form().GroupLoaded());
    const auto lines = form().LastReport().Lines();
    // Until the user edits the text, the stored report and the shown one are the same, line for
    // line.
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.end()), ReportText());
    EXPECT_EQ(form().LoadedRows().size(), 3u);
    EXPECT_EQ(form().LoadedRows()[1], form().Row(1));

    Action("mmAnalysis")->trigger();
    EXPECT_EQ(finished.count(), 2);
    // An answer of 5 characters makes the next run refuse, and a refused run sends no signal, so
    // the count stays at 2.
    AnswerField(1)->setText("10110");
    Action("mmAnalysis")->trigger();
    EXPECT_EQ(finished.count(), 2);
}

TEST_F(MainWindow, TaskbarIsHiddenWhileTheWindowLives) {
    EXPECT_EQ(taskbar_.hides, 1);
    EXPECT_EQ(taskbar_.shows, 0);
    form().close();
    EXPECT_EQ(taskbar_.shows, 1);
    // Closing has already brought the taskbar back, so destroying the window afterwards must not
    // show it a second time.
    form_.reset();
    EXPECT_EQ(taskbar_.shows, 1);
}

TEST_F(MainWindow, TaskbarComesBackWhenTheWindowGoesWithoutClosing) {
    // Destroyed without close(), the window itself has to bring the taskbar back, or it would stay
    // hidden after the program is gone.
    form_.reset();
    EXPECT_EQ(taskbar_.hides, 1);
    EXPECT_EQ(taskbar_.shows, 1);
}

} // namespace
} // namespace zevo::fakes
