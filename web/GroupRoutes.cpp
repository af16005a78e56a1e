// The analyst's calls on groups: the list, every output of a group's analysis (the same bytes as the
// command line's), a new group from a list of objects, and a CSV import into a new group.
#include <algorithm>
#include <array>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "analysis/ExcelWorkbook.h"
#include "analysis/GroupAnalysis.h"
#include "analysis/GroupSource.h"
#include "analysis/OutlierFactorText.h"
#include "analysis/ReportFrame.h"
#include "analysis/ResultsJson.h"
#include "charts/ChartBuilders.h"
#include "charts/RenderProgram.h"
#include "charts/ReportDocument.h"
#include "charts/ResultsChartData.h"
#include "charts/SvgWriter.h"
#include "core/Messages.h"
#include "core/ReportLines.h"
#include "core/Text.h"
#include "files/FileIO.h"
#include "files/GroupFolder.h"
#include "files/JudgementCsv.h"
#include "files/LineBuffer.h"
#include "web/Responses.h"
#include "web/Router.h"
#include "web/Tokens.h"

namespace zevo {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// ListGroups strips this ending to get a code and ResolveGroup puts it back, so a code from the
// list leads to the same file again.
constexpr std::string_view DataFileExtension = ".cry";

// The file or folder a group code of a URL names, checked before anything is read: a code that could
// not be a file name is refused, and so is anything that is not a plain folder or file (a symlink
// would lead out of the three folders).
std::optional<HttpResponse> ResolveGroup(const ServerSettings& settings, bool dataFile,
                                         const std::string& code, fs::path& path) {
    // An empty optional means "go on"; on a refusal of the code, path stays as the caller passed
    // it and must not be used.
    if (Status checked = CheckGroupCode(code); !checked) {
        return ErrorResponse(400, checked.error().message);
    }
    path = dataFile ? settings.folders.Data() / PathFromUtf8(code + std::string(DataFileExtension))
                    : settings.folders.Groups() / PathFromUtf8(code);
    std::error_code error;
    // The error_code form does not throw for a missing entry: its type is then not_found, which
    // fails either test below and ends in the same 404 as an entry of the wrong kind.
    const fs::file_status status = fs::symlink_status(path, error);
    if (dataFile ? !fs::is_regular_file(status) : !fs::is_directory(status)) {
        return ErrorResponse(404, Tr("there is no group \"{0}\"", code));
    }
    return std::nullopt;
}

// The query's outlier=X and statistics=1, as --outlier and --statistics take them.
std::optional<HttpResponse> ReadOptions(const HttpRequest& request, AnalysisOptions& options) {
    // An absent parameter leaves its option as AnalysisOptions sets it. When statistics is
    // refused, outlierFactor may already be changed, so the caller must drop the options together
    // with the request.
    if (const std::string* outlier = request.Query("outlier")) {
        Result<double> factor = ParseOutlierFactor(*outlier);
        if (!factor) {
            return ErrorResponse(400, factor.error().message);
        }
        options.outlierFactor = factor.value();
    }
    if (const std::string* statistics = request.Query("statistics")) {
        // Other spellings such as "true" or an empty value are a 400, not silently taken as off.
        if (*statistics != "1" && *statistics != "0") {
            return ErrorResponse(400, Tr("statistics is 1 or 0, not \"{0}\"", QuoteForMessage(*statistics)));
        }
        options.statistics = *statistics == "1";
    }
    return std::nullopt;
}

// "%D0%9A..." for the UTF-8 form of a download's name; the plain name keeps only ASCII.
std::string Attachment(const std::string& name) {
    std::string plain;
    std::string encoded;
    for (const char c : name) {
        // Where char is signed, bytes from 0x80 up would be negative: the range test would
        // misjudge them and the shift below would index before the start of Digits.
        const auto byte = static_cast<unsigned char>(c);
        // A quote or backslash would end or escape the quoted name and a control byte could break
        // the header, so each becomes an underscore. A letter of two UTF-8 bytes becomes two
        // underscores.
        plain += byte >= 0x20 && byte < 0x7f && c != '"' && c != '\\' ? c : '_';
        // These characters may stand unescaped in the encoded name; every other byte is written as
        // a percent sign and two hex digits, so a space gives %20.
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
            std::string_view("-._~").find(c) != std::string_view::npos) {
            encoded += c;
        } else {
            static constexpr char Digits[] = "0123456789ABCDEF";
            encoded += '%';
            // The high half comes first: for 0xD0 the shift gives 13, "D", and the mask gives 0,
            // "0".
            encoded += Digits[byte >> 4];
            encoded += Digits[byte & 15];
        }
    }
    return "attachment; filename=\"" + plain + "\"; filename*=UTF-8''" + encoded;
}

