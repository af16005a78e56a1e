// Writes the seed corpora of the fuzz targets, made with our own writers: a folder per target below the
// folder given on the command line.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "core/ExpertRow.h"
#include "files/CipherKey.h"
#include "files/GroupDataFile.h"
#include "files/LineBuffer.h"
#include "files/UnitPC1.h"

namespace {

using namespace zevo;

// The plain text of an answer file (Windows-1251 lines, each followed by CR LF).
std::string AnswerFileText(const std::string& name, const std::vector<std::string>& objects,
                           const std::string& answers) {
    const auto n = static_cast<int>(objects.size());
    LineBuffer buffer;
    for (const std::string& line : {std::string("05.11.2012"), std::string("17"), name}) {
        buffer.AppendLine(line);
    }
    for (const char* unread : {"", "анкета", "", "-", "", ""}) {
        buffer.AppendLine(unread);
    }
    buffer.AppendLine(std::to_string(n));
    buffer.AppendLine(std::to_string(n * (n - 1) / 2));
    for (const std::string& object : objects) {
        buffer.AppendLine(object);
    }
    buffer.AppendLine(answers);
    return buffer.Text();
}

std::string Enciphered(const std::string& plain) {
    return Pc1Encipher(CipherKey().bytes(), plain, plain.size());
}

std::string PlainInput(const std::string& text) {
    return std::string(1, fuzz::PlainTextMode) + text;
}
std::string RawInput(const std::string& file) {
    return std::string(1, fuzz::RawFileMode) + file;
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
        rows.push_back({.name = "Эксперт " + std::to_string(k),
                        .assessmentDate = std::to_string(k) + ".11.2012",
                        .answers = Answers(n, k % 2 == 0 ? '1' : '0')});
    }
    const std::vector<std::string> objects = Objects(n);
    LineBuffer buffer;
    WriteGroupDataText(buffer, rows, objects);
    return buffer.Text();
}

void WriteSeeds(const std::filesystem::path& folder, const std::vector<std::string>& seeds) {
    std::filesystem::create_directories(folder);
    for (std::size_t k = 0; k < seeds.size(); ++k) {
        fuzz::WriteFile(folder / ("seed-" + std::to_string(k)), seeds[k]);
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s SEED_FOLDER\n", argv[0]);
        return 2;
    }
    const std::filesystem::path out = argv[1];

    const std::string three = AnswerFileText("Иванов И.И.", Objects(3), "101");
    const std::string four = AnswerFileText("Петров", Objects(4), "110100");
    const std::string fifteen = AnswerFileText("Сидоров", Objects(15), Answers(15, '1'));
    std::string lfOnly;
    for (const char ch : three) {
        if (ch != '\r') {
            lfOnly += ch;
        }
    }
    const std::string separator(1, fuzz::FileSeparator);
    WriteSeeds(out / "zevo_fuzz_answer_file",
               {PlainInput(three), PlainInput(fifteen), PlainInput(lfOnly),
                PlainInput(three + separator + four + separator + three), RawInput(Enciphered(four)),
                RawInput(Enciphered(three) + "\r\n")});

    WriteSeeds(out / "zevo_fuzz_group_data_file",
               {PlainInput(GroupDataText(2, 3)), PlainInput(GroupDataText(0, 0)),
                PlainInput(GroupDataText(15, 15)), PlainInput(GroupDataText(3, 5).substr(0, 40)),
                RawInput(Enciphered(GroupDataText(4, 4))), PlainInput(three)});

    const std::string key(CipherKey().bytes());
    WriteSeeds(
        out / "zevo_fuzz_pc1_decipher",
        {std::string(1, static_cast<char>(key.size())) + key + Enciphered(three),
         std::string(1, '\0') + "abcdefghijklmnop", std::string(1, '\3') + "k\xc0y" + "pp\r\nAZ09aa q",
         std::string(1, static_cast<char>(key.size())) + key + Enciphered(GroupDataText(2, 3)) + "\r\n"});
    return 0;
}
