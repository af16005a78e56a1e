// Writes the seed corpora of the fuzz targets, made with our own writers: a folder per target below the
// folder given on the command line.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "FuzzGroups.h"
#include "FuzzSupport.h"
#include "charts/RenderJob.h"
#include "files/CipherKey.h"

namespace {

using namespace zevo;
using fuzz::AnswerFileText;
using fuzz::Answers;
using fuzz::Enciphered;
using fuzz::GroupDataText;
using fuzz::Objects;

// The mode is added as a counted string of one character, because as a C string literal a zero
// byte would end the text before it began.
std::string PlainInput(const std::string& text) {
    return std::string(1, fuzz::PlainTextMode) + text;
}
// The content after the mode byte is written as it stands, so a caller wanting a readable file
// passes it enciphered.
std::string RawInput(const std::string& file) {
    return std::string(1, fuzz::RawFileMode) + file;
}

// An input of the analysis target: the flags, the header's fields, then each file after a zero byte.
std::string AnalysisInput(char flags, const std::string& fields, const std::vector<std::string>& files) {
    // Flags 2, fields "ru_RU/D7" and one file become the byte 2, "ru_RU/D7", a zero byte and the
    // file. No zero follows the last file, since a reader that splits at zeros would see one more,
    // empty file.
    std::string input = std::string(1, flags) + fields;
    for (const std::string& file : files) {
        input += '\0';
        input += file;
    }
    return input;
}

// The plain texts of a group of m experts over n objects; expert k prefers the first object of a pair
// when bit k of the pair's number is set, so that the experts disagree.
std::vector<std::string> GroupTexts(int m, int n) {
    std::vector<std::string> texts;
    for (int k = 0; k < m; ++k) {
        std::string answers;
        // One answer for each unordered pair: 4 objects have 4 * 3 / 2 = 6 pairs, and an answer
        // string of another length would not fit the group.
        for (int pair = 0; pair < n * (n - 1) / 2; ++pair) {
            // With 4 objects, k = 0 gives "010101", k = 1 gives "001100" and k = 2 gives "000011".
            // The remainder keeps the shift within 0 to 7, so the expert with k = 8 answers like
            // the one with k = 0.
            answers += ((pair >> (k % 8)) & 1) != 0 ? '1' : '0';
        }
        texts.push_back(AnswerFileText("Эксперт " + std::to_string(k + 1), Objects(n), answers, k));
    }
    return texts;
}

// An input of the command-line target: the flags, the locale id, '/', the key setting, then every
// argument after a zero byte.
std::string CliInput(char flags, const std::string& setting, const std::vector<std::string>& args) {
    // The command line shares the layout of the analysis input: the setting takes the place of the
    // fields, and each argument that of a file.
    return AnalysisInput(flags, setting, args);
}

// Files are named by position, so a second run overwrites them, but after a list has been
// shortened the surplus files of an earlier run stay in the folder.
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

    // The answer strings match the pair counts: 3 answers for 3 objects and 6 for 4. For 15
    // objects, Answers makes the whole string.
    const std::string three = AnswerFileText("Иванов И.И.", Objects(3), "101");
    const std::string four = AnswerFileText("Петров", Objects(4), "110100");
    const std::string fifteen = AnswerFileText("Сидоров", Objects(15), Answers(15, '1'));
    // The same answer file with its lines ended by LF alone, a form our own writer does not make.
    std::string lfOnly;
    for (const char ch : three) {
        if (ch != '\r') {
            lfOnly += ch;
        }
    }
    // Built by count for the same reason as the mode byte: a "\0" literal would give an empty
    // string and run the files together.
    const std::string separator(1, fuzz::FileSeparator);
    // The fourth seed holds three files in one plain text. The raw ones are enciphered here
    // because raw mode skips that step, and the last has a line break after its letters.
    WriteSeeds(out / "zevo_fuzz_answer_file",
               {PlainInput(three), PlainInput(fifteen), PlainInput(lfOnly),
                PlainInput(three + separator + four + separator + three), RawInput(Enciphered(four)),
                RawInput(Enciphered(three) + "\r\n")});