// The Content-Disposition header makes a browser save the body under this name instead of showing
// it.
HttpResponse Download(std::string contentType, std::string body, const std::string& name) {
    HttpResponse response = BytesResponse(std::move(contentType), std::move(body));
    response.headers.emplace_back("Content-Disposition", Attachment(name));
    return response;
}

HttpResponse ExportCsv(const fs::path& path, const ServerSettings& settings, const LocaleServices& locale) {
    LineBuffer buffer;
    LoadedGroup group;
    // The address was right but the content cannot be used, hence 422 and not 404.
    if (Status loaded = LoadGroup(path, settings.key, locale, buffer, group); !loaded) {
        return ErrorResponse(422, loaded.error().message);
    }
    // Only the first n entries of ObjectNames belong to the group. The span borrows them, so group
    // has to live until the CSV text is made.
    const std::span<const std::string> objects(group.state.ObjectNames.data(),
                                               static_cast<std::size_t>(group.state.n));
    Result<std::string> csv = JudgementCsvText(group.rows, objects);
    if (!csv) {
        return ErrorResponse(422, csv.error().message);
    }
    return Download("text/csv; charset=utf-8", std::move(csv).value(), group.groupCode + ".csv");
}

// A date as the experts' files hold it, "2025-06-01" or "01.06.2025" (the ICU short dates of the
// programs' locales); none for any other text, which cannot be ordered.
std::optional<std::array<int, 3>> DateOrder(const std::string& text) {
    int a = 0;
    int b = 0;
    int c = 0;
    char first = 0;
    char second = 0;
    char rest = 0;
    // Exactly five conversions are wanted: three numbers and two equal separators. "01.06.2025"
    // gives 1, '.', 6, '.', 2025; any text after the third number fills rest, makes the count six
    // and is refused.
    if (std::sscanf(text.c_str(), "%d%c%d%c%d%c", &a, &first, &b, &second, &c, &rest) != 5 ||
        first != second) {
        return std::nullopt;
    }
    // A number above 31 cannot be a day, so it marks the year. The result is in the order year,
    // month, day whichever way the text was written.
    if (first == '-' && a > 31) {
        return std::array{a, b, c};
    }
    // Dots and slashes are both read as day first: "01.06.2025" becomes {2025, 6, 1}.
    if ((first == '.' || first == '/') && c > 31) {
        return std::array{c, b, a};
    }
    return std::nullopt;
}

// The newest assessment date of a group's experts, as its file writes it.
std::optional<std::string> NewestDate(const std::vector<ExpertRow>& rows) {
    std::optional<std::array<int, 3>> newest;
    std::optional<std::string> text;
    for (const ExpertRow& row : rows) {
        // Arrays compare from the first element on, so {2025, 6, 1} is later than {2025, 5, 31}.
        // Rows without a readable date are passed over, and of equal dates the first row's text is
        // kept.
        if (const std::optional<std::array<int, 3>> date = DateOrder(row.assessmentDate);
            date && (!newest || *date > *newest)) {
            newest = date;
            text = row.assessmentDate;
        }
    }
    return text;
}

