/*
 * Checks judgements on their way between CSV text, memory and a folder of enciphered answer files,
 * in both directions. Parsing numbers the objects by first appearance and gives each expert an
 * answer string with one character per pair; importing writes one file per expert or leaves the
 * target as it was, and exporting turns the strings back into rows. Many cases are made from one
 * small table, Plain, by Replace, so the line numbers in the expected messages follow from its
 * seven lines. Ties and pairs not asked need the extended form, which ReadJudgementFolder takes
 * and OpenGroupFolder refuses.
 */
#include "files/JudgementCsv.h"

#include <filesystem>
#include <memory>

#include <gtest/gtest.h>

#include "core/Windows1251.h"
#include "files/AnswerFiles.h"
#include "files/FileIO.h"
#include "files/GroupDataFile.h"
#include "files/GroupFolder.h"
#include "files/Judgements.h"
#include "fixtures/GroupFixtures.h"

namespace zevo {
namespace {

namespace fs = std::filesystem;
using fixtures::ReadBytes;
using fixtures::TempDir;
using fixtures::WriteBytes;

// Two experts, three objects: Иванов prefers A to B, C to A, B to C ("101"); the second expert, with
// no code and no date, turns two pairs round and prefers A, C, C ("100").
const std::string Plain = "expert,code,date,first,second,winner\n"
                          "Иванов,17,05.11.2012,A,B,A\n"
                          "Иванов,17,05.11.2012,A,C,C\n"
                          "Иванов,17,05.11.2012,B,C,B\n"
                          "Петров,,,B,A,A\n"
                          "Петров,,,C,A,C\n"
                          "Петров,,,C,B,C\n";

// The answer string follows the pairs A-B, A-C, B-C, and 1 means that the object with the lower
// number won. The second expert's row "B,A,A" is the pair A-B turned round with A winning, so it
// gives 1; "C,A,C" and "C,B,C" give 0 and 0. A missing code becomes 1.
const std::vector<ImportedExpert> PlainExperts = {
    {ExpertRow{"Иванов", 17, "05.11.2012", "101"}, "ИвановPair.cry"},
    {ExpertRow{"Петров", 1, "", "100"}, "ПетровPair.cry"},
};

// Replaces each occurrence, so an edit meant for one row must quote enough of that row to be
// unique. The search resumes behind the inserted text, which lets "\n" become "\r\n" without
// finding its own line feed again. The text to find must not be empty, or the loop would not end.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

// The same rows under the header Заметка,ПОБЕДИТЕЛЬ,Первый,Второй,Эксперт,Код,Дата.
std::string Reordered(const std::string& csv) {
    std::string out = "Заметка,ПОБЕДИТЕЛЬ,Первый,Второй,Эксперт,Код,Дата\n";
    // Skips the old header; the new one has been written already.
    std::size_t start = csv.find('\n') + 1;
    while (start < csv.size()) {
        const std::size_t end = csv.find('\n', start);
        std::vector<std::string> f;
        // The test is "at <= end" so that an empty last field would still be taken. After the last
        // field "at" is end + 1, which ends the loop.
        for (std::size_t at = start; at <= end;) {
            // A comma found on a later line, or none at all, is cut back to the end of this line.
            const std::size_t comma = std::min(csv.find(',', at), end);
            f.push_back(csv.substr(at, comma - at));
            at = comma + 1;
        }
        // The fields arrive as expert, code, date, first, second, winner and leave in the order of
        // the new header, behind a column that the import has to ignore. Fields are split at bare
        // commas, so the input must not hold quoted ones.
        out += "note," + f[5] + "," + f[3] + "," + f[4] + "," + f[0] + "," + f[1] + "," + f[2] + "\n";
        start = end + 1;
    }
    return out;
}

class JudgementCsv : public testing::Test {
protected:
    // The given name is not opened as a file; it is what the messages quote.
    Result<ImportedJudgements> Parse(const std::string& bytes) {
        return ParseJudgementCsv(bytes, "j.csv", *locale_);
    }