    // Besides whole groups from 0 by 0 to 15 by 15, one text is cut after 40 bytes, and one is an
    // answer file, the wrong kind for this reader.
    WriteSeeds(out / "zevo_fuzz_group_data_file",
               {PlainInput(GroupDataText(2, 3)), PlainInput(GroupDataText(0, 0)),
                PlainInput(GroupDataText(15, 15)), PlainInput(GroupDataText(3, 5).substr(0, 40)),
                RawInput(Enciphered(GroupDataText(4, 4))), PlainInput(three)});

    // The target takes the key length as the first byte modulo 17, so writing the key's size there
    // gives the whole key back for any key of up to 16 bytes.
    const std::string key(CipherKey().bytes());
    // The second seed has an empty key. The third has a key of three bytes, one of them above
    // 0x7F, and a text with line breaks, digits and capitals, which the cipher reads as 'a'.
    WriteSeeds(
        out / "zevo_fuzz_pc1_decipher",
        {std::string(1, static_cast<char>(key.size())) + key + Enciphered(three),
         std::string(1, '\0') + "abcdefghijklmnop", std::string(1, '\3') + "k\xc0y" + "pp\r\nAZ09aa q",
         std::string(1, static_cast<char>(key.size())) + key + Enciphered(GroupDataText(2, 3)) + "\r\n"});

    const std::vector<std::string> small = GroupTexts(3, 4);
    const std::vector<std::string> large = GroupTexts(15, 15);
    std::vector<std::string> sixteen = GroupTexts(16, 3);
    // Four identical files in which the same choice is made for every pair, under a name that
    // carries a terminal escape sequence.
    std::vector<std::string> unanimous(4, AnswerFileText("Все \x1b[2J", Objects(5), Answers(5, '1')));
    // Starts as a copy of the small group; then its second expert gets 3 answers where 4 objects
    // need 6, so a single bad file sits among good ones.
    std::vector<std::string> wrongLength = small;
    wrongLength[1] = AnswerFileText("Короткий", Objects(4), "101");
    // Used only by the seed with flags 1; the other seeds pass plain texts.
    std::vector<std::string> enciphered;
    for (const std::string& text : small) {
        enciphered.push_back(Enciphered(text));
    }
    // The fields are joined by '/'. Some seeds append file names: one set differs in case only,
    // and another gives four names for three files. Other fields hold line breaks, an escape
    // sequence or bytes that are not UTF-8.
    WriteSeeds(out / "zevo_fuzz_analysis",
               {AnalysisInput(0, "ru_RU/G7/1.96", small), AnalysisInput(0, "en_US/Energy15/3", large),
                AnalysisInput(0, "de_DE/G\nX/1,5/aPair.cry/APAIR.CRY/Apair.cry", small),
                AnalysisInput(0, "serbocroatian/\xcf\xe0\xf0\xe0/1", unanimous),
                AnalysisInput(0, "abcdefghijkl/\x1b]0;title\a/2.5", wrongLength),
                AnalysisInput(8, "123456789012.UTF-8/G7/1.96", small),
                AnalysisInput(0, "ar_EG/G7/1.96", small), AnalysisInput(0, "fa_IR/16", sixteen),
                AnalysisInput(1, "my_MM/Raw", enciphered),
                AnalysisInput(2, "ru_RU/D7", {GroupDataText(4, 6)}),
                AnalysisInput(2, "/Empty", {GroupDataText(0, 0)}),
                AnalysisInput(4, "en_US/G7/1.96/aPair.cry/bPair.cry/cPair.cry/zPair.cry", small),
                AnalysisInput(16, "ru_RU/G7/1.96", small), AnalysisInput(16, "en_US/Energy15/2", large),
                AnalysisInput(16 | 2, "ru_RU/D7", {GroupDataText(2, 3)}),
                // A locale id of Windows-1251 bytes and line breaks, which once crashed the locale library.
                AnalysisInput(0, "\xdd\xea\xf1\xef\xe5\xf0\xf2 2\r\n\r\n\xe0Q\xed\xea/G7", small)});