// A group that cannot be loaded still gets an entry, with an error in place of the counts, so that
// one bad group neither vanishes from the list nor stops it.
json ListedGroup(const fs::path& path, const std::string& code, bool dataFile, const ServerSettings& settings,
                 const LocaleServices& locale) {
    json item{{"code", code}, {"kind", dataFile ? "data" : "folder"}};
    LineBuffer buffer;
    LoadedGroup group;
    const Status loaded = LoadGroup(path, settings.key, locale, buffer, group);
    if (loaded) {
        item["experts"] = group.state.m;
        item["objects"] = group.state.n;
        // The field is left out when no expert has a readable date; clients must not count on it.
        if (const std::optional<std::string> newest = NewestDate(group.rows)) {
            item["newest"] = *newest;
        }
        return item;
    }
    // Only a folder without answer files gets this second try. With answers present, a failed load
    // is a real error and must be shown as one.
    if (!dataFile && CountAnswerFiles(path) == 0) {
        // A new group whose experts have not answered yet: its objects are set up.
        if (Result<std::vector<std::string>> objects =
                ReadGroupFolderObjects(path, settings.key, locale, buffer)) {
            item["experts"] = 0;
            item["objects"] = objects->size();
            return item;
        }
    }
    // The message is the one from LoadGroup, even when reading the folder's objects failed as
    // well.
    item["error"] = loaded.error().message;
    return item;
}

} // namespace

HttpResponse Router::ListGroups() {
    const auto locale = CreateLocaleServices(settings_.localeId, settings_.fixedTime);
    std::vector<std::pair<std::string, json>> groups;
    for (const bool dataFile : {false, true}) {
        const fs::path folder = dataFile ? settings_.folders.Data() : settings_.folders.Groups();
        Result<std::vector<fs::path>> names = ListFolder(folder);
        // A folder that cannot be listed adds nothing, and the groups of the other one are still
        // shown.
        if (!names) {
            continue;
        }
        for (const fs::path& name : names.value()) {
            const fs::path path = folder / name;
            std::error_code error;
            // The same tests as in ResolveGroup, so that the list does not offer a group the other
            // calls would refuse for being a symlink.
            const fs::file_status status = fs::symlink_status(path, error);
            std::string code = PathUtf8(name);
            if (dataFile) {
                if (!fs::is_regular_file(status) || !code.ends_with(DataFileExtension)) {
                    continue;
                }
                code.resize(code.size() - DataFileExtension.size());
            } else if (!fs::is_directory(status)) {
                continue;
            }
            // A file named only ".cry" has an empty code by now; names that begin with a dot are
            // hidden and not groups.
            if (code.empty() || code.starts_with(".")) {
                continue;
            }
            groups.emplace_back(code, ListedGroup(path, code, dataFile, settings_, *locale));
        }
    }
    // The same code can stand in both folders. Being stable, the sort keeps the Groups entry
    // before the Data entry then, as they were collected; "kind" tells them apart.
    std::ranges::stable_sort(groups,
                             [&](const auto& a, const auto& b) { return locale->Less(a.first, b.first); });
    json list = json::array();
    for (auto& [code, item] : groups) {
        list.push_back(std::move(item));
    }
    // By default dump throws on text that is not valid UTF-8, which a file name or message may
    // hold; with replace, one such name does not cost the whole list.
    return JsonResponse(200,
                        json{{"groups", list}}.dump(-1, ' ', false, json::error_handler_t::replace) + "\n");
}

