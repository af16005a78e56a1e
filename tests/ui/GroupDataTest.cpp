/*
 * Tests saving a loaded group to an enciphered data file and loading such files back into the main
 * window. A test queues the path the fake dialog will return, triggers the menu command, and then
 * reads the window's rows, state and labels and the recorded requests and errors. The fixture's
 * helpers do the queueing and can also write a data file with wrong contents. Answers are taken in
 * the order they were queued, so a path queued for a dialog that never opens would go to the next
 * one. The last test makes writes fail and checks that the earlier file survives.
 */
#include <csignal>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/resource.h>
#endif

#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include "WindowFixture.h"
#include "files/LineBuffer.h"
#include "ui/PathText.h"

namespace zevo::fakes {
namespace {

const QString InstructionText = "Для просмотра Ф.И.О. экспертов кликните \"мышкой\" по соответсвующему полю.";

class GroupDataWindow : public WindowTest {
protected:
    // Queues the path first, because the dialog is answered while `trigger()` runs. The returned
    // path is only where the file was asked to go: a refused or failed save returns it as well.
    std::filesystem::path SaveDataAs(const std::string& name) {
        const std::filesystem::path file = ProgramFolder() / "Data" / name;
        dialogs_.answers.push_back(TextOf(file));
        Action("mmSaveData")->trigger();
        return file;
    }

    void LoadData(const std::filesystem::path& file) {
        dialogs_.answers.push_back(TextOf(file));
        Action("mmGroupData")->trigger();
    }

