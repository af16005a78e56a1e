// What the window shows and analyses after sequences of Open and group data loads, whole or failed:
// always the current group's counts, codes and report, never a mix with the group before.
#include <filesystem>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "WindowFixture.h"
#include "cli/Cli.h"
#include "files/GroupDataFile.h"
#include "ui/PathText.h"

namespace zevo::fakes {
namespace {

const QString IncompleteGroupText = "Анализ не выполнен: последняя загрузка группы не удалась.";

// The groups the sequences load: two folders of answer files and two group data files, each with
// counts of its own.
enum class Load { OpenG7, OpenH2, DataD5, DataE2 };

// `m` counts experts and `n` counts objects, as in the window's state.
struct Expected {
    int m;
    int n;
};

// Written out by hand rather than read from the program, so a wrong count in the window cannot
// confirm itself. They must be kept in step with the groups the fixture writes: D5, for example,
// has two rows and five objects.
Expected CountsOf(Load load) {
    switch (load) {
    case Load::OpenG7:
        return {3, 4};
    case Load::OpenH2:
        return {2, 3};
    case Load::DataD5:
        return {2, 5};
    case Load::DataE2:
        return {4, 2};
    }
    return {};
}

class GroupWindow : public WindowTest {
protected:
    // Writes all four groups before each test. The codes 8 and 9 of H2 differ from the code 1 in
    // the data files, so a code left over from another load would show up in the report.
    GroupWindow() {
        WriteTestGroup("G7");
        fixtures::AnswerFileLines first = fixtures::AnswerFile("Орлов", {"x", "y", "z"}, "101");
        first.code = "8";
        fixtures::AnswerFileLines second = fixtures::AnswerFile("Белова", {"x", "y", "z"}, "011");
        second.code = "9";
        WriteAnswerFiles(ProgramFolder() / "Groups" / "H2", {"aPair.cry", "bPair.cry"}, {first, second});
        // Each answer string holds one digit per pair of objects: 5 objects need 5 * 4 / 2 = 10
        // digits, and the 2 objects of E2 need just one.
        WriteDataFile("D5", {{"Ким", 1, "01.01.2013", "1010101010"}, {"Лунь", 1, "02.01.2013", "0101010101"}},
                      {"o1", "o2", "o3", "o4", "o5"});
        WriteDataFile("E2",
                      {{"А", 1, "d1", "1"}, {"Б", 1, "d2", "0"}, {"В", 1, "d3", "1"}, {"Г", 1, "d4", "1"}},
                      {"левый", "правый"});
    }

    // A function of its own partly because `ASSERT_TRUE` returns from the function it is in, which
    // a constructor does not allow. A failure leaves only this helper, and the constructor goes
    // on.
    void WriteDataFile(const std::string& code, const std::vector<ExpertRow>& rows,
                       const std::vector<std::string>& objects) {
        LineBuffer buffer;
        ASSERT_TRUE(
            SaveGroupDataFile(buffer, ProgramFolder() / "Data" / (code + ".cry"), CipherKey(), rows, objects)
                .ok());
    }

    // Gives a folder for the Open groups and a file for the data groups; the command line's
    // `report` takes either. Within this class the name hides the free `PathOf`.
    std::filesystem::path PathOf(Load load) const {
        switch (load) {
        case Load::OpenG7:
            return ProgramFolder() / "Groups" / "G7";
        case Load::OpenH2:
            return ProgramFolder() / "Groups" / "H2";
        case Load::DataD5:
            return ProgramFolder() / "Data" / "D5.cry";
        case Load::DataE2:
            return ProgramFolder() / "Data" / "E2.cry";
        }
        return {};
    }

    void Do(Load load) {
        if (load == Load::OpenG7 || load == Load::OpenH2) {
            // The chosen file only points at the folder, and the whole group in it is loaded:
            // picking aPair.cry in H2 gives two experts.
            OpenThroughDialog(PathOf(load) / "aPair.cry");
        } else {
            dialogs_.answers.push_back(TextOf(PathOf(load)));
            Action("mmGroupData")->trigger();
        }
    }

