// What the server gives for a group is what the command line writes for it, byte for byte: the JSON
// results, the report on standard output and as saved, every chart and the CSV export.
#include <gtest/gtest.h>
#include <sstream>

#include "cli/Cli.h"
#include "files/FileIO.h"
#include "fixtures/GroupFixtures.h"
#include "web/Router.h"

namespace zevo {
namespace {

namespace fs = std::filesystem;
using fixtures::ReadBytes;

const auto When = std::chrono::system_clock::time_point(std::chrono::seconds(1797900000));

struct Source {
    const char* code;
    bool dataFile;
    const char* query;                  // the API's options
    std::vector<std::string> arguments; // the same as the command line's
};

void PrintTo(const Source& source, std::ostream* os) {
    *os << source.code << (source.dataFile ? " (data)" : "") << " " << source.query;
}

class ServeOutputs : public testing::TestWithParam<Source> {
protected:
    ServeOutputs() {
        ServerSettings settings;
        settings.folders.base = fixtures::SourceDir() / "examples";
        settings.localeId = "ru_RU";
        settings.fixedTime = When;
        settings.analystToken = "0123456789abcdef0123456789abcdef";
        settings.host = "127.0.0.1";
        settings.port = 8421;
        router_ = std::make_unique<Router>(settings);
    }

    fs::path Path() const {
        const Source& source = GetParam();
        return source.dataFile
                   ? fixtures::SourceDir() / "examples/Data" / PathFromUtf8(std::string(source.code) + ".cry")
                   : fixtures::SourceDir() / "examples/Groups" / PathFromUtf8(source.code);
    }

    std::string Served(const std::string& what) {
        const Source& source = GetParam();
        HttpRequest request;
        request.method = "GET";
        request.path =
            std::string(source.dataFile ? "/api/data/" : "/api/groups/") + source.code + "/" + what;
        const std::string query = source.query;
        for (std::size_t start = 0; start < query.size();) {
            const std::size_t amp = std::min(query.find('&', start), query.size());
            const std::string item = query.substr(start, amp - start);
            request.query.emplace(item.substr(0, item.find('=')), item.substr(item.find('=') + 1));
            start = amp + 1;
        }
        request.headers.emplace("host", "127.0.0.1:8421");
        request.headers.emplace("authorization", "Bearer 0123456789abcdef0123456789abcdef");
        const HttpResponse response = router_->Handle(request);
        EXPECT_EQ(response.status, 200) << what << ": " << response.body;
        return response.body;
    }

    // What zevo-pair prints for `arguments` (with the source's options), or writes to `output`.
    std::string Command(std::vector<std::string> arguments, const std::string& output = {}) {
        const Source& source = GetParam();
        arguments.insert(arguments.begin() + 1, PathUtf8(Path()));
        arguments.insert(arguments.end(), source.arguments.begin(), source.arguments.end());
        if (!output.empty()) {
            arguments.insert(arguments.end(), {"--output", PathUtf8(dir_ / output)});
        }
        std::ostringstream out;
        std::ostringstream err;
        EXPECT_EQ(RunZevoPair(arguments, CliEnvironment{std::nullopt, "ru_RU", When}, out, err), 0)
            << err.str();
        return output.empty() ? out.str() : ReadBytes(dir_ / output);
    }

    fixtures::TempDir dir_;
    std::unique_ptr<Router> router_;
};

TEST_P(ServeOutputs, AreTheCommandLinesBytes) {
    EXPECT_EQ(Served("results"), Command({"report", "--format", "json"}));
    EXPECT_EQ(Served("report"), Command({"report"}));
    EXPECT_EQ(Served("report.rtf"), Command({"report"}, "report.rtf"));
    for (const char* kind : {"ranking", "importance", "scale", "shares", "experts", "agreement"}) {
        EXPECT_EQ(Served(std::string("charts/") + kind + ".svg"),
                  Command({"chart", "--kind", kind}, "chart.svg"))
            << kind;
    }
}

TEST_P(ServeOutputs, TheCsvIsTheExportsBytes) {
    if (std::string(GetParam().query).empty()) {
        EXPECT_EQ(Served("export.csv"), Command({"export"}, "export.csv"));
    }
}

INSTANTIATE_TEST_SUITE_P(Web, ServeOutputs,
                         testing::Values(Source{"Energy15", false, "", {}}, Source{"Кофейня", false, "", {}},
                                         Source{"Laptops", false, "", {}}, Source{"Energy15", true, "", {}},
                                         Source{"Кофейня", true, "", {}}, Source{"Laptops", true, "", {}},
                                         Source{"Energy15",
                                                false,
                                                "outlier=1,5&statistics=1",
                                                {"--outlier", "1,5", "--statistics"}},
                                         Source{"Кофейня", true, "outlier=3", {"--outlier", "3"}},
                                         Source{"Laptops", false, "statistics=1", {"--statistics"}}));

} // namespace
} // namespace zevo

namespace zevo {
namespace {

// A CSV posted to the server makes the group that `zevo-pair import` makes of the same file.
TEST(ServeImport, MakesTheFilesThatTheImportCommandMakes) {
    fixtures::TempDir root;
    fs::create_directories(root / "Groups");
    fs::create_directories(root / "Data");
    fs::create_directories(root / "Results");
    ServerSettings settings;
    settings.folders.base = root.path();
    settings.localeId = "ru_RU";
    settings.fixedTime = When;
    settings.analystToken = "0123456789abcdef0123456789abcdef";
    settings.host = "127.0.0.1";
    settings.port = 8421;
    Router router(settings);

    const std::string csv = "эксперт;код;дата;первый;второй;победитель\r\n"
                            "Иванов;3;01.02.2025;Чай;Кофе;Чай\r\nИванов;3;01.02.2025;Чай;Какао;Какао\r\n"
                            "Иванов;3;01.02.2025;Кофе;Какао;Кофе\r\nПетров;4;02.02.2025;Чай;Кофе;Кофе\r\n"
                            "Петров;4;02.02.2025;Чай;Какао;Чай\r\nПетров;4;02.02.2025;Кофе;Какао;Кофе\r\n";
    HttpRequest request;
    request.method = "POST";
    request.path = "/api/groups/Напитки/import";
    request.headers = {{"host", "127.0.0.1:8421"},
                       {"authorization", "Bearer 0123456789abcdef0123456789abcdef"},
                       {"content-type", "text/csv; charset=utf-8"}};
    request.body = csv;
    const HttpResponse response = router.Handle(request);
    ASSERT_EQ(response.status, 201) << response.body;

    fixtures::WriteBytes(root / "judgements.csv", csv);
    std::ostringstream out;
    std::ostringstream err;
    ASSERT_EQ(
        RunZevoPair({"import", PathUtf8(root / "judgements.csv"), "--output-dir", PathUtf8(root / "cli")},
                    CliEnvironment{std::nullopt, "ru_RU", When}, out, err),
        0)
        << err.str();
    const fs::path served = root / "Groups" / PathFromUtf8("Напитки");
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(root / "cli")) {
        names.push_back(PathUtf8(entry.path().filename()));
        EXPECT_EQ(ReadBytes(served / entry.path().filename()), ReadBytes(entry.path())) << names.back();
    }
    EXPECT_EQ(names.size(), 2u);
    EXPECT_EQ(std::distance(fs::directory_iterator(served), fs::directory_iterator()), 2);
    // The body kept for the import is gone.
    for (const auto& entry : fs::directory_iterator(root / "Groups")) {
        EXPECT_TRUE(entry.is_directory()) << PathUtf8(entry.path());
    }
}

} // namespace
} // namespace zevo
