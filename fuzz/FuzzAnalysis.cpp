// Opens a group made of the fuzz input and runs the whole analysis, the text report and the JSON writer
// under a locale id from the input, twice: as the command line runs them, and at another moment as the
// window does (again and again over one state and report). The report must hold no mark of a
// non-finite number, no line break or control character inside a line and only UTF-8; the JSON must
// parse with finite numbers; and both runs must give the same report apart from the header's date and
// time.
//
// The input: a byte of flags (below), a header, then the files, each after a zero byte. The header is
// fields separated by '/', which no file name holds:
//   locale id / folder name / outlier factor / name of file 1 / name of file 2 / ...
// A missing or empty field takes a default. Up to 16 files: one more than a group may hold.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "FuzzSupport.h"
#include "analysis/AnalysisRun.h"
#include "analysis/GroupAnalysis.h"
#include "analysis/GroupSource.h"
#include "analysis/ReportFrame.h"
#include "analysis/ResultsJson.h"
#include "core/Defaults.h"
#include "core/LocaleServices.h"
#include "core/ReportLines.h"
#include "files/CipherKey.h"
#include "files/FileIO.h"
#include "files/LineBuffer.h"
#include "files/UnitPC1.h"
#include "statistics/EntropyBaseline.h"

namespace {

using namespace zevo;
using Clock = std::chrono::system_clock;

constexpr std::size_t MaxFiles = 16;

// Flags of the input's first byte.
constexpr unsigned RawFiles = 1;              // the files as they stand, not plain texts to encipher first
constexpr unsigned GroupDataFile = 2;         // the first file is a group data file "<folder name>.cry"
constexpr unsigned LastIsFolder = 4;          // the last name is made a folder, not a file
constexpr unsigned LocaleFromEnvironment = 8; // the locale id goes through LC_ALL as the programs read it
constexpr unsigned Statistics = 16;           // the run adds the significance tests

// Two moments of the header: 05.11.2012 10:20:30 and a day, an hour and a few seconds later.
const Clock::time_point FirstMoment{std::chrono::seconds(1352110830)};
const Clock::time_point SecondMoment{std::chrono::seconds(1352110830 + 90061)};

struct Case {
    unsigned flags = 0;
    std::string localeId;
    std::filesystem::path path; // what LoadGroup opens
    double outlierFactor = DefaultOutlierFactor;
};

double OutlierFactorOf(std::string_view field) {
    const std::string text(field);
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    const bool whole = !text.empty() && end == text.c_str() + text.size();
    return whole && value >= MinOutlierFactor && value <= MaxOutlierFactor ? value : DefaultOutlierFactor;
}

std::string LocaleIdOf(std::string_view field, unsigned flags) {
    std::string id(field);
    if ((flags & LocaleFromEnvironment) == 0) {
        return id;
    }
    ::setenv("LC_ALL", id.c_str(), 1);
    id = LocaleIdFromEnvironment();
    ::unsetenv("LC_ALL");
    return id;
}

// Writes the files of the input into the scratch folder and says what to open.
Case MakeCase(const uint8_t* data, std::size_t size) {
    Case made;
    made.flags = size == 0 ? 0u : data[0];
    const std::string_view input(reinterpret_cast<const char*>(data) + (size == 0 ? 0 : 1),
                                 size == 0 ? 0 : size - 1);
    std::vector<std::string_view> parts = fuzz::Split(input, fuzz::FileSeparator);
    const std::vector<std::string_view> fields = fuzz::Split(parts.front(), '/');
    parts.erase(parts.begin());
    if (parts.size() > MaxFiles) {
        parts.resize(MaxFiles);
    }

    const auto field = [&fields](std::size_t k) {
        return k < fields.size() ? fields[k] : std::string_view();
    };
    made.localeId = LocaleIdOf(field(0), made.flags);
    std::string folderName(field(1));
    if (folderName.empty() || folderName == "." || folderName == "..") {
        folderName = "G7";
    }
    made.outlierFactor = OutlierFactorOf(field(2));

    static const CipherKey key;
    const auto contentOf = [&made](std::string_view part) {
        return (made.flags & RawFiles) != 0 ? std::string(part) : Pc1Encipher(key.bytes(), part, part.size());
    };
    fuzz::EmptyScratchFolder();
    const std::filesystem::path& scratch = fuzz::ScratchFolder();
    std::filesystem::path folder = scratch / folderName;
    std::error_code error;
    if (!std::filesystem::create_directory(folder, error)) {
        // A folder name the file system refuses.
        folderName = "G7";
        folder = scratch / folderName;
        std::filesystem::create_directory(folder);
    }
    std::size_t first = 0;
    made.path = folder;
    if ((made.flags & GroupDataFile) != 0 && !parts.empty()) {
        made.path = scratch / (folderName + ".cry");
        if (!fuzz::WriteFileIfNameFits(made.path, contentOf(parts.front()))) {
            made.path = scratch / "G7.cry";
            fuzz::WriteFile(made.path, contentOf(parts.front()));
        }
        first = 1;
    }
    for (std::size_t k = first; k < parts.size(); ++k) {
        std::string name(field(3 + k));
        if (name.empty()) {
            name = "e" + std::to_string(k) + "Pair.cry";
        }
        if ((made.flags & LastIsFolder) != 0 && k + 1 == parts.size()) {
            if (name != "." && name != "..") {
                std::filesystem::create_directory(folder / name, error);
            }
            continue;
        }
        fuzz::WriteFileIfNameFits(folder / name, contentOf(parts[k]));
    }
    return made;
}

// One run as the command line's report makes it; `refusal` gets the message when the group is refused.
struct Run {
    ReportLines report;
    std::string json;
    std::string refusal;
    std::string dateTime;
    std::size_t experts = 0;
};

void CheckJsonTexts(const std::string& text, const AnalysedGroup& group);

// The command line opens and analyses the group through the one entry point, then writes the report from
// the results; the window runs the analysis (RunAnalysis) over its one state and report again and again.
enum class Caller { CommandLine, Window };

const CipherKey& Key() {
    static const CipherKey key;
    return key;
}

Result<AnalysisResults> AnalyseAsTheCommandLine(const Case& input, const AnalysisOptions& options,
                                                const LocaleServices& locale) {
    Result<GroupAnalysis> analysis = AnalyseGroupAt(input.path, options, Key(), locale);
    if (!analysis) {
        return analysis.error();
    }
    return std::move(analysis->results);
}

// A refused run leaves the window's report as it was; the refusal names the path as the entry point's do.
Result<AnalysisResults> AnalyseAsTheWindow(const Case& input, const AnalysisOptions& options,
                                           const LocaleServices& locale, ReportLines& report) {
    LineBuffer buffer;
    LoadedGroup group;
    if (Status loaded = LoadGroup(input.path, Key(), locale, buffer, group); !loaded) {
        return loaded.error();
    }
    const AnalysisInput analysed{group.rows, group.groupCode, options.outlierFactor, options.statistics,
                                 options.baselineCache};
    for (int k = 0; k < 40; ++k) {
        report.Append("an earlier report's line " + std::to_string(k));
    }
    const ReportLines earlier = report;
    if (Status ran = RunAnalysis(group.state, analysed, locale, report); !ran) {
        fuzz::Require(report == earlier, "a refused group leaves the report as it was");
        report.Clear();
        return Error{DisplayPath(input.path) + ": " + ran.error().message};
    }
    const ReportLines once = report;
    fuzz::Require(RunAnalysis(group.state, analysed, locale, report).ok() && report == once,
                  "a run again over the same state gives the same report");
    Result<AnalysisResults> results = ComputeAnalysis(group.state, analysed, locale);
    fuzz::Require(results.ok(), "a state that ran once runs again");
    return results;
}

Run RunOnce(const Case& input, Clock::time_point moment, Caller caller) {
    Run run;
    const std::unique_ptr<LocaleServices> locale = CreateLocaleServices(input.localeId, moment);
    fuzz::Require(locale != nullptr, "every locale id gives locale services");
    run.dateTime = locale->CurrentDateTime();
    // The chance baselines depend on m and n only; simulating them once per size keeps the target fast,
    // as the window keeps them.
    static EntropyBaselineCache baselines;
    const AnalysisOptions options{input.outlierFactor, (input.flags & Statistics) != 0, &baselines};
    Result<AnalysisResults> results = caller == Caller::CommandLine
                                          ? AnalyseAsTheCommandLine(input, options, *locale)
                                          : AnalyseAsTheWindow(input, options, *locale, run.report);
    if (!results) {
        run.refusal = results.error().message;
        return run;
    }
    if (caller == Caller::CommandLine) {
        WriteReport(results.value(), *locale, run.report);
    }
    run.json = ResultsToJson(results.value());
    run.experts = results->group.experts.size();
    CheckJsonTexts(run.json, results->group);

    // The texts the input put into the report: a non-finite mark in them proves nothing of the numbers.
    bool inputHasMark = fuzz::HasNonFiniteMark(results->group.code);
    for (const ExpertRow& row : results->group.experts) {
        inputHasMark = inputHasMark || fuzz::HasNonFiniteMark(row.name) ||
                       fuzz::HasNonFiniteMark(row.assessmentDate) || fuzz::HasNonFiniteMark(row.answers);
    }
    for (const std::string& name : results->group.objectNames) {
        inputHasMark = inputHasMark || fuzz::HasNonFiniteMark(name);
    }
    if (!inputHasMark) {
        for (std::size_t k = 0; k < run.report.size(); ++k) {
            std::string line = run.report[k];
            if (k == 0) {
                // Some locales write the time with letters ("AM", "nachm.").
                if (const std::size_t at = line.rfind(run.dateTime); at != std::string::npos) {
                    line.erase(at, run.dateTime.size());
                }
            }
            fuzz::Require(!fuzz::HasNonFiniteMark(line), "no number of the report prints as nan or inf");
        }
    }
    return run;
}

// The texts of the JSON are those of the group wherever they are UTF-8 (elsewhere the writer replaces
// what is not).
void CheckJsonTexts(const std::string& text, const AnalysedGroup& group) {
    const nlohmann::json json = nlohmann::json::parse(text, nullptr, false);
    fuzz::Require(!json.is_discarded(), "the JSON parses");
    if (fuzz::IsValidUtf8(group.code)) {
        fuzz::Require(json["group"] == group.code, "the JSON names the group");
    }
    const nlohmann::json& experts = json["experts"];
    fuzz::Require(experts.size() == group.experts.size(), "the JSON has every expert");
    for (std::size_t k = 0; k < group.experts.size(); ++k) {
        const ExpertRow& row = group.experts[k];
        if (fuzz::IsValidUtf8(row.name)) {
            fuzz::Require(experts[k]["name"] == row.name, "the JSON has every expert's name");
        }
        fuzz::Require(experts[k]["code"] == row.code, "the JSON has every expert's code");
    }
}

void CheckLines(const ReportLines& report) {
    fuzz::Require(report.size() > 0, "a report has lines");
    for (const std::string& line : report.Lines()) {
        fuzz::Require(!fuzz::HasControlCharacter(line), "no line break or control character inside a line");
        fuzz::Require(fuzz::IsValidUtf8(line), "the report's lines are UTF-8");
    }
    // What standard output and a saved file get: exactly one line end per line.
    const std::string joined = JoinReportLines(report.Lines());
    fuzz::Require(static_cast<std::size_t>(std::count(joined.begin(), joined.end(), '\n')) == report.size(),
                  "standard output gets one LF per line");
    const std::string saved = EncodeReportFile(report.Lines());
    std::size_t crlf = 0;
    for (std::size_t k = 0; k < saved.size(); ++k) {
        const auto byte = static_cast<unsigned char>(saved[k]);
        if (byte == '\r') {
            fuzz::Require(k + 1 < saved.size() && saved[k + 1] == '\n', "a saved CR is followed by LF");
            ++crlf;
            ++k;
        } else {
            fuzz::Require(byte >= 0x20 && byte != 0x7f, "a saved line holds no control character");
        }
    }
    fuzz::Require(crlf == report.size() && saved.ends_with("\r\n"),
                  "a saved file ends every line with CR LF");
}

void CheckJson(const std::string& text, std::size_t experts) {
    const nlohmann::json json = nlohmann::json::parse(text, nullptr, false);
    fuzz::Require(!json.is_discarded(), "the JSON parses");
    fuzz::Require(json.is_object() && json.value("format", "") == ResultsJsonFormat,
                  "the JSON names its format");
    fuzz::Require(json["experts"].size() == experts, "the JSON has every expert");
    // A NaN or infinity is written as null. The measures' only nulls are the diagonal of the shares; the
    // significance tests write null for what is not defined for the group.
    const nlohmann::json& shares = json["shares"];
    std::size_t diagonal = 0;
    for (std::size_t i = 0; i < shares.size(); ++i) {
        fuzz::Require(shares[i].size() == shares.size() && shares[i][i].is_null(), "the shares are square");
        ++diagonal;
    }
    std::size_t nulls = 0;
    std::vector<std::pair<const nlohmann::json*, bool>> open{{&json, false}};
    while (!open.empty()) {
        const auto [value, inStatistics] = open.back();
        open.pop_back();
        if (value->is_null()) {
            nulls += inStatistics ? 0 : 1;
        } else if (value->is_number_float()) {
            fuzz::Require(std::isfinite(value->get<double>()), "the JSON's numbers are finite");
        } else if (value->is_object()) {
            for (const auto& [name, member] : value->items()) {
                open.emplace_back(&member, inStatistics || (value == &json && name == "statistics"));
            }
        } else if (value->is_array()) {
            for (const nlohmann::json& member : *value) {
                open.emplace_back(&member, inStatistics);
            }
        }
    }
    fuzz::Require(nulls == diagonal, "no number of the JSON is null");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const Case input = MakeCase(data, size);

    const Run first = RunOnce(input, FirstMoment, Caller::CommandLine);
    const Run second = RunOnce(input, SecondMoment, Caller::Window);
    if (std::getenv("ZEVO_FUZZ_SHOW") != nullptr) {
        // For a reproducer run by hand: what the first run gave.
        std::fprintf(stderr, "locale \"%s\", refusal: %s\n%s%s", input.localeId.c_str(),
                     first.refusal.c_str(), JoinReportLines(first.report.Lines()).c_str(),
                     first.json.c_str());
    }
    fuzz::Require(first.refusal == second.refusal, "a group refused once is refused alike again");
    if (!first.refusal.empty()) {
        fuzz::Require(!fuzz::HasControlCharacter(first.refusal), "a refusal holds no control character");
        fuzz::Require(first.report.size() == 0 && first.json.empty(), "a refused group has no report");
        return 0;
    }
    CheckLines(first.report);
    CheckJson(first.json, first.experts);
    fuzz::Require(first.json == second.json, "the JSON of the same group is the same");

    fuzz::Require(first.report.size() == second.report.size(), "both runs have as many lines");
    std::string header = first.report[0];
    const std::size_t at = header.rfind(first.dateTime);
    fuzz::Require(at != std::string::npos, "the header shows the date and time");
    header.replace(at, first.dateTime.size(), second.dateTime);
    fuzz::Require(header == second.report[0], "the headers differ in the date and time only");
    for (std::size_t k = 1; k < first.report.size(); ++k) {
        fuzz::Require(first.report[k] == second.report[k], "both runs give the same report below the header");
    }
    return 0;
}