    // The report `zevo-pair report` prints for the same group.
    std::string CommandLineReport(Load load) const {
        std::ostringstream out;
        std::ostringstream err;
        // `FixedMoment` keeps the clock out of the report, so its text can be compared as a whole.
        // The check is an EXPECT because an ASSERT cannot be used in a function that returns a
        // value.
        EXPECT_EQ(RunZevoPair({"report", PathOf(load).string()},
                              CliEnvironment{std::nullopt, "ru_RU", FixedMoment}, out, err),
                  0)
            << err.str();
        return out.str();
    }
};

struct Sequence {
    const char* name;
    std::vector<Load> loads;
};

void PrintTo(const Sequence& param, std::ostream* out) {
    *out << param.name;
}

class LoadSequence : public GroupWindow, public ::testing::WithParamInterface<Sequence> {};

// Only the last load decides what is expected, whatever came before it. The counts are checked in
// the edit fields, the labels and the state, since a load has to update all three.
TEST_P(LoadSequence, ShowsAndAnalysesOnlyTheLastGroup) {
    for (const Load load : GetParam().loads) {
        Do(load);
    }
    ASSERT_TRUE(messages_.errors.empty()) << messages_.errors[0].toStdString();
    const Load last = GetParam().loads.back();
    const Expected counts = CountsOf(last);
    EXPECT_EQ(Field("ceExNum")->text(), QString::number(counts.m));
    EXPECT_EQ(Field("ceObNum")->text(), QString::number(counts.n));
    EXPECT_EQ(Control<QLabel>("laExNum")->text(), QString::number(counts.m));
    EXPECT_EQ(Control<QLabel>("laObNum")->text(), QString::number(counts.n));
    EXPECT_EQ(form().State().m, counts.m);
    EXPECT_EQ(form().State().n, counts.n);

    // The report, codes included, is the one the command line makes of the same group.
    Action("mmAnalysis")->trigger();
    EXPECT_EQ(ReportArea()->toPlainText().toStdString(), CommandLineReport(last));
}

// The orders make the counts both grow and shrink: D5 then E2 goes from 2 to 4 experts while the
// objects drop from 5 to 2, so rows or objects kept from the first group would be noticed.
INSTANTIATE_TEST_SUITE_P(
    GroupWindow, LoadSequence,
    ::testing::Values(Sequence{"Open", {Load::OpenG7}}, Sequence{"Data", {Load::DataD5}},
                      Sequence{"OpenThenData", {Load::OpenG7, Load::DataD5}},
                      Sequence{"DataThenOpen", {Load::DataD5, Load::OpenG7}},
                      Sequence{"OpenThenSmallerOpen", {Load::OpenG7, Load::OpenH2}},
                      Sequence{"DataThenDataWithMoreExperts", {Load::DataD5, Load::DataE2}},
                      Sequence{"OpenDataOpen", {Load::OpenH2, Load::DataE2, Load::OpenG7}},
                      Sequence{"DataOpenData", {Load::DataE2, Load::OpenG7, Load::DataD5}}),
    [](const ::testing::TestParamInfo<Sequence>& info) { return std::string(info.param.name); });

enum class Failure { OpenHalfWay, DataFileOfNoGroup };

void PrintTo(Failure failure, std::ostream* out) {
    *out << (failure == Failure::OpenHalfWay ? "OpenHalfWay" : "DataFileOfNoGroup");
}

class FailedLoad : public GroupWindow, public ::testing::WithParamInterface<Failure> {
protected:
    // Either way must raise exactly one error, which the test counts. The cases differ in how far
    // they get: the Open has already changed a row, while the data file cannot be deciphered into
    // a group.
    void Fail() {
        if (GetParam() == Failure::OpenHalfWay) {
            // The first file reads, the second is a folder: the first row already holds the new expert.
            const std::filesystem::path folder = ProgramFolder() / "Groups" / "Half";
            WriteAnswerFiles(folder, {"aPair.cry"},
                             {fixtures::AnswerFile("Новый", {"a", "b", "c", "d"}, "000000")});
            std::filesystem::create_directories(folder / "bPair.cry");
            OpenThroughDialog(folder / "aPair.cry");
        } else {
            const std::filesystem::path file = ProgramFolder() / "Data" / "bad.cry";
            fixtures::WriteBytes(file, "not letters at all");
            dialogs_.answers.push_back(TextOf(file));
            Action("mmGroupData")->trigger();
        }
    }
};

TEST_P(FailedLoad, StopsEveryAnalysisUntilAGroupLoadsWhole) {
    Do(Load::OpenG7);
    // Kept to show that a refused analysis leaves the old text of G7 in place.
    const std::string report = ReportArea()->toPlainText().toStdString();
    Fail();
    ASSERT_EQ(messages_.errors.size(), 1u);
    EXPECT_FALSE(form().GroupLoaded());
    // Created after G7 was opened, because an Open runs the analysis itself and would be counted
    // here.
    QSignalSpy finished(&form(), &TForm1::analysisFinished);

    Action("mmAnalysis")->trigger();
    EXPECT_EQ(form().StatusText(1), IncompleteGroupText);
    EXPECT_EQ(ReportArea()->toPlainText().toStdString(), report);
    // Emptied so that text appearing after the button is pressed could only come from a new
    // analysis. The menu command and the button are two ways in, and both must refuse.
    ReportArea()->clear();
    QTest::mouseClick(Control<QPushButton>("bbValueExtrim"), Qt::LeftButton);
    EXPECT_EQ(form().StatusText(1), IncompleteGroupText);
    EXPECT_TRUE(ReportArea()->toPlainText().isEmpty());
    EXPECT_EQ(finished.count(), 0);

    // A cancelled Open loads nothing, so it analyses nothing either.
    Action("mmOpen")->trigger();
    EXPECT_EQ(finished.count(), 0);
    EXPECT_TRUE(ReportArea()->toPlainText().isEmpty());

    Do(Load::OpenH2);
    EXPECT_TRUE(form().GroupLoaded());
    // One signal, though no analysis was asked for: the Open of H2 ran it, and nothing before it
    // did.
    EXPECT_EQ(finished.count(), 1);
    EXPECT_EQ(ReportArea()->toPlainText().toStdString(), CommandLineReport(Load::OpenH2));
}

INSTANTIATE_TEST_SUITE_P(GroupWindow, FailedLoad,
                         ::testing::Values(Failure::OpenHalfWay, Failure::DataFileOfNoGroup),
                         [](const ::testing::TestParamInfo<Failure>& info) {
                             std::ostringstream name;
                             // Uses the same text as the failure messages, so the test name and
                             // the printed parameter agree. It has to stay plain ASCII letters and
                             // digits.
                             PrintTo(info.param, &name);
                             return name.str();
                         });

} // namespace
} // namespace zevo::fakes