    // The output kind keeps its default here, and the job holds a single scene because the target
    // requires exactly one of a PNG job.
    RenderJob png;
    png.scenes.push_back(ChartScene{.width = 640, .height = 480, .title = "Ранжирование", .items = {}});
    // Five different kinds of item, so that the seed passes through the encoding of each and the
    // fuzzer can mutate them all.
    png.scenes[0].items = {SceneText{.x = 10, .y = 20, .text = "Ранжирование", .bold = true},
                           SceneRect{.x = 1, .y = 2, .width = 30, .height = 40, .role = "bar"},
                           SceneLine{.x1 = 0, .y1 = 1, .x2 = 5, .y2 = 6, .dashed = true},
                           ScenePolyline{.points = {{1, 2}, {3, 4}}},
                           SceneMarker{.x = 3, .y = 4, .shape = MarkerShape::Diamond}};
    // Copied before the change of output, so `png` stays a separate job. A PDF may hold several
    // scenes, and a second one is added below.
    RenderJob pdf = png;
    pdf.output = RenderJob::Output::Pdf;
    pdf.landscape = true;
    pdf.documentTitle = "G7";
    pdf.header = "Группа G7";
    // An ordinary line, an empty one and a lone form feed, a control character in the report text.
    pdf.reportLines = {"Строка 1", "", "\x0c"};
    pdf.scenes.push_back(png.scenes[0]);
    // The last two seeds are not jobs. The target gives the same bytes to its check of finished
    // drawings, and these begin like a PNG and a PDF; the PNG one stops after its signature.
    WriteSeeds(out / "zevo_fuzz_render_job",
               {EncodeRenderJob(png), EncodeRenderJob(pdf), std::string("\x89PNG\r\n\x1a\n"),
                "%PDF-1.4\nxref\n0 1\ntrailer\n<<>>\nstartxref\n9\n%%EOF\n"});

    const std::string header = "expert,code,date,first,second,winner\n";
    // The first byte picks the model: 0 the default, 1 Bradley-Terry, 2 Davidson, 3
    // Thurstone-Mosteller. Between them the rows write a tie as "=", "tie" and "ничья", give one
    // pair in both orders, and start once with a byte-order mark. In the last table A and B are
    // never compared with C and D, so nothing links the two pairs.
    WriteSeeds(
        out / "zevo_fuzz_scale",
        {std::string(1, '\0') + header + "a,,,X,Y,X\na,,,X,Z,=\na,,,Y,Z,Z\nb,,,X,Y,=\nb,,,Y,Z,Y\nc,,,X,Z,Z\n",
         std::string(1, '\1') + header + "a,,,A,B,A\nb,,,A,C,A\nc,,,B,C,B\n",
         std::string(1, '\2') + header + "a,,,A,B,A\nb,,,A,B,tie\nc,,,B,A,B\n",
         std::string(1, '\3') + "\xEF\xBB\xBF" + header + "a,1,1.1.2020,A,B,B\nb,2,,B,C,ничья\nb,2,,C,A,C\n",
         std::string(1, '\0') + header + "a,,,A,B,A\nb,,,C,D,D\n"});

    // The names must match what WriteSampleGroups creates, byte for byte, or a command ends at a
    // missing file. "K" is enciphered with "abc", hence that setting; the 17 letters of the next
    // one exceed the 16 bytes a key may have. Several seeds write onto their own input, such as
    // "plain.txt" and "D.cry", or name the existing folder "G" as output.
    WriteSeeds(
        out / "zevo_fuzz_cli",
        {CliInput(0, "ru_RU", {"report", "G"}),
         CliInput(0, "en_US", {"report", "G", "--output", "r.rtf"}),
         CliInput(0, "ru_RU", {"report", "Кофейня", "--format", "json", "--output=r.json"}),
         CliInput(0, "de_DE", {"report", "G", "bad", "D.cry", "--output-dir", "out", "--jobs", "2"}),
         CliInput(2, "ru_RU", {"report", "G", "E", "--output-dir", "out/deep", "--format", "json"}),
         CliInput(0, "serbocroatian", {"report", "Г\x1b]0;t\a\n1", "--outlier", "1,5", "--output", "x"}),
         CliInput(0, "", {"report", "\xcf\xe0\xf0\xe0/aPair.cry", "--outlier", "4"}),
         CliInput(1, "ru_RU/abc", {"report", "K", "--output", "k.rtf"}),
         CliInput(1, "ru_RU/abcdefghijklmnopq", {"report", "K"}),
         CliInput(0, "ru_RU", {"decipher", "D.cry", "--output", "plain.cry"}),
         CliInput(0, "ru_RU", {"encipher", "plain.txt", "--output", "plain.txt"}),
         CliInput(0, "ru_RU", {"pack", "G", "--output", "G.cry"}),
         CliInput(0, "ru_RU", {"scale", "G", "--format", "json"}),
         CliInput(0, "en_US", {"scale", "D.cry", "--model", "tm", "--format", "csv", "--output", "s.csv"}),
         CliInput(0, "ru_RU", {"pack", "bad", "--output", "bad.cry"}),
         CliInput(0, "ru_RU", {"report", "--", "-G", "--output", "x"}),
         CliInput(0, "ru_RU", {"report", "G", "--output", "G"}),
         CliInput(0, "", {"--help"}),
         CliInput(0, "", {"--version"}),
         CliInput(0, "", {"report", "--jobs", "3", "G"}),
         CliInput(0, "ru_RU", {"report", "G", "--statistics"}),
         CliInput(0, "en_US", {"report", "G", "--statistics", "--format", "json", "--output", "s.json"}),
         CliInput(0, "ru_RU", {"report", "G", "D.cry", "--statistics", "--output-dir", "out"}),
         CliInput(0, "ru_RU", {"report", "--statistics=1", "G"}),
         CliInput(0, "", {"--paths"}),
         CliInput(0, "ru_RU", {"import", "j.csv", "--output-dir", "New"}),
         CliInput(0, "ru_RU", {"import", "bad.csv", "--output-dir", "New"}),
         CliInput(0, "ru_RU", {"import", "j.csv", "--output-dir", "G"}),
         CliInput(0, "ru_RU", {"export", "G", "--output", "g.csv"}),
         CliInput(0, "ru_RU", {"export", "D.cry", "--output", "D.cry"})});

