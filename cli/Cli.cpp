#include "cli/Cli.h"

#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string_view>

#include "core/AnalysisRun.h"
#include "core/LocaleServices.h"
#include "core/ReportLines.h"
#include "core/Text.h"
#include "files/AnswerFiles.h"
#include "files/CipherKey.h"
#include "files/FileIO.h"
#include "files/GroupDataFile.h"
#include "files/LineBuffer.h"
#include "files/UnitPC1.h"

namespace zevo {
namespace {

namespace fs = std::filesystem;

constexpr int kSuccess = 0;
constexpr int kRefused = 1;
constexpr int kUsage = 2;

constexpr std::string_view kUsageText =
    R"(Usage:
  zevo-pair report PATH [--outlier X] [--output FILE]
  zevo-pair decipher FILE [--output FILE]
  zevo-pair encipher FILE [--output FILE]
  zevo-pair pack GROUP_FOLDER --output FILE
  zevo-pair --help | --version
)";

constexpr std::string_view kHelpText =
    R"(ZEVO-Pair analyses expert paired comparisons: the concordance of the experts, their consistency,
the ranking and importance of the objects, and the experts' competence.

Commands:
  report PATH     Write the analysis report of a group. PATH is a group folder of expert answer
                  files (*Pair.cry), an answer file in one (its whole folder is opened), or a group
                  data file (any other file).
                  --outlier X   the outlier factor of the rule |points - mean| > X*SD, from 1 to 3
                                (default 1.96; a point or a comma separates the decimals)
                  --output FILE write the report as the window's Save does: Windows-1251 text with
                                CR LF after every line. Without it the report goes to standard
                                output as UTF-8, one line feed per line.
  decipher FILE   Write the plain bytes of an enciphered file (standard output, or --output FILE).
  encipher FILE   Write the enciphered letter form of a file's bytes (standard output, or --output FILE).
  pack GROUP_FOLDER --output FILE
                  Read a group folder as report does and write it as one group data file. The
                  experts' codes are not stored in it.
  --help          Show this help.
  --version       Show the program's version.

Exit status: 0 on success; 1 when the input is refused (the message on standard error names the
file, quotes the bad text or names the expert; no output file is created or changed); 2 for a
usage error. Every file is written whole or not at all.

Environment:
  ZEVO_PAIR_KEY   replaces the built-in cipher key (1 to 16 characters of the Windows-1251 code page).
  LC_ALL, LANG    the locale: the report's decimal separator, date and time, and the sorting order.
)";

struct Options {
    std::string command;
    std::vector<std::string> operands;
    std::optional<std::string> output;
    std::optional<std::string> outlier;
};

class Invocation {
public:
    Invocation(const CliEnvironment& environment, std::ostream& out, std::ostream& err)
        : environment_(environment), out_(out), err_(err) {}

    int Run(const std::vector<std::string>& args);

private:
    int Usage(const std::string& message) {
        err_ << "zevo-pair: " << message << "\n" << kUsageText << "Try 'zevo-pair --help' for more.\n";
        return kUsage;
    }
    int Refused(const Error& error) {
        err_ << "zevo-pair: " << error.message << "\n";
        return kRefused;
    }

    int Report(const Options& options);
    int Decipher(const Options& options);
    int Encipher(const Options& options);
    int Pack(const Options& options);

    // Writes the result to --output (atomically) or to standard output.
    int Emit(const Options& options, std::string_view fileBytes, std::string_view stdoutBytes);

    const CliEnvironment& environment_;
    std::ostream& out_;
    std::ostream& err_;
    CipherKey key_;
};

Result<double> ParseOutlierFactor(const std::string& text) {
    std::string normal = text;
    std::size_t separators = 0;
    bool digits = false;
    for (char& c : normal) {
        if (c == ',' || c == '.') {
            c = '.';
            ++separators;
        } else if (c >= '0' && c <= '9') {
            digits = true;
        } else {
            digits = false;
            separators = 2; // anything else makes it unreadable
            break;
        }
    }
    const Error bad{"the outlier factor \"" + QuoteForMessage(text) + "\" is not a number from 1 to 3"};
    if (!digits || separators > 1 || normal.front() == '.' || normal.back() == '.') {
        return bad;
    }
    const double value = std::strtod(normal.c_str(), nullptr);
    if (!(value >= 1.0 && value <= 3.0)) {
        return bad;
    }
    return value;
}