    // A group data file of the given plain lines, enciphered with the program's key.
    std::filesystem::path WriteDataFile(const std::vector<std::string>& lines, const std::string& name) {
        // Works below the level of a group: the lines are enciphered as given and nothing checks
        // them, which is how the tests get files with impossible counts. No lines at all is
        // allowed too.
        LineBuffer buffer;
        for (const std::string& line : lines) {
            buffer.AppendLine(line);
        }
        EXPECT_TRUE(EncipherLineBuffer(buffer, CipherKey()).ok());
        const std::filesystem::path file = ProgramFolder() / "Data" / name;
        fixtures::WriteBytes(file, buffer.Text());
        return file;
    }
};

TEST_F(GroupDataWindow, SaveAndLoadKeepTheGroupButNotTheCodes) {
    OpenThroughDialog(WriteTestGroup("G7") / "A2Pair.cry");
    // Edited in the window only, not in the answer files, so finding this name in row 1 after the
    // load proves that the save took it from the field.
    NameField(1)->setText("Петров Петр");
    const std::filesystem::path file = SaveDataAs("G7.cry");

    ASSERT_EQ(dialogs_.saveRequests.size(), 1u);
    const FileDialogRequest& request = dialogs_.saveRequests[0];
    EXPECT_EQ(request.title, "Запись групповых данных в *.cry файл");
    EXPECT_EQ(request.filter, "CRY-файлы (*.cry)|*.cry");
    EXPECT_EQ(PathOf(request.startFolder), ProgramFolder() / "Data");
    EXPECT_EQ(request.fileName, "G7.cry");
    EXPECT_TRUE(request.confirmOverwrite);
    EXPECT_FALSE(dialogs_.busyWhileShown.back());
    ASSERT_TRUE(messages_.errors.empty()) << messages_.errors[0].toStdString();
    // Saving leaves the window as it was; the report's Save still offers its own filter.
    EXPECT_EQ(form().State().groupCode, "G7");
    EXPECT_EQ(Control<QLabel>("laExNum")->text(), "3");
    EXPECT_EQ(Control<QLabel>("laObNum")->text(), "4");
    // No answer is queued, so this save is cancelled. The request is recorded all the same, and
    // its filter can be checked without writing a report.
    Action("mmSave")->trigger();
    EXPECT_EQ(dialogs_.saveRequests.back().filter, "RTF-файлы (*.rtf)|*.rtf");

    RecreateWindow();
    // The new name differs from the group code G7 under which the file was saved. The code shown
    // after the load, "Копия", can therefore only come from the file name.
    std::filesystem::rename(file, ProgramFolder() / "Data" / u8"Копия.cry");
    LoadData(ProgramFolder() / "Data" / u8"Копия.cry");

    ASSERT_TRUE(messages_.errors.empty()) << messages_.errors[0].toStdString();
    // The report area stays empty until F9, and says so.
    EXPECT_TRUE(ReportArea()->toPlainText().isEmpty());
    EXPECT_EQ(ReportArea()->placeholderText(), "Нажмите F9 — анализ");
    const FileDialogRequest& open = dialogs_.openRequests.back();
    EXPECT_EQ(open.title, "Ввод данных экспертов из файла данных по группе");
    EXPECT_EQ(open.filter, "CRY Files (*.cry)|*.cry");
    EXPECT_EQ(PathOf(open.startFolder), ProgramFolder() / "Data");
    EXPECT_TRUE(open.fileName.isEmpty());
    // The two commands differ here: the busy cursor is already up while the load dialog is shown,
    // but not while the save dialog is. After the load it must be gone again.
    EXPECT_TRUE(dialogs_.busyWhileShown.back());
    EXPECT_FALSE(BusyCursorShown());

    EXPECT_EQ(form().Row(0), (ExpertRow{"Иванов И.И.", 1, "05.11.2012", "111111"}));
    EXPECT_EQ(form().Row(1), (ExpertRow{"Петров Петр", 1, "06.11.2012", "101101"}));
    EXPECT_EQ(form().Row(2), (ExpertRow{"Сидорова А.Б.", 1, "07.11.2012", "011110"}));
    for (int r = 0; r < TForm1::RowCount; ++r) {
        EXPECT_EQ(NameField(r)->isVisible(), r < 3) << r;
        EXPECT_EQ(AnswerField(r)->isVisible(), r < 3) << r;
    }
    EXPECT_EQ(NameField(0)->width(), 337);
    const AnalysisState& state = form().State();
    EXPECT_EQ(state.m, 3);
    EXPECT_EQ(state.n, 4);
    // The number of object pairs: 4 objects give 4 * 3 / 2 = 6, which is also the length of each
    // answer string above, such as "101101".
    EXPECT_EQ(state.L, 6);
    for (std::size_t k = 0; k < TestObjects.size(); ++k) {
        EXPECT_EQ(state.ObjectNames[k], TestObjects[k]);
    }
    EXPECT_EQ(state.ShortObjectNames[0], "Первый об");
    EXPECT_EQ(Control<QLabel>("laExNum")->text(), "3");
    EXPECT_EQ(Control<QLabel>("laObNum")->text(), "4");
    EXPECT_EQ(Field("edCodeGroup")->text(), "Копия");

    EXPECT_TRUE(ReportArea()->isVisible());
    EXPECT_TRUE(ReportArea()->toPlainText().isEmpty());
    EXPECT_FALSE(Action("mmFSizeMn")->isEnabled());
    EXPECT_FALSE(Action("mmFSizePl")->isEnabled());
    EXPECT_TRUE(Action("mmSave")->isEnabled());
    EXPECT_TRUE(Control<QGroupBox>("gbValueExtrim")->isVisible());
    EXPECT_TRUE(Control<QGroupBox>("gbNum")->isVisible());
    EXPECT_GT(StackPosition(Control<QGroupBox>("gbNum")), StackPosition(Control<QGroupBox>("gbValueExtrim")));
    EXPECT_GT(StackPosition(Control<QGroupBox>("gbNum")), StackPosition(Control<QGroupBox>("gbNum1")));
    EXPECT_EQ(form().StatusText(1), InstructionText);

    // No run yet: Save writes the empty report under the name of no group.
    const std::filesystem::path report = ProgramFolder() / "Results" / "empty.rtf";
    dialogs_.answers.push_back(TextOf(report));
    Action("mmSave")->trigger();
    EXPECT_EQ(PathOf(dialogs_.saveRequests.back().fileName), ProgramFolder() / "Results" / " Pair.rtf");
    EXPECT_EQ(fixtures::ReadBytes(report), "");

    // "Ввод" runs the analysis of the loaded group.
    QTest::mouseClick(Control<QPushButton>("bbValueExtrim"), Qt::LeftButton);
    // `find` returning 0 means the line starts with this text. The comparison stops before the
    // date itself, and `at(0)` throws, failing the test, if the analysis left no report.
    EXPECT_EQ(ReportText().at(0).find("       Анализ парных сравнений для группы: Копия  Дата: "), 0u);
    EXPECT_EQ(ReportArea()->height(), TForm1::TallReportHeight);
}

TEST_F(GroupDataWindow, LoadingGivesEveryExpertTheCodeOneAsTheCommandLineDoes) {
    // The file stores no codes; the codes 17, 23 and 5 of the Open before must not stay in the rows.
    OpenThroughDialog(WriteTestGroup("G7") / "A2Pair.cry");
    // The inner call finishes before `LoadData` queues its own answer, so the save and the load
    // each take the path meant for them.
    LoadData(SaveDataAs("G7.cry"));
    for (int r = 0; r < 3; ++r) {
        EXPECT_EQ(form().Row(r).code, 1) << r;
    }
    QTest::mouseClick(NameField(0), Qt::LeftButton);
    EXPECT_EQ(form().StatusText(1), "Иванов И.И. Код: 1 Дата: 05.11.2012");
}

TEST_F(GroupDataWindow, SaveAsksBeforeANameWindows1251LacksBecomesAQuestionMark) {
    OpenThroughDialog(WriteTestGroup("G7") / "A2Pair.cry");
    NameField(1)->setText("Zoë Петрова");
    const std::filesystem::path file = ProgramFolder() / "Data" / "G7.cry";
    SaveDataAs("G7.cry");
    // Only "ë" has no place in Windows-1251, so the count in the question is 1. No confirmation is
    // queued yet, which the fake answers with no, and so no file may appear.
    ASSERT_EQ(messages_.questions.size(), 1u);
    EXPECT_EQ(messages_.questions[0].toStdString().find("В данных группы 1 символ "), 0u)
        << messages_.questions[0].toStdString();
    EXPECT_FALSE(std::filesystem::exists(file));

    // Queued before the save is repeated, since the question is asked while the command runs. With
    // a yes the file is written and the lost letter reads back as "?".
    messages_.confirmations.push_back(true);
    SaveDataAs("G7.cry");
    ASSERT_TRUE(std::filesystem::exists(file));
    LoadData(file);
    EXPECT_EQ(form().Row(1).name, "Zo? Петрова");
}

TEST_F(GroupDataWindow, SaveWithNoGroupLoadedIsRefused) {
    // Triggered directly and not through `SaveDataAs`: no dialog opens here, and a path left in
    // the queue would be handed to the Open below.
    Action("mmSaveData")->trigger();
    ASSERT_EQ(messages_.errors.size(), 1u);
    EXPECT_EQ(messages_.errors[0].toStdString().find("Нет загруженной группы"), 0u);
    EXPECT_TRUE(dialogs_.saveRequests.empty());

    // A load that failed half way leaves no whole group to save either.
    OpenThroughDialog(WriteTestGroup("G7") / "A2Pair.cry");
    const std::filesystem::path broken = ProgramFolder() / "Groups" / "Broken";
    // A folder with the name of an answer file: it is listed like one but cannot be read, so the
    // load fails. The errors then number three: the first refusal, this failed Open and the second
    // refusal.
    std::filesystem::create_directories(broken / "aPair.cry");
    OpenThroughDialog(broken / "x.cry");
    Action("mmSaveData")->trigger();
    ASSERT_EQ(messages_.errors.size(), 3u);
    EXPECT_EQ(messages_.errors[2].toStdString().find("Нет загруженной группы"), 0u);
    EXPECT_TRUE(dialogs_.saveRequests.empty());
    EXPECT_TRUE(std::filesystem::is_empty(ProgramFolder() / "Data"));
}

// `lines` is the plain text of the file, expert count first and object count second. `quoted` is
// the piece the error must contain, quotation marks included.
struct BadCounts {
    const char* what;
    std::vector<std::string> lines;
    const char* quoted;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// `BadCounts`. Failures then show the case name instead of raw bytes.
void PrintTo(const BadCounts& param, std::ostream* out) {
    *out << param.what;
}

class GroupDataRefused : public GroupDataWindow, public ::testing::WithParamInterface<BadCounts> {};

TEST_P(GroupDataRefused, WithTheTextQuotedAndTheRowsHidden) {
    // A good group of 3 experts and 4 objects goes in first, so the checks can tell what the
    // refused load hides from what it leaves alone.
    OpenThroughDialog(WriteTestGroup("G7") / "A2Pair.cry");
    LoadData(WriteDataFile(GetParam().lines, "bad.cry"));

    ASSERT_EQ(messages_.errors.size(), 1u);
    EXPECT_NE(messages_.errors[0].toStdString().find(GetParam().quoted), std::string::npos)
        << messages_.errors[0].toStdString();
    EXPECT_FALSE(messages_.busyWhileShown[0]);
    EXPECT_FALSE(BusyCursorShown());
    for (int r = 0; r < TForm1::RowCount; ++r) {
        EXPECT_FALSE(NameField(r)->isVisible()) << r;
        EXPECT_FALSE(AnswerField(r)->isVisible()) << r;
    }
    // Everything else stays with the group held.
    EXPECT_EQ(form().State().m, 3);
    EXPECT_EQ(form().State().n, 4);
    EXPECT_EQ(Control<QLabel>("laExNum")->text(), "3");
    EXPECT_EQ(Field("edCodeGroup")->text(), "G7");
    EXPECT_FALSE(Control<QGroupBox>("gbValueExtrim")->isVisible());
    EXPECT_TRUE(Action("mmFSizePl")->isEnabled());
    EXPECT_FALSE(ReportText().empty());
}

// Cases with a bad second line have a valid first one, so the reading gets as far as the object
// count. With no lines the expert count is empty text, and the error quotes "".
INSTANTIATE_TEST_SUITE_P(GroupDataWindow, GroupDataRefused,
                         ::testing::Values(BadCounts{"ExpertsNoInteger", {"abc", "2"}, "\"abc\""},
                                           BadCounts{"ObjectsNoInteger", {"1", "2,5"}, "\"2,5\""},
                                           BadCounts{"TooManyExperts", {"16", "3"}, "\"16\""},
                                           BadCounts{"NegativeObjects", {"1", "-1"}, "\"-1\""},
                                           BadCounts{"Empty", {}, "\"\""}),
                         [](const ::testing::TestParamInfo<BadCounts>& info) {
                             // Becomes part of the test name, so each `what` must be unique and
                             // made of ASCII letters and digits.
                             return std::string(info.param.what);
                         });

TEST_F(GroupDataWindow, LoadOfAMissingFileSaysWhichFile) {
    const std::filesystem::path file = ProgramFolder() / "Data" / "nowhere.cry";
    LoadData(file);
    ASSERT_EQ(messages_.errors.size(), 1u);
    EXPECT_NE(messages_.errors[0].toStdString().find(file.string()), std::string::npos);
    EXPECT_FALSE(BusyCursorShown());
    EXPECT_FALSE(Action("mmSave")->isEnabled());
}

TEST_F(GroupDataWindow, CancelledDialogsChangeNothing) {
    OpenThroughDialog(WriteTestGroup("G7") / "A2Pair.cry");
    const std::vector<std::string> report = ReportText();
    // Neither command has a queued answer, so both dialogs are cancelled.
    Action("mmGroupData")->trigger();
    Action("mmSaveData")->trigger();
    EXPECT_TRUE(NameField(0)->isVisible());
    EXPECT_EQ(ReportText(), report);
    EXPECT_FALSE(BusyCursorShown());
    EXPECT_TRUE(std::filesystem::is_empty(ProgramFolder() / "Data"));
}

#ifndef _WIN32
// A write that fails for any user, root included: the file may grow no larger than a few bytes (POSIX
// only: Windows has no such limit, so there only the first failure below is tried).
class FileSizeLimit {
public:
    FileSizeLimit() {
        getrlimit(RLIMIT_FSIZE, &saved_);
        // Must come before the limit is lowered: by default SIGXFSZ ends the process, while with
        // the signal ignored the write just fails with an error that the program can report.
        previous_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = saved_;
        // Only the soft limit drops. The hard one stays, so the destructor can raise the soft
        // limit again without special rights.
        small.rlim_cur = 8;
        setrlimit(RLIMIT_FSIZE, &small);
    }
    ~FileSizeLimit() {
        // The limit goes back first, so that no write can meet the small limit with the signal's
        // earlier handling restored.
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previous_);
    }

private:
    rlimit saved_{};
    void (*previous_)(int) = nullptr;
};
#endif

TEST_F(GroupDataWindow, SaveThatFailsSaysWhichFileAndKeepsTheEarlierOne) {
    OpenThroughDialog(WriteTestGroup("G7") / "A2Pair.cry");
    const std::filesystem::path earlier = ProgramFolder() / "Data" / "G7.cry";
    fixtures::WriteBytes(earlier, "earlier");
    const std::filesystem::path notAFolder = ProgramFolder() / "Data" / "earlier.txt";
    fixtures::WriteBytes(notAFolder, "x");

    // "earlier.txt" is a plain file, so a path that uses it as a folder cannot be opened for
    // writing.
    SaveDataAs("earlier.txt/G7.cry");
#ifndef _WIN32
    {
        // The limit holds for the whole process, so the block ends right after the save, before
        // the checks may need to write their own output.
        const FileSizeLimit limit;
        SaveDataAs("G7.cry");
    }
    ASSERT_EQ(messages_.errors.size(), 2u);
    EXPECT_NE(messages_.errors[1].toStdString().find(earlier.string()), std::string::npos)
        << messages_.errors[1].toStdString();
#else
    ASSERT_EQ(messages_.errors.size(), 1u);
#endif
    // The name as typed, "/" and all (on Windows the folders before it end in "\\").
    EXPECT_NE(
        messages_.errors[0].toStdString().find((ProgramFolder() / "Data" / "earlier.txt/G7.cry").string()),
        std::string::npos)
        << messages_.errors[0].toStdString();
    // The failed save must not even have truncated the file: all seven bytes are still there.
    EXPECT_EQ(fixtures::ReadBytes(earlier), "earlier");
    EXPECT_EQ(fixtures::ReadBytes(notAFolder), "x");
}

} // namespace
} // namespace zevo::fakes