    // The server's router: flags (1 bearer, 2 Host, 4 cookie, 8 JSON, 16 CSV), then method, path,
    // query, headers and body.
    const auto request = [](char flags, const std::vector<std::string>& parts) {
        std::string seed(1, flags);
        for (std::size_t k = 0; k < parts.size(); ++k) {
            // The zero goes between parts only, so the method directly follows the flags: flags 3
            // with "GET" and "/api/groups" give the byte 3, "GET", a zero and the path. Parts left
            // off the end are read by the target as empty.
            seed += (k ? std::string(1, '\0') : std::string()) + parts[k];
        }
        return seed;
    };
    const std::string csv = "expert,first,second,winner\nA,x,y,x\nB,x,y,y\n";
    // Flags add up: 11 is bearer, Host and JSON, and 19 is bearer, Host and CSV. Fields count by
    // position, so empty strings hold the places of query and headers before a body. The target
    // replaces "{E}" with a live invitation token, which no fixed seed could contain. The token in
    // the query of "/" has to equal the target's own constant.
    WriteSeeds(out / "zevo_fuzz_router",
               {request(3, {"GET", "/api/groups"}),
                request(3, {"GET", "/api/groups/G/results", "outlier=1,5"}),
                request(3, {"GET", "/api/groups/G/report"}),
                request(3, {"GET", "/api/data/D/report.rtf"}),
                request(3, {"GET", "/api/groups/Кофейня/charts/shares.svg", "outlier=3"}),
                request(3, {"GET", "/api/groups/G/export.csv"}),
                request(3, {"GET", "/api/groups/G/report.xlsx"}),
                request(11, {"POST", "/api/groups", "", "origin: http://127.0.0.1:8421",
                             R"({"code": "N", "objects": ["a", "b", "c"]})"}),
                request(19, {"POST", "/api/groups/New/import", "", "", csv}),
                request(11, {"POST", "/api/groups/G/invitations", "", "", R"({"expert": "Б", "code": 3})"}),
                request(3, {"GET", "/api/groups/G/invitations"}),
                request(3, {"DELETE", "/api/groups/G/invitations/{E}"}),
                request(3, {"POST", "/api/groups/G/invitations/{E}/reopen"}),
                request(2, {"GET", "/api/q/{E}"}),
                request(10, {"PUT", "/api/q/{E}/answers/3", "", "", R"({"choice": "left"})"}),
                request(2, {"POST", "/api/q/{E}/finish"}),
                request(2, {"GET", "/q/{E}/"}),
                request(2, {"GET", "/", "token=0123456789abcdef0123456789abcdef"}),
                request(6, {"GET", "/app.js", "", "cookie: a=b; zevo_token=x"}),
                request(1, {"GET", "/api/groups/../results", "", "host: evil:8421"}),
                request(11, {"POST", "/api/groups", "", "origin: null", "{"})});
    return 0;
}
