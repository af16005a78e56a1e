/*
 * Makes sample files for fuzz targets to work on, and reads files back. The text builders lay out
 * an answer file or a group data file, Enciphered turns such text into file content, and
 * WriteSampleGroups combines them into a folder of sound, oddly named and faulty groups. No state
 * is kept between calls and the content is fixed, so each run starts from the same samples.
 * WriteSampleGroups creates only the group folders, so the folder it is given must already exist.
 */
#include "FuzzGroups.h"

#include <fstream>
#include <iterator>

#include "FuzzSupport.h"
#include "core/ExpertRow.h"
#include "files/CipherKey.h"
#include "files/GroupDataFile.h"
#include "files/JudgementCsv.h"
#include "files/LineBuffer.h"
#include "files/UnitPC1.h"

namespace zevo::fuzz {

std::string AnswerFileText(const std::string& name, const std::vector<std::string>& objects,
                           const std::string& answers, int code) {
    const auto n = static_cast<int>(objects.size());
    LineBuffer buffer;
    // The date is wrapped in std::string because a braced list in a range-for needs elements of
    // one type.
    for (const std::string& line : {std::string("05.11.2012"), std::to_string(code), name}) {
        buffer.AppendLine(line);
    }
    for (const char* unread : {"", "анкета", "", "-", "", ""}) {
        buffer.AppendLine(unread);
    }
    buffer.AppendLine(std::to_string(n));
    // One answer per pair of objects: four objects make 4 * 3 / 2 = 6 pairs, the length of the
    // sound answer strings in WriteSampleGroups.
    buffer.AppendLine(std::to_string(n * (n - 1) / 2));
    for (const std::string& object : objects) {
        buffer.AppendLine(object);
    }
    buffer.AppendLine(answers);
    return buffer.Text();
}

std::vector<std::string> Objects(int n) {
    std::vector<std::string> objects;
    for (int k = 1; k <= n; ++k) {
        objects.push_back("Объект " + std::to_string(k));
    }
    return objects;
}

std::string Answers(int n, char choice) {
    return std::string(static_cast<std::size_t>(n * (n - 1) / 2), choice);
}

std::string GroupDataText(int m, int n) {
    std::vector<ExpertRow> rows;
    for (int k = 1; k <= m; ++k) {
        // Odd experts answer '0' throughout and even ones '1', so neighbouring rows differ once
        // there are two objects. With n = 5 each row has ten answers.
        rows.push_back({.name = "Эксперт " + std::to_string(k),
                        .assessmentDate = std::to_string(k) + ".11.2012",
                        .answers = Answers(n, k % 2 == 0 ? '1' : '0')});
    }
    const std::vector<std::string> objects = Objects(n);
    LineBuffer buffer;
    WriteGroupDataText(buffer, rows, objects);
    return buffer.Text();
}

std::string Enciphered(std::string_view plain, std::string_view key) {
    const CipherKey builtIn;
    // An empty key selects the built-in one.
    return Pc1Encipher(key.empty() ? builtIn.bytes() : key, plain, plain.size());
}

void WriteSampleGroups(const std::filesystem::path& folder) {
    const std::vector<std::string> objects = Objects(4);
    const std::vector<std::string> answers = {"110100", "011001", "101011"};
    const auto writeGroup = [&](const std::string& name, const std::vector<std::string>& files,
                                std::string_view key, const std::string& lastAnswers) {
        const std::filesystem::path group = folder / name;
        std::filesystem::create_directory(group);
        for (std::size_t k = 0; k < files.size(); ++k) {
            // Only the last file takes lastAnswers, so a faulty string spoils a single expert:
            // "1101" has four answers where four objects need six.
            const std::string& given = k + 1 == files.size() ? lastAnswers : answers[k % answers.size()];
            const std::string text = AnswerFileText("Эксперт \x1b[31m" + std::to_string(k + 1), objects,
                                                    given, static_cast<int>(k));
            WriteFile(group / files[k], Enciphered(text, key));
        }
    };
    const std::vector<std::string> three = {"aPair.cry", "bPair.cry", "cPair.cry"};
    writeGroup("G", three, {}, answers[2]);
    // These names differ only in letter case, so a file system that ignores case would not keep
    // three files.
    writeGroup("Кофейня", {"жPair.cry", "ЖPAIR.CRY", "Жpair.cry"}, {}, answers[2]);
    writeGroup("Г\x1b]0;t\a\n1", three, {}, answers[2]);
    // Not valid UTF-8: the byte 0xCF needs a continuation byte after it, and 0xE0 is none.
    writeGroup("\xcf\xe0\xf0\xe0", three, {}, answers[2]);
    writeGroup("bad", three, {}, "1101");
    writeGroup("K", three, "abc", answers[2]);
    std::filesystem::create_directory(folder / "E");
    WriteFile(folder / "D.cry", Enciphered(GroupDataText(3, 5)));
    WriteFile(folder / "plain.txt", "05.11.2012\r\n17\r\n");

    // The judgements of a group as CSV, and one whose winner is no object of its pair.
    std::vector<ExpertRow> rows;
    for (std::size_t k = 0; k < answers.size(); ++k) {
        rows.push_back({.name = "Эксперт " + std::to_string(k + 1),
                        .assessmentDate = "05.11.2012",
                        .answers = answers[k]});
    }
    const Result<std::string> csv = JudgementCsvText(rows, objects);
    Require(csv.ok(), "the sample judgements make a CSV");
    WriteFile(folder / "j.csv", csv.value());
    WriteFile(folder / "bad.csv", "expert,code,date,first,second,winner\r\nA,1,05.11.2012,X,Y,Z\r\n");
}

// Binary mode keeps each CR LF as stored. A file that cannot be opened gives an empty string, just
// as an empty file does.
std::string ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace zevo::fuzz