// The group folder that PATH names: the folder itself, or the folder of an answer file in it.
std::optional<fs::path> GroupFolderOf(const fs::path& path) {
    std::error_code error;
    if (fs::is_directory(path, error)) {
        return path;
    }
    if (IsAnswerFileName(PathUtf8(path.filename()))) {
        return FolderOfChosenFile(path);
    }
    return std::nullopt;
}

int Invocation::Run(const std::vector<std::string>& args) {
    if (args.empty()) {
        return Usage("no command given");
    }
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
        out_ << kUsageText << "\n" << kHelpText;
        return out_.flush() ? kSuccess : kRefused;
    }
    if (args.size() == 1 && args[0] == "--version") {
        out_ << "zevo-pair 2.01\n";
        return out_.flush() ? kSuccess : kRefused;
    }
    Options options;
    options.command = args[0];
    if (options.command != "report" && options.command != "decipher" && options.command != "encipher" &&
        options.command != "pack") {
        return Usage("unknown command '" + QuoteForMessage(options.command) + "'");
    }
    for (std::size_t k = 1; k < args.size(); ++k) {
        const std::string& arg = args[k];
        std::optional<std::string>* target = nullptr;
        std::string name = arg;
        std::optional<std::string> inlineValue;
        if (const std::size_t eq = arg.find('='); arg.starts_with("--") && eq != std::string::npos) {
            name = arg.substr(0, eq);
            inlineValue = arg.substr(eq + 1);
        }
        if (name == "--output") {
            target = &options.output;
        } else if (name == "--outlier" && options.command == "report") {
            target = &options.outlier;
        } else if (arg == "--help" || arg == "-h") {
            out_ << kUsageText << "\n" << kHelpText;
            return out_.flush() ? kSuccess : kRefused;
        } else if (arg.starts_with("-") && arg != "-") {
            return Usage("unknown option '" + QuoteForMessage(arg) + "' for " + options.command);
        } else {
            options.operands.push_back(arg);
            continue;
        }
        if (target->has_value()) {
            return Usage(name + " is given twice");
        }
        if (inlineValue) {
            *target = *inlineValue;
        } else if (k + 1 < args.size()) {
            *target = args[++k];
        } else {
            return Usage(name + " needs a value");
        }
        if (target->value().empty()) {
            return Usage(name + " needs a value");
        }
    }
    if (options.operands.size() != 1) {
        return Usage(options.operands.empty() ? options.command + " needs a path"
                                              : options.command + " takes one path, not " +
                                                    std::to_string(options.operands.size()));
    }
    if (options.command == "pack" && !options.output) {
        return Usage("pack needs --output FILE");
    }
    Result<CipherKey> key = environment_.keySetting ? CipherKey::FromSetting(*environment_.keySetting)
                                                    : Result<CipherKey>(CipherKey());
    if (!key) {
        err_ << "zevo-pair: " << key.error().message << "\n";
        return kUsage;
    }
    key_ = key.value();
    if (options.command == "report") {
        return Report(options);
    }
    if (options.command == "decipher") {
        return Decipher(options);
    }
    if (options.command == "encipher") {
        return Encipher(options);
    }
    return Pack(options);
}

int Invocation::Emit(const Options& options, std::string_view fileBytes, std::string_view stdoutBytes) {
    if (options.output) {
        if (Status written = WriteFileAtomically(PathFromUtf8(*options.output), fileBytes); !written) {
            return Refused(written.error());
        }
        return kSuccess;
    }
    out_.write(stdoutBytes.data(), static_cast<std::streamsize>(stdoutBytes.size()));
    out_.flush();
    if (!out_) {
        return Refused(Error{"cannot write to standard output"});
    }
    return kSuccess;
}