    // A fixed point in time replaces the current one, so results do not depend on the day of the
    // run.
    std::unique_ptr<LocaleServices> locale_ = CreateLocaleServices(
        "ru_RU", std::chrono::system_clock::time_point(std::chrono::seconds(1352715630)));
    CipherKey key_;
    LineBuffer buffer_;
    TempDir dir_;
};

TEST_F(JudgementCsv, ReadsEverySpellingOfTheSameJudgements) {
    struct Case {
        const char* what;
        std::string bytes;
        // Left empty, this and the next field stand for the usual result, the objects A, B, C and
        // PlainExperts.
        std::vector<std::string> objects;
        std::vector<ImportedExpert> experts;
    };
    const std::vector<std::string> abc = {"A", "B", "C"};
    // The three replacements cannot disturb each other: the new words are Cyrillic and hold no
    // Latin A, B or C, and the header has none in upper case.
    std::string cyrillic = Replace(Replace(Replace(Plain, "A", "Кофе"), "B", "Чай"), "C", "Какао");
    const std::vector<std::string> drinks = {"Кофе", "Чай", "Какао"};
    // In the quoted case the first object wins none of its pairs and "a,b" loses to "c", giving
    // "000"; the blank line and the row of bare commas are skipped, and dates left empty later on
    // do not clash with the first. In the last case an expert is a name together with a code,
    // while file names must differ even without regard to case. "A_B" has code 1 but gets "(2)",
    // so the number counts clashes and is not the code.
    const std::vector<Case> cases = {
        {"comma and line feeds", Plain, abc, PlainExperts},
        {"semicolons and CR LF", Replace(Replace(Plain, ",", ";"), "\n", "\r\n"), abc, PlainExperts},
        {"a byte-order mark, Russian headers in another order, an extra column",
         "\xEF\xBB\xBF" + Reordered(Plain),
         {},
         {}},
        {"Windows-1251",
         Utf8ToWindows1251(cyrillic),
         drinks,
         {{ExpertRow{"Иванов", 17, "05.11.2012", "101"}, "ИвановPair.cry"},
          {ExpertRow{"Петров", 1, "", "100"}, "ПетровPair.cry"}}},
        {"UTF-8 without a mark",
         cyrillic,
         drinks,
         {{ExpertRow{"Иванов", 17, "05.11.2012", "101"}, "ИвановPair.cry"},
          {ExpertRow{"Петров", 1, "", "100"}, "ПетровPair.cry"}}},
        {"quoted fields with separators, quotes and line breaks, blank lines",
         "comment,expert,code,date,first,second,winner\n"
         "\"two\nlines\",\"Иванов, И.\",\" 5 \",\"5.11.2012\",\"Дом \"\"У моря\"\"\",\"a,b\",\"a,b\"\n"
         "\n"
         ",,,,,,\n"
         "\"\",\"Иванов, И.\",5,,\"a,b\",c,c\n"
         "x,\"Иванов, И.\",5,,\"Дом \"\"У моря\"\"\",c,c\n",
         {"Дом \"У моря\"", "a,b", "c"},
         {{ExpertRow{"Иванов, И.", 5, "5.11.2012", "000"}, "Иванов, И.Pair.cry"}}},
        {"one name, two codes",
         "expert,code,date,first,second,winner\nIvanov,1,,A,B,A\nIvanov,2,,A,B,B\nivanov,3,,B,A,B\n"
         "A/B,1,,B,A,A\nA_B,1,,A,B,A\n",
         {"A", "B"},
         {{ExpertRow{"Ivanov", 1, "", "1"}, "IvanovPair.cry"},
          {ExpertRow{"Ivanov", 2, "", "0"}, "Ivanov (2)Pair.cry"},
          {ExpertRow{"ivanov", 3, "", "0"}, "ivanov (3)Pair.cry"},
          {ExpertRow{"A/B", 1, "", "1"}, "A_BPair.cry"},
          {ExpertRow{"A_B", 1, "", "1"}, "A_B (2)Pair.cry"}}},
    };
    for (const Case& c : cases) {
        const Result<ImportedJudgements> read = Parse(c.bytes);
        ASSERT_TRUE(read.ok()) << c.what << ": " << read.error().message;
        EXPECT_EQ(read->objectNames, c.objects.empty() ? abc : c.objects) << c.what;
        EXPECT_EQ(read->experts, c.experts.empty() ? PlainExperts : c.experts) << c.what;
    }
}

TEST_F(JudgementCsv, EveryRefusalNamesTheLineAndTheColumn) {
    struct Case {
        const char* what;
        std::string bytes;
        std::string message; // after "\"j.csv\", "
    };
    std::string tooManyExperts = "expert,code,date,first,second,winner\n";
    for (int e = 1; e <= 20001; ++e) {
        tooManyExperts += "E" + std::to_string(e) + ",,,A,B,A\n";
    }
    std::string tooManyObjects = "expert,code,date,first,second,winner\n";
    for (int k = 1; k <= 2001; k += 2) {
        tooManyObjects +=
            "E,,,O" + std::to_string(k) + ",O" + std::to_string(k + 1) + ",O" + std::to_string(k) + "\n";
    }
    const std::vector<Case> cases = {
        {"a pair judged twice", Plain + "Петров,,,A,B,B\n",
         "line 8, column \"first\": \"Петров\" (code 1) judged the pair \"A\" and \"B\" already on line 5."},
        {"a winner that is neither object", Replace(Plain, "Петров,,,C,A,C", "Петров,,,C,A,B"),
         "line 6, column \"winner\": \"B\" is neither \"C\" nor \"A\" nor a tie (\"=\", \"ничья\" or "
         "\"tie\")."},
        {"an unknown header", Replace(Plain, "winner", "victor"),
         "line 1, column \"winner\": the header has no column \"winner\" (or \"победитель\"); it needs "
         "expert,code,date,first,second,winner."},
        {"a column twice", Replace(Plain, "date,", "эксперт,"),
         "line 1, column \"эксперт\": the column expert appears twice (also column \"expert\")."},
        {"too many experts", tooManyExperts,
         "line 20002, column \"expert\": \"E20001\" (code 1) would be expert 20001; a group has at most "
         "20000."},
        {"too many objects", tooManyObjects,
         "line 1002, column \"first\": \"O2001\" would be object 2001; a group has at most 2000."},
        {"a code that is no integer", Replace(Plain, "Иванов,17,05.11.2012,A,C", "Иванов,1 7,05.11.2012,A,C"),
         "line 3, column \"code\": \"1 7\" is not an integer."},
        {"a date that differs", Replace(Plain, "Иванов,17,05.11.2012,B,C", "Иванов,17,06.11.2012,B,C"),
         "line 4, column \"date\": \"06.11.2012\" differs from \"05.11.2012\", the date of \"Иванов\" on "
         "line 2."},
        {"an object compared with itself", Replace(Plain, "Петров,,,B,A,A", "Петров,,,B,B,B"),
         "line 5, column \"second\": the object \"B\" is compared with itself."},
        {"an empty expert", Replace(Plain, "Петров,,,C,A,C", ",,,C,A,C"),
         "line 6, column \"expert\": the expert's name is empty."},
        {"an empty object", Replace(Plain, "Петров,,,C,A,C", "Петров,,,,A,A"),
         "line 6, column \"first\": the object's name is empty."},
        {"a name outside Windows-1251", Replace(Plain, "Петров", "Łukasz"),
         "line 5, column \"expert\": the name \"Łukasz\" holds a character that the Windows-1251 code page "
         "lacks."},
        {"an object that differs only in case", Replace(Plain, "Петров,,,C,A,C", "Петров,,,c,A,c"),
         "line 6, column \"first\": \"c\" differs only in case from the object \"C\" of line 3."},
        {"a short row", Replace(Plain, "Петров,,,C,A,C", "Петров,,,C,A"),
         "line 6, column \"winner\": the row ends here: it has 5 fields, the header 6."},
        {"a long row", Replace(Plain, "Петров,,,C,A,C", "Петров,,,C,A,C,x"),
         "line 6, column 7: the row has 7 fields, the header only 6."},
        {"an unclosed quote", Plain + "Петров,,,\"A,B,A\n",
         "line 8, column \"first\": a quoted field is not closed."},
        {"a quote inside a field", Replace(Plain, "Петров,,,C,A,C", "Петров,,,C\"x,A,C"),
         "line 6, column \"first\": a quote inside a field that does not begin with one."},
        {"text after a closing quote", Replace(Plain, "Петров,,,C,A,C", "Петров,,,\"C\"x,A,C"),
         "line 6, column \"first\": text follows the closing quote of a field."},
        {"a line break in a name counts the lines",
         Replace(Plain, "Петров,,,C,A,C", "\"Пет\r\nров\",,,C,A,C"),
         "line 6, column \"expert\": the name \"Пет??ров\" holds a line break."},
        {"a NUL in a name", Replace(Plain, "Петров,,,C,A,C", std::string("Пет") + '\0' + "ров,,,C,A,C"),
         "line 6, column \"expert\": the name \"Пет?ров\" holds the control character U+0000."},
        {"an escape in an object", Replace(Plain, "Петров,,,C,A,C", "Петров,,,\x1b[2J,A,A"),
         "line 6, column \"first\": the object name \"?[2J\" holds the control character U+001B."},
        {"a tab in a date", Replace(Plain, "Иванов,17,05.11.2012,A,B", "Иванов,17,05.11.\t2012,A,B"),
         "line 2, column \"date\": the date \"05.11.?2012\" holds the control character U+0009."},
        {"lines after a quoted line break",
         Replace(Plain, "Петров,,,B,A,A", "\"Пе\nтров\",,,B,A,A") + "x,,,A,A,A\n",
         "line 5, column \"expert\": the name \"Пе?тров\" holds a line break."},
        {"no judgements", "expert,code,date,first,second,winner\r\n",
         "line 2, column \"expert\": there are no judgements after the header."},
    };
    for (const Case& c : cases) {
        const Result<ImportedJudgements> read = Parse(c.bytes);
        ASSERT_FALSE(read.ok()) << c.what;
        // The whole message is compared, so a change of wording or of the line count fails here.
        EXPECT_EQ(read.error().message, "\"j.csv\", " + c.message) << c.what;
    }
}

TEST_F(JudgementCsv, ImportWritesAFolderThatOpensOrNothingAtAll) {
    const fs::path csv = dir_ / "j.csv";
    // Neither "new" nor "G1" exists yet; the import has to create both levels.
    const fs::path folder = dir_ / "new" / "G1";
    WriteBytes(csv, Plain);
    ASSERT_TRUE(ImportJudgementCsv(csv, folder, key_, *locale_, buffer_).ok());
    const Result<OpenedGroup> group = OpenGroupFolder(folder, key_, *locale_, buffer_);
    ASSERT_TRUE(group.ok()) << group.error().message;
    // Reading the folder gives the rows that parsing gave, including the code 1 that stood for the
    // missing one.
    EXPECT_EQ(group->rows, (std::vector<ExpertRow>{PlainExperts[0].row, PlainExperts[1].row}));
    EXPECT_EQ(group->objects.objectNames, (std::vector<std::string>{"A", "B", "C"}));

    // A folder that holds answer files already, a refused CSV, a path that is a file: nothing is written.
    const Status again = ImportJudgementCsv(csv, folder, key_, *locale_, buffer_);
    ASSERT_FALSE(again.ok());
    EXPECT_NE(again.error().message.find("already holds answer files"), std::string::npos);
    WriteBytes(csv, Plain + "Петров,,,A,B,B\n");
    EXPECT_FALSE(ImportJudgementCsv(csv, dir_ / "G2", key_, *locale_, buffer_).ok());
    // The CSV is refused before the target is made, so not even an empty folder is left.
    EXPECT_FALSE(fs::exists(dir_ / "G2"));
    WriteBytes(dir_ / "file", "x");
    WriteBytes(csv, Plain);
    EXPECT_EQ(ImportJudgementCsv(csv, dir_ / "file", key_, *locale_, buffer_).error().message,
              DisplayPath(dir_ / "file") + " is not a folder.");
    EXPECT_EQ(ReadBytes(dir_ / "file"), "x");
    // An existing empty folder, or one with other files, is fine (where the system can swap two folders
    // in one step; elsewhere such a folder is refused and stays as it was).
    fs::create_directories(dir_ / "G3");
    // A file that is no answer file must survive the import unchanged, which is checked below for
    // both outcomes.
    WriteBytes(dir_ / "G3" / "objects.txt", "A\n");
#ifndef _WIN32
    EXPECT_TRUE(ImportJudgementCsv(csv, dir_ / "G3", key_, *locale_, buffer_).ok());
    // One file per expert; objects.txt is not counted.
    EXPECT_EQ(CountAnswerFiles(dir_ / "G3"), 2);
#else
    EXPECT_FALSE(ImportJudgementCsv(csv, dir_ / "G3", key_, *locale_, buffer_).ok());
    EXPECT_EQ(CountAnswerFiles(dir_ / "G3"), 0);
#endif
    EXPECT_EQ(ReadBytes(dir_ / "G3" / "objects.txt"), "A\n");
    fs::create_directories(dir_ / "G4");
    // An empty folder is accepted on each platform, unlike one with files in it.
    EXPECT_TRUE(ImportJudgementCsv(csv, dir_ / "G4", key_, *locale_, buffer_).ok());
    EXPECT_EQ(CountAnswerFiles(dir_ / "G4"), 2);
    // A folder inside the target cannot be kept by the swap: refused.
    fs::create_directories(dir_ / "G5" / "sub");
    EXPECT_FALSE(ImportJudgementCsv(csv, dir_ / "G5", key_, *locale_, buffer_).ok());
    // The refusal leaves the subfolder in place and adds no answer files beside it.
    EXPECT_TRUE(fs::is_directory(dir_ / "G5" / "sub"));
    EXPECT_EQ(CountAnswerFiles(dir_ / "G5"), 0);
}

// The bytes of an upload go through the same staged import as a file.
TEST_F(JudgementCsv, ImportOfBytesWritesTheSameGroupAsOfTheFile) {
    // Again two levels that do not exist yet.
    const fs::path folder = dir_ / "up" / "G1";
    ASSERT_TRUE(ImportJudgementCsvBytes(Plain, "upload.csv", folder, key_, *locale_, buffer_).ok());
    const Result<OpenedGroup> group = OpenGroupFolder(folder, key_, *locale_, buffer_);
    ASSERT_TRUE(group.ok()) << group.error().message;
    EXPECT_EQ(group->rows, (std::vector<ExpertRow>{PlainExperts[0].row, PlainExperts[1].row}));
    // The winner B is neither C nor A, so the table is refused while it is read.
    const Status refused =
        ImportJudgementCsvBytes(Replace(Plain, "Петров,,,C,A,C", "Петров,,,C,A,B"), "upload.csv", dir_ / "G2",
                                key_, *locale_, buffer_);
    ASSERT_FALSE(refused.ok());
    // Without a path, the message starts with the name passed in, in quotes.
    EXPECT_TRUE(refused.error().message.starts_with("\"upload.csv\", line ")) << refused.error().message;
    EXPECT_FALSE(fs::exists(dir_ / "G2"));
}

TEST_F(JudgementCsv, TiesAndPairsLeftOutAreJudgementsOfTheExtendedForm) {
    // Петров left out B-C and tied C-A; the winner's tie words in any case, an object named "tie" is
    // still that object.
    const std::string csv = "expert,code,date,first,second,winner\n"
                            "Иванов,17,05.11.2012,A,B,A\n"
                            "Иванов,17,05.11.2012,A,C,C\n"
                            "Иванов,17,05.11.2012,B,C,B\n"
                            "Петров,,,B,A,Ничья\n"
                            "Петров,,,C,A,=\n"
                            "Сидоров,,,A,tie,tie\n"
                            "Сидоров,,,A,B,TIE\n";
    const Result<JudgementSet> set = ParseJudgementTable(csv, "j.csv", *locale_);
    ASSERT_TRUE(set.ok()) << set.error().message;
    // "tie" is the fourth object because it stands in the column "second" of the sixth judgement,
    // and the winner column is compared with the row's objects before the tie words.
    EXPECT_EQ(set->objectNames, (std::vector<std::string>{"A", "B", "C", "tie"}));
    EXPECT_EQ(set->judgements.size(), 7u);
    // A judgement keeps the order of its row: expert 1 compared object 1, B, with object 0, A. The
    // numbers count from 0 in order of first appearance.
    EXPECT_EQ(set->judgements[3], (Judgement{1, 1, 0, Outcome::Tie}));
    // The winner "tie" names the row's second object, number 3, so it is a win and not a tie.
    EXPECT_EQ(set->judgements[5], (Judgement{2, 0, 3, Outcome::Second}));
    const Result<ImportedJudgements> imported = Parse(csv);
    ASSERT_TRUE(imported.ok()) << imported.error().message;
    // Four objects make six pairs: A-B, A-C, A-tie, B-C, B-tie, C-tie. The first expert answered
    // the first, second and fourth, hence "10-1--"; the fourth object leaves even this expert
    // incomplete. "=" marks a tie and "-" a pair not asked.
    EXPECT_EQ(imported->experts[0].row.answers, "10-1--");
    EXPECT_EQ(imported->experts[1].row.answers, "==----");
    EXPECT_EQ(imported->experts[2].row.answers, "=-0---");

    // The import writes today's form for a complete expert without a tie and the extended form for the
    // others, which the analysis of complete groups refuses by name and the judgements' reader takes.
    WriteBytes(dir_ / "j.csv", csv);
    const fs::path folder = dir_ / "G";
    ASSERT_TRUE(ImportJudgementCsv(dir_ / "j.csv", folder, key_, *locale_, buffer_).ok());
    ExpertRow row;
    const Status refused = ReadAnswerFile(buffer_, folder / PathFromUtf8("ПетровPair.cry"), key_, row);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(
        refused.error().message,
        DisplayPath(folder / PathFromUtf8("ПетровPair.cry")) +
            ": the answers hold ties (\"=\") or pairs not asked (\"-\"), line 6 \"judgements: 2\"; this "
            "analysis needs every pair answered with 0 or 1. Use zevo-pair scale for such judgements.");
    EXPECT_EQ(buffer_.Line(6), "judgements: 2");
    EXPECT_FALSE(OpenGroupFolder(folder, key_, *locale_, buffer_).ok());
    const Result<JudgementSet> reread = ReadJudgementFolder(folder, key_, *locale_, buffer_);
    ASSERT_TRUE(reread.ok()) << reread.error().message;
    // Pairs marked "-" do not come back as judgements: 3 + 2 + 2 = 7, as in the CSV.
    EXPECT_EQ(reread->judgements.size(), 7u);
    // Compared as answer strings, since the files no longer tell which object of a pair stood
    // first in the CSV.
    EXPECT_EQ(AnswerStringsOf(reread.value()), (std::vector<std::string>{"10-1--", "==----", "=-0---"}));
}

// 2,000 objects: an answer string of 1,999,000 characters, far past one call of the cipher. The extended
// file goes through it byte by byte and reads back; a file of today's form as large is refused as ever.
TEST_F(JudgementCsv, AnExtendedFileOfTwoThousandObjectsRunsPastOneCipherCall) {
    std::string csv = "expert,code,date,first,second,winner\n";
    // A chain of neighbours, O1-O2, O2-O3 and so on, brings in the 2000 objects in order with 1999
    // rows. Each third row is a tie.
    for (int k = 1; k < 2000; ++k) {
        const std::string a = "O" + std::to_string(k);
        const std::string b = "O" + std::to_string(k + 1);
        csv += "A,1,,";
        csv += a + "," + b + "," + (k % 3 == 0 ? std::string("=") : a) + "\n";
    }
    // The second expert judges just two pairs, yet the answer string still has a place for each of
    // the 1,999,000.
    csv += "B,2,,O1,O2000,O2000\nB,2,,O7,O8,=\n";
    WriteBytes(dir_ / "j.csv", csv);
    const fs::path folder = dir_ / "G";
    const Status imported = ImportJudgementCsv(dir_ / "j.csv", folder, key_, *locale_, buffer_);
    ASSERT_TRUE(imported.ok()) << imported.error().message;
    // There are 2000 * 1999 / 2 = 1999000 pairs, one answer character each, and the cipher writes
    // two letters per byte. The other lines of the file make it larger still.
    EXPECT_GT(fs::file_size(folder / "APair.cry"), 2u * 1999000u);
    const Result<JudgementSet> reread = ReadJudgementFolder(folder, key_, *locale_, buffer_);
    ASSERT_TRUE(reread.ok()) << reread.error().message;
    ASSERT_EQ(reread->objectNames.size(), 2000u);
    EXPECT_EQ(reread->objectNames[1999], "O2000");
    EXPECT_EQ(reread->judgements.size(), 1999u + 2u);
    // The third row compares O3 with O4, numbers 2 and 3 when counted from 0, and 3 is divisible
    // by 3.
    EXPECT_EQ(reread->judgements[2], (Judgement{0, 2, 3, Outcome::Tie}));
    // Judgements are listed expert by expert and in the order of pairs, so O7-O8 comes after
    // O1-O2000.
    EXPECT_EQ(reread->judgements.back(), (Judgement{1, 6, 7, Outcome::Tie}));

    // The analysis of complete groups names the file and points to scale, as for a short one.
    ExpertRow row;
    const Status refused = ReadAnswerFile(buffer_, folder / "APair.cry", key_, row);
    ASSERT_FALSE(refused.ok());
    EXPECT_NE(refused.error().message.find("Use zevo-pair scale"), std::string::npos) << refused.error().message;

    // A file of today's form too large for one call: the refusal of one call, whichever reader.
    const fs::path large = dir_ / "L";
    fs::create_directories(large);
    LineBuffer plain;
    plain.SetText(std::string(40000, 'x'));
    // The long reach is needed for writing so much text; the file is then turned away when it is
    // read.
    ASSERT_TRUE(EncipherLineBuffer(plain, key_, CipherReach::Long).ok());
    ASSERT_TRUE(plain.SaveFile(large / "XPair.cry").ok());
    LineBuffer probe;
    // The expected wording is taken from the buffer's own refusal, so both readers are shown to
    // pass it on unchanged.
    const std::string oneCall = probe.LoadFile(large / "XPair.cry").error().message;
    EXPECT_EQ(ReadJudgementFolder(large, key_, *locale_, buffer_).error().message, oneCall);
    EXPECT_EQ(ReadAnswerFile(buffer_, large / "XPair.cry", key_, row).error().message, oneCall);

    // Files of different counts of objects are refused, naming the one that differs from the last.
    fs::copy_file(dir_ / "G" / "APair.cry", large / "APair.cry");
    // The oversized file has to go, or its own refusal could hide the one about differing counts.
    fs::remove(large / "XPair.cry");
    WriteBytes(dir_ / "k.csv", "expert,code,date,first,second,winner\nZ,1,,O1,O2,O1\n");
    // This CSV names two objects, so its answer file holds a count of 2.
    ASSERT_TRUE(ImportJudgementCsv(dir_ / "k.csv", dir_ / "K", key_, *locale_, buffer_).ok());
    fs::copy_file(dir_ / "K" / "ZPair.cry", large / "ZPair.cry");
    // The last file, that of Z, sets the count for the group; A is the one named as different,
    // although it has more objects.
    EXPECT_EQ(ReadJudgementFolder(large, key_, *locale_, buffer_).error().message,
              DisplayPath(large / "APair.cry") + ": \"A\" holds 2000 objects, the group's last answer file 2 (" +
                  DisplayPath(large / "ZPair.cry") + ").");
}

// An import writes an answer for every pair of every expert: past 512 Mi answers in all it is refused
// before any is built.
TEST_F(JudgementCsv, AnImportOfTooManyAnswersIsRefused) {
    std::string csv = "expert,code,date,first,second,winner\n";
    // One expert introduces the 2000 objects in 1000 rows, two per row, so a small CSV is enough
    // to ask for very large files.
    for (int k = 1; k < 2000; k += 2) {
        csv += "E0,1,,O" + std::to_string(k) + ",O" + std::to_string(k + 1) + ",=\n";
    }
    // Together with E0 these make 269 experts, the smallest number that is refused: 269 * 1999000
    // = 537731000 is above 536870912, while 268 * 1999000 = 535732000 is below it.
    for (int e = 1; e < 269; ++e) {
        csv += "E" + std::to_string(e) + ",1,,O1,O2,O1\n";
    }
    WriteBytes(dir_ / "j.csv", csv);
    const Status refused = ImportJudgementCsv(dir_ / "j.csv", dir_ / "G", key_, *locale_, buffer_);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().message,
              DisplayPath(dir_ / "j.csv") + ": the answer files of 269 experts over 2000 objects would hold "
                                            "537731000 answers, more than an import writes (536870912); "
                                            "zevo-pair scale reads the CSV itself.");
    EXPECT_FALSE(fs::exists(dir_ / "G"));
}

TEST_F(JudgementCsv, ExportQuotesWhereNeededAndRefusesAnswersOfTheWrongLength) {
    // Three objects have three pairs, but these answers have two characters.
    const std::vector<ExpertRow> rows = {{"Иванов, И.", 17, "5.11", "10"}, {"Q\"R", 1, "", "01"}};
    const std::vector<std::string> objects = {"A", "B \"b\"", "C\nc"};
    EXPECT_FALSE(JudgementCsvText(rows, objects).ok());
    // The third character "2" is exported as a win of the second object, just as "0" would be.
    const std::vector<ExpertRow> fitting = {{"Иванов, И.", 17, "5.11", "102"}, {"Q\"R", 1, "", "011"}};
    const Result<std::string> text = JudgementCsvText(fitting, objects);
    ASSERT_TRUE(text.ok()) << text.error().message;
    // A comma, a quote or a line break puts a field in quotes, and quotes inside it are doubled. A
    // missing date stays an empty field. The rows follow the pairs A-B, A-C, B-C for each expert
    // in turn, with the object of the lower number first.
    EXPECT_EQ(text.value(), "\xEF\xBB\xBF"
                            "expert,code,date,first,second,winner\r\n"
                            "\"Иванов, И.\",17,5.11,A,\"B \"\"b\"\"\",A\r\n"
                            "\"Иванов, И.\",17,5.11,A,\"C\nc\",\"C\nc\"\r\n"
                            "\"Иванов, И.\",17,5.11,\"B \"\"b\"\"\",\"C\nc\",\"C\nc\"\r\n"
                            "\"Q\"\"R\",1,,A,\"B \"\"b\"\"\",\"B \"\"b\"\"\"\r\n"
                            "\"Q\"\"R\",1,,A,\"C\nc\",A\r\n"
                            "\"Q\"\"R\",1,,\"B \"\"b\"\"\",\"C\nc\",\"B \"\"b\"\"\"\r\n");
    // The refusal stops at the first expert whose answers do not fit.
    EXPECT_EQ(JudgementCsvText(rows, objects).error().message,
              "The answers of \"Иванов, И.\" have 2 characters; the group's 3 objects need 3.");
}

// The analysis takes one character per pair, also one beyond ASCII (a damaged or hand-edited answer); the
// export reads the answers the same way instead of refusing them by their bytes.
TEST_F(JudgementCsv, ExportTakesOneCharacterPerPairAsTheAnalysisDoes) {
    // "Ж" takes two bytes in UTF-8, so this answer has four bytes but three characters. Like "0",
    // it gives the pair A-C to the second object.
    const std::vector<ExpertRow> rows = {{"X", 1, "d", "1Ж1"}};
    const std::vector<std::string> objects = {"A", "B", "C"};
    const Result<std::string> text = JudgementCsvText(rows, objects);
    ASSERT_TRUE(text.ok()) << text.error().message;
    EXPECT_EQ(text.value(), "\xEF\xBB\xBF"
                            "expert,code,date,first,second,winner\r\n"
                            "X,1,d,A,B,A\r\n"
                            "X,1,d,A,C,C\r\n"
                            "X,1,d,B,C,B\r\n");
    // Three bytes but two characters: a count of bytes would take this for a complete answer.
    const std::vector<ExpertRow> shortRows = {{"X", 1, "d", "1Ж"}};
    EXPECT_EQ(JudgementCsvText(shortRows, objects).error().message,
              "The answers of \"X\" have 2 characters; the group's 3 objects need 3.");
}

// Export, then import, gives the same group (the command line's tests compare the reports, and take a
// group data file too).
TEST_F(JudgementCsv, RoundTripOfTheSampleGroups) {
    for (const char* sample : {"Groups/Energy15", "Groups/Laptops", "Groups/Кофейня"}) {
        const fs::path source = fixtures::SourceDir() / "examples" / PathFromUtf8(sample);
        const Result<OpenedGroup> original = OpenGroupFolder(source, key_, *locale_, buffer_);
        ASSERT_TRUE(original.ok()) << original.error().message;
        const fs::path csv = dir_ / PathFromUtf8(original->groupCode + ".csv");
        ASSERT_TRUE(ExportJudgementCsv(csv, original->rows, original->objects.objectNames, *locale_).ok());
        // The last part of the path is the group code, since opening the folder gives the code
        // that is compared below.
        const fs::path folder = dir_ / PathFromUtf8(sample).parent_path() / PathFromUtf8(original->groupCode);
        const Status imported = ImportJudgementCsv(csv, folder, key_, *locale_, buffer_);
        ASSERT_TRUE(imported.ok()) << imported.error().message;
        const Result<OpenedGroup> back = OpenGroupFolder(folder, key_, *locale_, buffer_);
        ASSERT_TRUE(back.ok()) << back.error().message;
        EXPECT_EQ(back->rows, original->rows) << sample;
        EXPECT_EQ(back->objects.objectNames, original->objects.objectNames) << sample;
        // L depends on the number of objects alone, so this fails if an object is lost on the way.
        EXPECT_EQ(back->objects.L, original->objects.L) << sample;
        EXPECT_EQ(back->groupCode, original->groupCode) << sample;

        // And the export of the imported group is the same CSV.
        EXPECT_EQ(JudgementCsvText(back->rows, back->objects.objectNames).value(), ReadBytes(csv)) << sample;
    }
}

// Semicolons quote a field that holds one (and no longer one with a comma), Windows-1251 has no
// byte-order mark, and the import reads every dialect back as the same judgements.
TEST_F(JudgementCsv, EveryDialectQuotesItsSeparatorAndReadsBack) {
    // One name holds a comma, another name and an object hold a semicolon, so each separator
    // forces quotes on different fields.
    const std::vector<ExpertRow> rows = {{"Иванов, И.", 17, "5.11", "101"}, {"Q;R", 1, "", "011"}};
    const std::vector<std::string> objects = {"A", "Бе;та", "C"};
    struct Case {
        CsvDialect dialect;
        // Just the header and the first row are compared byte by byte; the other rows are covered
        // by reading the text back.
        std::string start;
    };
    const Case cases[] = {
        {{',', CsvEncoding::Utf8},
         "\xEF\xBB\xBF"
         "expert,code,date,first,second,winner\r\n\"Иванов, И.\",17,5.11,A,Бе;та,A\r\n"},
        {{';', CsvEncoding::Utf8},
         "\xEF\xBB\xBF"
         "expert;code;date;first;second;winner\r\nИванов, И.;17;5.11;A;\"Бе;та\";A\r\n"},
        {{';', CsvEncoding::Windows1251},
         Utf8ToWindows1251("expert;code;date;first;second;winner\r\nИванов, И.;17;5.11;A;\"Бе;та\";A\r\n")},
    };
    for (const Case& c : cases) {
        const Result<std::string> text = JudgementCsvText(rows, objects, c.dialect);
        ASSERT_TRUE(text.ok()) << text.error().message;
        EXPECT_TRUE(text->starts_with(c.start)) << text.value();
        // The parser is not told the dialect and has to find the separator and the encoding from
        // the bytes.
        const Result<ImportedJudgements> back = Parse(text.value());
        ASSERT_TRUE(back.ok()) << back.error().message;
        EXPECT_EQ(back->objectNames, objects);
        ASSERT_EQ(back->experts.size(), 2u);
        EXPECT_EQ(back->experts[0].row, rows[0]);
        EXPECT_EQ(back->experts[1].row, rows[1]);
    }
    // A name that Windows-1251 cannot hold is refused in it, quoted, rather than written as "?".
    const std::vector<std::string> wide = {"A", "∑ sum", "C"};
    // The sign is refused because of the encoding alone; the same names pass in UTF-8 below.
    const Result<std::string> refused = JudgementCsvText(rows, wide, {';', CsvEncoding::Windows1251});
    ASSERT_FALSE(refused.ok());
    EXPECT_NE(refused.error().message.find("\"∑ sum\" has a character that Windows-1251 lacks"),
              std::string::npos)
        << refused.error().message;
    EXPECT_TRUE(JudgementCsvText(rows, wide, {';', CsvEncoding::Utf8}).ok());
}

TEST(CsvDialectOptions, TakeTheirValuesAndQuoteTheOthers) {
    EXPECT_EQ(ParseCsvSeparator(";").value(), ';');
    EXPECT_EQ(ParseCsvSeparator(",").value(), ',');
    // The value is a backslash followed by the letter t, two characters, and is quoted as typed.
    EXPECT_EQ(ParseCsvSeparator("\\t").error().message, "the separator \"\\t\" is not \";\" or \",\"");
    // Names are taken in either case, and short forms as well.
    for (const char* name : {"utf-8", "UTF-8", "utf8", "Windows-1251", "cp1251"}) {
        EXPECT_TRUE(ParseCsvEncoding(name).ok()) << name;
    }
    EXPECT_EQ(ParseCsvEncoding("koi8-r").error().message,
              "the encoding \"koi8-r\" is not utf-8 or windows-1251");
    // The list separator decides the encoding too: a semicolon goes with Windows-1251, a comma
    // with UTF-8.
    EXPECT_EQ(CsvDialectForListSeparator(';').separator, ';');
    EXPECT_EQ(CsvDialectForListSeparator(';').encoding, CsvEncoding::Windows1251);
    EXPECT_EQ(CsvDialectForListSeparator(',').separator, ',');
    EXPECT_EQ(CsvDialectForListSeparator(',').encoding, CsvEncoding::Utf8);
}

} // namespace
} // namespace zevo