// The checks run from cheap to costly: the output's name, what this server can write, the group,
// the query. Only then is the group loaded, and a refusal at any step ends the request.
HttpResponse Router::GroupOutput(const HttpRequest& request, bool dataFile, const std::string& code,
                                 const std::string& what) {
    std::optional<ChartKind> chart;
    if (what.starts_with("charts/")) {
        const std::string name = what.substr(7);
        // For "charts/x.svg" name is "x.svg", and cutting four characters leaves "x". The ending
        // is tested first, so the subtraction cannot go below zero. The assignment inside the
        // condition sets chart, which stays empty for outputs that are not charts.
        if (!name.ends_with(".svg") || !(chart = ChartKindFromName(name.substr(0, name.size() - 4)))) {
            return ErrorResponse(404, Tr("no such chart"));
        }
    } else if (what != "results" && what != "report" && what != "report.rtf" && what != "export.csv" &&
               what != "report.xlsx" && what != "report.pdf") {
        return ErrorResponse(404, Tr("no such address"));
    }
    std::error_code missing;
    // The PDF depends on a separate program and the workbook on what ExcelWorkbookAvailable
    // reports. Asking here gives a clear 501 before any work on the group; missing only keeps
    // is_regular_file from throwing.
    if ((what == "report.pdf" && !fs::is_regular_file(FindRenderProgram(), missing)) ||
        (what == "report.xlsx" && !ExcelWorkbookAvailable())) {
        return ErrorResponse(501, Tr("this server does not write {0}", what));
    }
    fs::path path;
    if (std::optional<HttpResponse> refused = ResolveGroup(settings_, dataFile, code, path)) {
        return *refused;
    }
    AnalysisOptions options;
    // The cache is a member of the router, so it outlives this request and is shared by the
    // analyses made here.
    options.baselineCache = &baselines_;
    if (std::optional<HttpResponse> refused = ReadOptions(request, options)) {
        return *refused;
    }
    const auto locale = CreateLocaleServices(settings_.localeId, settings_.fixedTime);
    // The CSV needs the loaded judgements only, so it is answered before the analysis and also
    // works for a group whose analysis would fail. A bad outlier or statistics value has been
    // refused by now all the same.
    if (what == "export.csv") {
        return ExportCsv(path, settings_, *locale);
    }
    Result<GroupAnalysis> analysis = AnalyseGroupAt(path, options, settings_.key, *locale);
    if (!analysis) {
        return ErrorResponse(422, analysis.error().message);
    }
    // The outputs below are all made from this one set of results; results refers into analysis,
    // which must stay alive until the return.
    const AnalysisResults& results = analysis->results;
    if (what == "results") {
        return JsonResponse(200, ResultsToJson(results));
    }
    if (chart) {
        return BytesResponse(
            "image/svg+xml",
            WriteSvg(BuildChart(*chart, ChartDataFromResults(results, locale->DecimalSeparator()))));
    }
    if (what == "report.xlsx") {
        // The analysis has succeeded, so a failure from here on is the server's, 500, and not the
        // group's, 422.
        Result<std::string> workbook = WriteExcelWorkbook(results, locale->CurrentDateTime());
        if (!workbook) {
            return ErrorResponse(500, workbook.error().message);
        }
        return Download("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet",
                        std::move(workbook).value(), analysis->group.groupCode + " Pair.xlsx");
    }
    // The plain text, the PDF and the RTF share these lines, which keeps their wording the same.
    ReportLines report;
    WriteReport(results, *locale, report);
    if (what == "report") {
        return BytesResponse("text/plain; charset=utf-8", JoinReportLines(report.Lines()));
    }
    if (what == "report.pdf") {
        // The lines are copied because the document job takes a vector of strings.
        const std::vector<std::string> lines(report.Lines().begin(), report.Lines().end());
        Result<std::string> pdf = RenderWithProgram(ReportDocumentJob(
            lines, ChartDataFromResults(results, locale->DecimalSeparator()), locale->CurrentDateTime()));
        if (!pdf) {
            return ErrorResponse(500, pdf.error().message);
        }
        return Download("application/pdf", std::move(pdf).value(), analysis->group.groupCode + " Pair.pdf");
    }
    // Only "report.rtf" can get here: the other names have returned above and unknown ones were
    // refused at the start.
    return Download("application/rtf", EncodeReportFile(report.Lines()),
                    analysis->group.groupCode + " Pair.rtf");
}