int Invocation::Report(const Options& options) {
    double outlier = 1.96;
    if (options.outlier) {
        Result<double> parsed = ParseOutlierFactor(*options.outlier);
        if (!parsed) {
            return Usage(parsed.error().message);
        }
        outlier = parsed.value();
    }
    const auto locale = CreateLocaleServices(environment_.localeId, environment_.fixedTime);
    const fs::path path = PathFromUtf8(options.operands[0]);
    if (std::error_code error; !fs::exists(path, error)) {
        return Refused(Error{DisplayPath(path) + ": no such file or folder."});
    }
    AnalysisState state;
    std::vector<ExpertRow> rows;
    std::string groupCode;
    LineBuffer buffer;
    if (const std::optional<fs::path> folder = GroupFolderOf(path)) {
        Result<OpenedGroup> group = OpenGroupFolder(*folder, key_, *locale, buffer);
        if (!group) {
            return Refused(group.error());
        }
        rows = std::move(group->rows);
        ApplyGroup(state, static_cast<int32_t>(rows.size()), group->objects);
        groupCode = group->groupCode;
    } else {
        GroupDataContents contents;
        if (Status read = ReadGroupDataFile(buffer, path, key_, contents); !read) {
            return Refused(read.error());
        }
        rows = std::move(contents.rows);
        GroupObjects objects;
        objects.n = contents.n.value_or(0);
        objects.L = objects.n * (objects.n - 1) / 2;
        objects.objectNames = std::move(contents.objectNames);
        ApplyGroup(state, contents.m.value_or(0), objects);
        groupCode = GroupCodeOfDataFile(path);
    }
    ReportLines report;
    if (Status ran = RunAnalysis(state, AnalysisInput{rows, groupCode, outlier}, *locale, report); !ran) {
        return Refused(Error{DisplayPath(path) + ": " + ran.error().message});
    }
    const std::string fileBytes = options.output ? EncodeReportFile(report.Lines()) : std::string();
    const std::string text = options.output ? std::string() : JoinReportLines(report.Lines());
    return Emit(options, fileBytes, text);
}

int Invocation::Decipher(const Options& options) {
    // The longest text one call deciphers, with room for a final line break.
    Result<std::string> text = ReadWholeFile(PathFromUtf8(options.operands[0]), 2 * Pc1MaxDecipherBytes + 2);
    if (!text) {
        return Refused(text.error());
    }
    const std::string plain = Pc1Decipher(key_.bytes(), text.value(), text->size());
    return Emit(options, plain, plain);
}

int Invocation::Encipher(const Options& options) {
    Result<std::string> plain = ReadWholeFile(PathFromUtf8(options.operands[0]), Pc1MaxEncipherBytes);
    if (!plain) {
        return Refused(plain.error());
    }
    const std::string letters = Pc1Encipher(key_.bytes(), plain.value(), plain->size());
    return Emit(options, letters, letters);
}

int Invocation::Pack(const Options& options) {
    const auto locale = CreateLocaleServices(environment_.localeId, environment_.fixedTime);
    const fs::path path = PathFromUtf8(options.operands[0]);
    if (std::error_code error; !fs::exists(path, error)) {
        return Refused(Error{DisplayPath(path) + ": no such file or folder."});
    }
    const std::optional<fs::path> folder = GroupFolderOf(path);
    if (!folder) {
        return Refused(
            Error{DisplayPath(path) + " is neither a group folder nor an answer file (*Pair.cry)."});
    }
    LineBuffer buffer;
    Result<OpenedGroup> group = OpenGroupFolder(*folder, key_, *locale, buffer);
    if (!group) {
        return Refused(group.error());
    }
    if (Status saved = SaveGroupDataFile(buffer, PathFromUtf8(*options.output), key_, group->rows,
                                         group->objects.objectNames);
        !saved) {
        return Refused(saved.error());
    }
    return kSuccess;
}

} // namespace

CliEnvironment CliEnvironmentFromProcess() {
    CliEnvironment environment;
    if (const char* key = std::getenv(CipherKeyVariable)) {
        environment.keySetting = key;
    }
    environment.localeId = LocaleIdFromEnvironment();
    return environment;
}

int RunZevoPair(const std::vector<std::string>& args, const CliEnvironment& environment, std::ostream& out,
                std::ostream& err) {
    return Invocation(environment, out, err).Run(args);
}

} // namespace zevo