HttpResponse Router::NewGroup(const HttpRequest& request) {
    if (std::optional<HttpResponse> refused = CheckBody(request, "application/json", MaxBodyBytes)) {
        return *refused;
    }
    // With exceptions switched off, bad JSON gives a discarded value, which is not an object and
    // so falls into the 400 below.
    const json body = json::parse(request.body, nullptr, false);
    // The order matters: operator[] on a const object needs the key to be there, so contains comes
    // before each use. An empty objects array passes here and is left to CheckObjectList.
    if (!body.is_object() || !body.contains("code") || !body["code"].is_string() ||
        !body.contains("objects") || !body["objects"].is_array() ||
        !std::ranges::all_of(body["objects"], [](const json& item) { return item.is_string(); })) {
        return ErrorResponse(400, Tr("the body must be {\"code\": text, \"objects\": [text, ...]}"));
    }
    const std::string code = body["code"].get<std::string>();
    if (Status checked = CheckGroupCode(code); !checked) {
        return ErrorResponse(400, checked.error().message);
    }
    const fs::path folder = settings_.folders.Groups() / PathFromUtf8(code);
    std::error_code error;
    // The link itself is looked at, so even a symlink that leads nowhere counts as a name already
    // taken.
    if (fs::exists(fs::symlink_status(folder, error))) {
        return ErrorResponse(409, Tr("the group \"{0}\" is already there", code));
    }
    // CheckObjectList takes one text with a name on each line. The list it returns, not the one in
    // the body, is what goes into the folder.
    std::string text;
    for (const json& name : body["objects"]) {
        text += name.get<std::string>() + "\n";
    }
    const auto locale = CreateLocaleServices(settings_.localeId, settings_.fixedTime);
    Result<std::vector<std::string>> objects = CheckObjectList(text, *locale);
    if (!objects) {
        return ErrorResponse(400, objects.error().message);
    }
    // The request was found good by now, so a failure to create the folder is reported as the
    // server's.
    if (Result<fs::path> created = CreateGroupFolder(settings_.folders.Groups(), code, objects.value());
        !created) {
        return ErrorResponse(500, created.error().message);
    }
    return JsonResponse(201, json{{"code", code}}.dump() + "\n");
}

HttpResponse Router::ImportGroup(const HttpRequest& request, const std::string& code) {
    if (std::optional<HttpResponse> refused = CheckBody(request, "text/csv", MaxCsvBodyBytes)) {
        return *refused;
    }
    if (Status checked = CheckGroupCode(code); !checked) {
        return ErrorResponse(400, checked.error().message);
    }
    const fs::path folder = settings_.folders.Groups() / PathFromUtf8(code);
    std::error_code error;
    // Asked before the upload is written, so a taken name costs no file work.
    if (fs::exists(fs::symlink_status(folder, error))) {
        return ErrorResponse(409, Tr("the group \"{0}\" is already there", code));
    }
    // The import reads a file, as `zevo-pair import` does: the body is kept for it in a hidden file of
    // Groups, which the list of groups passes over, and removed afterwards whatever happens.
    Result<std::string> token = NewToken();
    if (!token) {
        return ErrorResponse(500, token.error().message);
    }
    // The token gives each import its own file name, so that two imports at the same time do not
    // overwrite each other's upload.
    const fs::path upload = settings_.folders.Groups() / PathFromUtf8(".upload-" + token.value() + ".csv");
    if (Status kept = WriteFileAtomically(upload, request.body); !kept) {
        return ErrorResponse(500, kept.error().message);
    }
    const auto locale = CreateLocaleServices(settings_.localeId, settings_.fixedTime);
    LineBuffer buffer;
    Status imported = ImportJudgementCsv(upload, folder, settings_.key, *locale, buffer);
    // Removed before the outcome is looked at, so both returns below come after it. The error_code
    // form does not throw, and a failed removal does not change the answer.
    fs::remove(upload, error);
    if (!imported) {
        std::string message = imported.error().message;
        const std::string shown = DisplayPath(upload);
        // The sender knows nothing of the hidden file, so each mention of its path becomes "CSV".
        // The loop ends because every pass takes one mention away and the shorter "CSV" cannot
        // contain the path.
        for (std::size_t at; (at = message.find(shown)) != std::string::npos;) {
            message.replace(at, shown.size(), "CSV");
        }
        return ErrorResponse(400, message);
    }
    return JsonResponse(201, json{{"code", code}}.dump() + "\n");
}

} // namespace zevo
