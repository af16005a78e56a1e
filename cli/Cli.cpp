/*
 * Turns the arguments of one call into an exit status. Run matches the first argument with a row
 * of the command table, sorts the rest into paths and options, settles the cipher key and calls
 * the row's handler through a member pointer. A handler checks its options, resolves and checks
 * its path, has other modules do the reading and computing, and passes the result on to be
 * written. The same table supplies the usage lines and the help. Mistakes in the call end in Usage
 * with status 2, input that cannot be processed in Refused with status 1. The key is the state
 * that Run leaves for the handlers, so they depend on being called through it.
 */
#include "cli/Cli.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <map>
#include <ostream>
#include <string_view>
#include <thread>
#include <unistd.h>

#include "analysis/BatchReports.h"
#include "analysis/ExcelWorkbook.h"
#include "analysis/GroupAnalysis.h"
#include "analysis/GroupSource.h"
#include "analysis/OutlierFactorText.h"
#include "analysis/ReportFrame.h"
#include "analysis/ResultTables.h"
#include "analysis/ResultsJson.h"
#include "analysis/RtfReport.h"
#include "charts/ChartBuilders.h"
#include "charts/RenderProgram.h"
#include "charts/ReportDocument.h"
#include "charts/ResultsChartData.h"
#include "charts/SvgWriter.h"
#include "cli/CollectCommands.h"
#include "cli/CommandOutput.h"
#include "cli/GroupLookup.h"
#include "cli/ScaleCommand.h"
#include "core/Defaults.h"
#include "core/LocaleServices.h"
#include "core/Messages.h"
#include "core/ReportLines.h"
#include "core/Text.h"
#include "core/Version.h"
#include "files/AnswerFiles.h"
#include "files/CipherKey.h"
#include "files/CsvDialect.h"
#include "files/FileIO.h"
#include "files/GroupDataFile.h"
#include "files/Judgements.h"
#include "files/LineBuffer.h"
#include "files/UnitPC1.h"
#include "web/Serve.h"

namespace zevo {
namespace {

namespace fs = std::filesystem;

// The exit statuses that the closing help text lists. The first two are shared with the command
// modules, so that handlers can return a status from those modules unchanged.
constexpr int kSuccess = CommandSucceeded;
constexpr int kRefused = CommandRefused;
constexpr int kUsage = 2;

// Bounds both a --jobs value and the default taken from the processor count. ParseJobs accepts at
// most four digits, so a larger bound of five digits would need a change there too.
constexpr int kMaxJobs = 1024;

// Marked for translation here and translated where HelpText passes it to Tr, so the language is
// chosen at run time.
constexpr std::string_view kAbout = TrMark(
    R"(ZEVO-Pair analyses expert paired comparisons: the concordance of the experts, their consistency,
the ranking and importance of the objects, and the experts' competence.
)");

// The part of the help that follows the commands. Its exit statuses describe kSuccess, kRefused
// and kUsage and have to change together with them.
constexpr std::string_view kClosing = TrMark(
    R"(  --help          Show this help.
  --version       Show the program's version and the folders it uses.
  --paths         Show the folders Groups, Data and Results that the programs use, making them on the
                  first start: beside the program when all three are there and writable, else
                  ZEVO-Pair in the user's Documents folder, with the samples copied in.
  --              Ends the options: every argument after it is a path, even one beginning with "-".

Exit status: 0 on success; 1 when the input is refused (the message on standard error names the
file, quotes the bad text or names the expert; no output file is created or changed); 2 for a
usage error. Every file is written whole or not at all.

Environment:
  ZEVO_PAIR_KEY   replaces the built-in cipher key (1 to 16 characters of the Windows-1251 code page).
  LC_ALL, LANG    the locale: the report's decimal separator, date and time, and the sorting order.
  LC_MESSAGES     with LC_ALL and LANG, the language of the messages: Russian under a Russian locale,
                  English otherwise.
)");

// The arguments of one call: the command, its paths and the options given, each with its value.
struct Options {
    // By the time a handler runs this is a name from the command table, so it can go into messages
    // unquoted.
    std::string command;
    // The paths in the order given. Run guarantees at least one except for serve; NeedOnePath
    // rules out more where a command takes a single one.
    std::vector<std::string> operands;
    // Keyed by the option's name with its dashes, such as "--output". A flag is stored with an
    // empty string. The transparent comparison lets Get search by string_view without building a
    // string.
    std::map<std::string, std::string, std::less<>> values;

    // Returns null when the option was not given. For a flag the pointer leads to an empty string,
    // so callers test the pointer and not the text. It points into the map and is valid as long as
    // these Options are.
    const std::string* Get(std::string_view name) const {
        const auto at = values.find(name);
        return at == values.end() ? nullptr : &at->second;
    }
};

// Declared ahead because a Command holds a pointer to a member of Invocation, while Invocation in
// turn declares a table of Commands.
class Invocation;

// What a report of one group writes: the text report or JSON, or a document of the results ("xlsx" or
// "pdf").
struct ReportOutput {
    // Decides the output only while `document` is empty; for a document it stays at Text.
    ResultsFormat format = ResultsFormat::Text;
    // A view of the --format value held in Options, which therefore has to outlive this object.
    // Empty for text and JSON.
    std::string_view document;
};

// Options that take no value: present or not.
constexpr std::string_view kFlags[] = {"--statistics", "--open"};

// One row of the command table. Every option but a flag takes a value.
struct Command {
    std::string_view name;
    // Called by Run on the current Invocation after the arguments are parsed and key_ is set.
    int (Invocation::*handler)(const Options&);
    // The options this command accepts; Run refuses any other name, even one that belongs to
    // another command.
    std::initializer_list<std::string_view> options;
    std::initializer_list<std::string_view> usage; // the usage lines, without "zevo-pair "
    std::string_view help;                         // the help text, indented as the help shows it
};

// One call of the program. It holds references to the environment and the two streams, so it must
// not outlive them. Run is the way in: the handlers rely on the Options it checked and on the key
// it stored.
class Invocation {
public:
    Invocation(const CliEnvironment& environment, std::ostream& out, std::ostream& err)
        : environment_(environment), out_(out), err_(err) {}

    int Run(const std::vector<std::string>& args);

private:
    static const Command kCommands[];

    static std::string UsageText();
    static std::string HelpText();

    // Writes the message, the usage lines of all commands and a hint to the error stream. It
    // returns the status so that a caller can report and leave in one statement, as in `return
    // Usage(...)`.
    int Usage(const std::string& message) {
        err_ << "zevo-pair: " << message << "\n"
             << UsageText() << Tr("Try 'zevo-pair --help' for more.") << "\n";
        return kUsage;
    }
    // For input or results that cannot be processed: the error goes to the error stream without
    // the usage lines.
    int Refused(const Error& error) { return RefuseCommand(err_, error); }
    // Flushing before the status is chosen brings out a write that fails late, for example on a
    // full disk, which then gives kRefused instead of a false success.
    int Print(std::string_view text) {
        out_ << text;
        return out_.flush() ? kSuccess : kRefused;
    }

    int Version();
    int Paths();
    int Report(const Options& options);
    int EmitResults(const Options& options, const AnalysisResults& results, const ReportOutput& output,
                    const LocaleServices& locale);
    int Chart(const Options& options);
    int ReportMany(const Options& options, const AnalysisOptions& analysis, ResultsFormat format);
    int Decipher(const Options& options);
    int Encipher(const Options& options);
    int Pack(const Options& options);
    int Import(const Options& options);
    int Export(const Options& options);
    int Serve(const Options& options);
    int Scale(const Options& options);

    // The table of --format csv, to --output or standard output.
    int EmitTable(const Options& options, const AnalysisResults& results);
    // Writes the result to --output (atomically) or to standard output.
    int Emit(const Options& options, std::string_view fileBytes, std::string_view stdoutBytes);
    // The PNG or PDF bytes that the drawing program makes of `job`.
    Result<std::string> Render(const RenderJob& job);
    // Checks that the command got exactly one path.
    std::optional<int> NeedOnePath(const Options& options);
    // Opens and analyses the group of the command's one path, after the checks before reading.
    Result<GroupAnalysis> AnalyseOnePath(const Options& options, const AnalysisOptions& analysis,
                                         const LocaleServices& locale);

    // Held by reference and read again by the handlers, so the caller keeps it alive for the whole
    // run.
    const CliEnvironment& environment_;
    std::ostream& out_;
    std::ostream& err_;
    // Default-made until Run replaces it just before calling the handler; code that runs earlier
    // must not use it.
    CipherKey key_;
};

// The order of the rows is the order in the usage and the help. A new command needs a row here and
// a handler; a new option has to be listed in its row, and also in kFlags if it takes no value.
// The names in braces in the help texts are filled in by HelpText, which replaces one occurrence
// of each.
const Command Invocation::kCommands[] = {
    {"report",
     &Invocation::Report,
     {"--outlier", "--statistics", "--format", "--output", "--output-dir", "--jobs", "--table", "--separator",
      "--encoding"},
     {"report PATH [--outlier X] [--statistics] [--format text|json|xlsx|pdf|rtf|csv] [--output FILE]",
      "report PATH --format csv [--table objects|experts] [--separator ';'] [--encoding windows-1251] "
      "[--output FILE.csv]",
      "report PATH... --output-dir DIR [--outlier X] [--statistics] [--format text|json] [--jobs N]"},
     TrMark(R"(  report PATH     Write the analysis report of a group. PATH is a group folder of expert answer
                  files (*Pair.cry), an answer file in one (its whole folder is opened), or a group
                  data file (any other file). A PATH that does not exist and holds no folder
                  separator is a group code: Groups/PATH, else Data/PATH.cry of the folders in
                  use (see --paths); so also for chart, export and pack.
                  --outlier X   the outlier factor of the rule |points - mean| > X*SD, from {min} to {max}
                                (default {default}; a point or a comma separates the decimals)
                  --statistics  add the significance tests and scale models: a section after the
                                report (text), the member "statistics" (JSON)
                  --format F    text (the default): the report; json: the results as one JSON
                                object (UTF-8, numbers unrounded, indices from 0); xlsx: an
                                Excel workbook with a sheet per table; pdf: the report on A4
                                pages, then one page per chart (xlsx and pdf need --output);
                                rtf: the report as an RTF document for word processors; csv: one
                                table, a row per object (or per expert with --table experts),
                                numbers unrounded with a point
                  --table T     objects (the default) or experts: the rows of --format csv
                  --separator S the field separator of --format csv: "," (the default) or ";"
                  --encoding E  the encoding of --format csv: utf-8 (the default; with a
                                byte-order mark in a file) or windows-1251
                  --output FILE write to FILE: the text report as the window's Save does
                                (Windows-1251 text with CR LF after every line), JSON as UTF-8.
                                Without it the output goes to standard output as UTF-8, one line
                                feed per line.
  report PATH... --output-dir DIR
                  Write the output of every group into DIR: "<group code> Pair.rtf" (text, as
                  --output writes it) or "<group code>.json". A refused group does not stop the
                  others; the exit status is then 1. Two paths of the same group code are a
                  usage error.
                  --jobs N      analyse N groups at a time (default: the number of processors)
)")},
    {"chart",
     &Invocation::Chart,
     {"--kind", "--output", "--size", "--outlier", "--statistics"},
     {"chart PATH --kind ranking|importance|scale|shares|experts|agreement --output FILE.svg|FILE.png "
      "[--size WxH] [--outlier X] [--statistics]"},
     TrMark(R"(  chart PATH --kind KIND --output FILE.svg|FILE.png
                  Draw a chart of a group's results (PATH as for report). KIND: ranking (the
                  Guilford scores), importance (the importance coefficients beside the
                  probabilistic weights), scale (the objects on the normal scale), shares (the
                  matrix of preference shares), experts (the competences), agreement (each
                  expert's points per object, outliers marked). The file's extension chooses
                  SVG or PNG; PNG is drawn by zevo-pair-render, installed beside zevo-pair.
                  --size WxH    the picture's size in pixels, 200 to 10000 each (default 800x600)
                  --outlier X   the outlier factor, as for report
                  --statistics  with the significance statistics: the scale chart shows the
                                Thurstone-Mosteller scale with 95% intervals, the experts chart
                                each expert's coefficient of consistence
)")},
    {"decipher",
     &Invocation::Decipher,
     {"--output"},
     {"decipher FILE [--output FILE]"},
     TrMark(
         R"(  decipher FILE   Write the plain bytes of an enciphered file (standard output, or --output FILE).
)")},
    {"encipher",
     &Invocation::Encipher,
     {"--output"},
     {"encipher FILE [--output FILE]"},
     TrMark(
         R"(  encipher FILE   Write the enciphered letter form of a file's bytes (standard output, or --output FILE).
)")},
    {"pack",
     &Invocation::Pack,
     {"--output"},
     {"pack GROUP_FOLDER --output FILE"},
     TrMark(R"(  pack GROUP_FOLDER --output FILE
                  Read a group folder as report does and write it as one group data file. The
                  experts' codes are not stored in it.
)")},
    {"import",
     &Invocation::Import,
     {"--output-dir"},
     {"import FILE.csv --output-dir GROUP_FOLDER"},
     CollectImportHelp},
    {"export",
     &Invocation::Export,
     {"--output", "--separator", "--encoding"},
     {"export PATH --output FILE.csv [--separator ';'] [--encoding windows-1251]"},
     CollectExportHelp},
    {"scale",
     &Invocation::Scale,
     {"--model", "--format", "--output"},
     {"scale PATH [--model bt|davidson|tm] [--format text|json|csv] [--output FILE]"},
     ScaleHelp},
    {"serve",
     &Invocation::Serve,
     {"--root", "--listen", "--open"},
     {"serve [--root DIR] [--listen HOST:PORT] [--open]"},
     TrMark(R"(  serve           Serve the groups in a web browser: the analyst's workspace (groups, reports,
                  charts, downloads, invitations) and the experts' questionnaires. Prints one line,
                  "ZEVO-Pair: http://HOST:PORT/?token=TOKEN", the address to open, then a log line
                  per request on standard error; runs until Ctrl+C (SIGINT) or SIGTERM. Plain HTTP:
                  for a trusted network only.
                  --root DIR    the folder that holds Groups, Data and Results (default: the
                                folders of every command, see --paths)
                  --listen HOST:PORT
                                the address to listen on (default {listen}; port 0: any free one)
                  --open        open the address in the default browser as well
)")},
};

// Built from the command table, so a new row shows up here without further work. The last line is
// added by hand because --help, --version and --paths have no row.
std::string Invocation::UsageText() {
    std::string text = Tr("Usage:") + "\n";
    for (const Command& command : kCommands) {
        for (const std::string_view line : command.usage) {
            text += "  zevo-pair ";
            text += line;
            text += '\n';
        }
    }
    text += "  zevo-pair --help | --version | --paths\n";
    return text;
}

// Joins the usage, the introduction, the help of each command and the closing part. Placeholders
// are filled in last, after translation, so a translated text may put them wherever its grammar
// wants them.
std::string Invocation::HelpText() {
    std::string text = UsageText();
    text += '\n';
    text += Tr(kAbout);
    text += "\n" + Tr("Commands:") + "\n";
    for (const Command& command : kCommands) {
        text += Tr(command.help);
    }
    text += Tr(kClosing);
    // The limits and defaults come from the same constants the program works with, so the help
    // cannot drift from them.
    for (const auto& [name, value] :
         {std::pair<std::string_view, std::string>{"{default}", FactorText(DefaultOutlierFactor)},
          {"{min}", FactorText(MinOutlierFactor)},
          {"{listen}", std::string(DefaultListenAddress)},
          {"{max}", FactorText(MaxOutlierFactor)}}) {
        // Replaces the first occurrence only, and a name that a text does not contain is passed
        // over.
        if (const std::size_t at = text.find(name); at != std::string::npos) {
            text.replace(at, name.size(), value);
        }
    }
    return text;
}

// Accepts plain decimal digits: "8" and "0008" give 8, while "+8", "8 ", "0" and "1025" are
// refused, all with the same message.
Result<int> ParseJobs(const std::string& text) {
    const Error bad{
        Tr("--jobs \"{0}\" is not a whole number from 1 to {1}", QuoteForMessage(text), kMaxJobs)};
    // At most four digits reach atoi, so the number cannot overflow. The digit test also shuts out
    // the signs and leading spaces that atoi would accept.
    if (text.empty() || text.size() > 4 || text.find_first_not_of("0123456789") != std::string::npos) {
        return bad;
    }
    const int jobs = std::atoi(text.c_str());
    if (jobs < 1 || jobs > kMaxJobs) {
        return bad;
    }
    return jobs;
}

// Reads the arguments from left to right and stops at the first mistake. No handler runs until the
// whole line is parsed and the key is accepted, so a usage error found here leaves files
// untouched.
int Invocation::Run(const std::vector<std::string>& args) {
    if (args.empty()) {
        return Usage(Tr("no command given"));
    }
    // Handled before the key is looked at, so the help also works when the key setting is bad. The
    // same goes for --version and --paths.
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
        return Print(HelpText());
    }
    if (args.size() == 1 && args[0] == "--version") {
        return Version();
    }
    if (args.size() == 1 && args[0] == "--paths") {
        return Paths();
    }
    // The program's own options stand alone: what follows one is named, not taken for a command.
    for (const std::string_view alone : {"--help", "-h", "--version", "--paths"}) {
        // args[1] exists here: the four options standing alone have returned above, so at least
        // two arguments are left.
        if (args[0] == alone) {
            return Usage(Tr("{0} takes nothing after it, not '{1}'", args[0], QuoteForMessage(args[1])));
        }
    }
    // Compares the whole name; an abbreviation such as "rep" is an unknown command.
    const auto command = std::ranges::find(kCommands, args[0], &Command::name);
    if (command == std::end(kCommands)) {
        return Usage(Tr("unknown command '{0}'", QuoteForMessage(args[0])));
    }
    Options options;
    options.command = args[0];
    bool optionsEnded = false;
    for (std::size_t k = 1; k < args.size(); ++k) {
        const std::string& arg = args[k];
        // A lone "-" counts as a path, and so does everything after "--", which is how a file
        // named "-x.cry" can be given.
        if (optionsEnded || !arg.starts_with("-") || arg == "-") {
            options.operands.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        // Asking for help after a command prints the full help at once, even if the path or a
        // required option is missing. A mistake further left has already been reported by then.
        if (arg == "--help" || arg == "-h") {
            return Print(HelpText());
        }
        std::string name = arg;
        std::optional<std::string> inlineValue;
        // Splits at the first '=': "--output=a=b" gives the name "--output" and the value "a=b".
        // An argument with a single dash is not split and then matches no option of the table.
        if (const std::size_t eq = arg.find('='); arg.starts_with("--") && eq != std::string::npos) {
            name = arg.substr(0, eq);
            inlineValue = arg.substr(eq + 1);
        }
        // Looks in this command's row only, so "--jobs" is unknown to chart although report has
        // it.
        if (std::ranges::find(command->options, std::string_view(name)) == command->options.end()) {
            return Usage(Tr("unknown option '{0}' for {1}", QuoteForMessage(arg), options.command));
        }
        // A repeated option is an error rather than the last one winning. This check comes before
        // the value is read.
        if (options.values.contains(name)) {
            return Usage(Tr("{0} is given twice", name));
        }
        // Flags leave the loop here, before the code below would take the next argument as their
        // value: in "--statistics K1", K1 stays a path.
        if (std::ranges::find(kFlags, std::string_view(name)) != std::end(kFlags)) {
            if (inlineValue) {
                return Usage(Tr("{0} takes no value", name));
            }
            // The empty string marks presence; Options::Get then returns a non-null pointer. The
            // name is moved from, which is fine because nothing below reads it in this round.
            options.values.emplace(std::move(name), std::string());
            continue;
        }
        std::string value;
        if (inlineValue) {
            value = *inlineValue;
        } else if (k + 1 < args.size()) {
            // The next argument is the value even when it begins with a dash. Advancing k keeps
            // the loop from reading it again as an option or a path.
            value = args[++k];
        } else {
            return Usage(Tr("{0} needs a value", name));
        }
        // Catches "--output=" as well as an empty separate argument. Handlers can therefore count
        // on the value of an option that is not a flag having at least one character.
        if (value.empty()) {
            return Usage(Tr("the value of {0} is empty", name));
        }
        options.values.emplace(std::move(name), std::move(value));
    }
    // serve is the one command that works without a path, and it refuses one itself.
    if (options.operands.empty() && options.command != "serve") {
        return Usage(Tr("{0} needs a path", options.command));
    }
    // Without a setting the default CipherKey is used. The second branch is wrapped in a Result so
    // that both sides of the conditional have the same type.
    Result<CipherKey> key = environment_.keySetting ? CipherKey::FromSetting(*environment_.keySetting)
                                                    : Result<CipherKey>(CipherKey());
    // A bad key setting ends with the usage status but prints its message alone, since the usage
    // lines would not help with an environment variable.
    if (!key) {
        err_ << "zevo-pair: " << key.error().message << "\n";
        return kUsage;
    }
    // Has to happen before the handler is called, because the handlers read key_ and do not
    // receive it as an argument.
    key_ = key.value();
    return (this->*(command->handler))(options);
}

// The files that reading the group of PATH reads: the answer files of its folder, or the group data file.
std::vector<fs::path> InputsOfGroup(const fs::path& path, const LocaleServices& locale) {
    // A path inside a group folder stands for the whole folder, so naming one answer file yields
    // all of the folder's files.
    if (const std::optional<fs::path> folder = GroupFolderOf(path)) {
        // As many as export and scale read; report refuses more than 15 before it writes anything.
        Result<std::vector<fs::path>> files = ListAnswerFiles(*folder, locale, MaxJudgingExperts);
        // A folder that cannot be listed gives an empty list here, without an error.
        return files ? std::move(files).value() : std::vector<fs::path>{};
    }
    // Not part of a group folder: the path itself is the single file that will be read.
    return {path};
}

// The checks every command makes before it reads PATH, in this order: PATH exists, then --output (when
// given) is none of the files that reading PATH reads, which writing it would destroy before they were read.
Status CheckBeforeReading(const Options& options, const fs::path& path,
                          const std::function<std::vector<fs::path>()>& inputs) {
    // Comes first so that a missing path is reported as such, before its folder is listed for the
    // comparison with --output.
    if (Status exists = CheckPathExists(path); !exists) {
        return exists;
    }
    const std::string* output = options.Get("--output");
    if (output == nullptr) {
        // Without --output the result goes to standard output and no input can be overwritten, so
        // the inputs are not even listed.
        return {};
    }
    // Passed as a function and called only now, because for a group it means listing a folder.
    const std::vector<fs::path> read = inputs();
    // The comparison gets the list of all files to be read: with a group folder, --output may name
    // none of its answer files, not just not the one given as PATH.
    if (Status distinct = CheckOutputIsNotInput(PathFromUtf8(*output), read); !distinct) {
        return distinct;
    }
    // A new answer file in the group being read would leave the group unreadable.
    return CheckOutputIsNoAnswerFileOf(PathFromUtf8(*output), read);
}

// The same for a PATH read as one file.
Status CheckFileBeforeReading(const Options& options, const fs::path& path) {
    // The lambda refers to `path` and is called before CheckBeforeReading returns, so the
    // reference holds.
    return CheckBeforeReading(options, path, [&] { return std::vector<fs::path>{path}; });
}

// The same for a PATH read as a group: its folder's answer files, or the group data file.
Status CheckGroupBeforeReading(const Options& options, const fs::path& path, const LocaleServices& locale) {
    return CheckBeforeReading(options, path, [&] { return InputsOfGroup(path, locale); });
}

// The common first half of report and chart. It uses operands[0], so callers have to pass
// NeedOnePath first. Errors are returned rather than printed, and the caller turns them into a
// refusal.
Result<GroupAnalysis> Invocation::AnalyseOnePath(const Options& options, const AnalysisOptions& analysis,
                                                 const LocaleServices& locale) {
    const Result<fs::path> path = ResolveGroupPath(options.operands[0], environment_.userFolders, err_);
    if (!path) {
        return path.error();
    }
    // Checks the resolved path, not the text typed, so a group code is compared with --output by
    // the files it stands for.
    if (Status checked = CheckGroupBeforeReading(options, path.value(), locale); !checked) {
        return checked.error();
    }
    return AnalyseGroupAt(path.value(), analysis, key_, locale);
}

// Which folders these are, in a line.
std::string FoldersLine(const UserFolders& folders) {
    // The parentheses make the line break belong to both sentences and not just to the second.
    return (folders.perUser
                ? Tr("Folders: the user's, in {0} (Groups, Data or Results beside the program missing or not "
                     "writable)",
                     PathUtf8(folders.base))
                : Tr("Folders: beside the program, in {0}", PathUtf8(folders.base))) +
           "\n";
}

// Prints the version even when the folders are unknown or cannot be determined; the line about
// them is then left out and the status stays that of the printing.
int Invocation::Version() {
    std::string text = "zevo-pair " + std::string(ProgramVersion) + "\n";
    // The function may be unset, when the caller of RunZevoPair supplies an environment without
    // folders.
    if (environment_.userFolders) {
        // Only reported: the folders are made by the programs' first real start, not by a version query.
        if (const Result<UserFolders> folders = environment_.userFolders(false); folders) {
            text += FoldersLine(folders.value());
        }
    }
    return Print(text);
}

// Unlike Version, this needs the folders to answer at all, so failing to find or make them is a
// refusal.
int Invocation::Paths() {
    if (!environment_.userFolders) {
        return Refused(Error{Tr("the program's folders are not known here")});
    }
    // The argument true has missing folders made, so the paths printed below can be used at once.
    const Result<UserFolders> folders = environment_.userFolders(true);
    if (!folders) {
        return Refused(folders.error());
    }
    return Print("Groups   " + PathUtf8(folders->Groups()) + "\nData     " + PathUtf8(folders->Data()) +
                 "\nResults  " + PathUtf8(folders->Results()) + "\n" + FoldersLine(folders.value()));
}

// An empty result means carry on. Otherwise the message is already printed and the value is the
// exit status to return. Run has refused an empty list by then, so in practice this catches a
// second path.
std::optional<int> Invocation::NeedOnePath(const Options& options) {
    if (options.operands.size() != 1) {
        return Usage(Tr("{0} takes one path, not {1}", options.command, options.operands.size()));
    }
    return std::nullopt;
}

// The first text is for a file and the second for standard output, because the text report and CSV
// differ between the two. A command that insists on --output passes an empty second text.
int Invocation::Emit(const Options& options, std::string_view fileBytes, std::string_view stdoutBytes) {
    return EmitCommandOutput(options.Get("--output"), fileBytes, stdoutBytes, out_, err_);
}

// Starts from the defaults of AnalysisOptions and overrides what was given. The error is returned
// so that report and chart can show it as a usage error before any group is read.
Result<AnalysisOptions> AnalysisOptionsOf(const Options& options) {
    AnalysisOptions analysis;
    if (const std::string* text = options.Get("--outlier")) {
        Result<double> parsed = ParseOutlierFactor(*text);
        if (!parsed) {
            return parsed.error();
        }
        analysis.outlierFactor = parsed.value();
    }
    // Presence decides; the stored value of a flag is an empty string.
    analysis.statistics = options.Get("--statistics") != nullptr;
    return analysis;
}

// The dialect --separator and --encoding ask for.
Result<CsvDialect> CsvDialectOf(const Options& options) {
    CsvDialect dialect;
    // Each part keeps the default of CsvDialect unless its option was given, so --encoding alone
    // leaves the separator as it is.
    if (const std::string* text = options.Get("--separator")) {
        Result<char> separator = ParseCsvSeparator(*text);
        if (!separator) {
            return separator.error();
        }
        dialect.separator = separator.value();
    }
    if (const std::string* text = options.Get("--encoding")) {
        Result<CsvEncoding> encoding = ParseCsvEncoding(*text);
        if (!encoding) {
            return encoding.error();
        }
        dialect.encoding = encoding.value();
    }
    return dialect;
}

// --table, --separator and --encoding go with --format csv only; --table names a table.
Status CheckTableOptions(const Options& options, std::string_view document) {
    // `document` is empty for text and JSON, so these three options are refused there too and not
    // silently ignored.
    for (const std::string_view name : {"--table", "--separator", "--encoding"}) {
        if (options.Get(name) && document != "csv") {
            return Error{Tr("{0} goes with --format csv", name)};
        }
    }
    // Tested here so that EmitTable can use the name without checking it again.
    if (const std::string* table = options.Get("--table"); table && !ResultTableFromName(*table)) {
        return Error{Tr("the table \"{0}\" is not objects or experts", QuoteForMessage(*table))};
    }
    // Only the error matters here; the dialect is built again in EmitTable, which then takes its
    // value without a test.
    if (Result<CsvDialect> dialect = CsvDialectOf(options); !dialect) {
        return dialect.error();
    }
    return {};
}

// Counts on CheckTableOptions having passed, as it has when the ReportOutput comes from
// ReportOutputOf. With unchecked options the two direct accesses below would have no value to
// take.
int Invocation::EmitTable(const Options& options, const AnalysisResults& results) {
    const std::string* name = options.Get("--table");
    // Objects are the default rows when --table is not given.
    const ResultTable table = name ? *ResultTableFromName(*name) : ResultTable::Objects;
    const CsvDialect dialect = CsvDialectOf(options).value();
    const bool toFile = options.Get("--output") != nullptr;
    // A byte-order mark tells spreadsheets a file is UTF-8; a pipe into a script goes without it.
    Result<std::string> bytes =
        EncodeCsv(ResultTableText(results, table, dialect.separator), dialect.encoding, toFile);
    // The encoding is complete before Emit opens anything, so a text that cannot be encoded leaves
    // an existing output file alone.
    if (!bytes) {
        return Refused(bytes.error());
    }
    return Emit(options, bytes.value(), bytes.value());
}

// Reads --format and refuses combinations of options that do not fit together, before any path is
// touched. The result refers to the --format text inside `options`.
Result<ReportOutput> ReportOutputOf(const Options& options) {
    ReportOutput output;
    if (const std::string* text = options.Get("--format")) {
        if (*text == "json") {
            output.format = ResultsFormat::Json;
        } else if (*text == "xlsx" || *text == "pdf" || *text == "rtf" || *text == "csv") {
            // The name itself is kept and `format` stays at Text; EmitResults tells the documents
            // apart by this name.
            output.document = *text;
        } else if (*text != "text") {
            return Error{
                Tr("the format \"{0}\" is not text, json, xlsx, pdf, rtf or csv", QuoteForMessage(*text))};
        }
    }
    if (Status table = CheckTableOptions(options, output.document); !table) {
        return table.error();
    }
    // The batch form ends inside this block. That is why --jobs is refused only further down, for
    // a single report.
    if (options.Get("--output-dir")) {
        if (options.Get("--output")) {
            return Error{Tr("--output and --output-dir exclude each other")};
        }
        // The batch writes the formats that ResultsFormat can express, text and JSON, so every
        // named document is turned away.
        if (!output.document.empty()) {
            return Error{Tr("--output-dir writes text or json, not {0}", output.document)};
        }
        return output;
    }
    // EmitResults passes nothing for standard output with these two, so without a file their
    // result would be lost.
    if ((output.document == "xlsx" || output.document == "pdf") && !options.Get("--output")) {
        return Error{Tr("--format {0} needs --output FILE", output.document)};
    }
    if (options.Get("--jobs")) {
        return Error{Tr("--jobs goes with --output-dir")};
    }
    return output;
}

// Settles all options first, as usage errors, and then branches: many groups go to ReportMany, a
// single one is analysed and handed to EmitResults.
int Invocation::Report(const Options& options) {
    Result<AnalysisOptions> analysis = AnalysisOptionsOf(options);
    if (!analysis) {
        return Usage(analysis.error().message);
    }
    Result<ReportOutput> output = ReportOutputOf(options);
    if (!output) {
        return Usage(output.error().message);
    }
    // Has to come before NeedOnePath, since the batch form takes several paths.
    if (options.Get("--output-dir")) {
        return ReportMany(options, analysis.value(), output->format);
    }
    if (std::optional<int> usage = NeedOnePath(options)) {
        return *usage;
    }
    // Made once and shared by the analysis and the output, so that sorting, separators and dates
    // follow one locale.
    const auto locale = CreateLocaleServices(environment_.localeId, environment_.fixedTime);
    Result<GroupAnalysis> group = AnalyseOnePath(options, analysis.value(), *locale);
    if (!group) {
        return Refused(group.error());
    }
    return EmitResults(options, group->results, output.value(), *locale);
}

// Chooses the writer for results already computed. JSON, xlsx and csv are made straight from the
// results; rtf, pdf and plain text share the report lines built halfway down, so a change in
// WriteReport reaches all three.
int Invocation::EmitResults(const Options& options, const AnalysisResults& results,
                            const ReportOutput& output, const LocaleServices& locale) {
    // `document` is empty in this case, so JSON has to be tested through `format`.
    if (output.format == ResultsFormat::Json) {
        const std::string json = ResultsToJson(results);
        return Emit(options, json, json);
    }
    if (output.document == "xlsx") {
        // The current date and time go into the workbook. Nothing is passed for standard output
        // because ReportOutputOf insists on a file.
        Result<std::string> workbook = WriteExcelWorkbook(results, locale.CurrentDateTime());
        if (!workbook) {
            return Refused(workbook.error());
        }
        return Emit(options, workbook.value(), {});
    }
    if (output.document == "csv") {
        return EmitTable(options, results);
    }
    // From here on the output is based on the lines of the text report.
    ReportLines report;
    WriteReport(results, locale, report);
    if (output.document == "rtf") {
        const std::string rtf = WriteRtfReport(report.Lines(), results.group.code, locale.CurrentDateTime());
        return Emit(options, rtf, rtf);
    }
    if (output.document == "pdf") {
        // Copied into a vector because the list is used twice below: for the pages and for finding
        // the report's date.
        const std::vector<std::string> lines(report.Lines().begin(), report.Lines().end());
        // The document takes its date and time from the report's own lines, so that it agrees with
        // the printed text; the current time serves when the lines contain none.
        Result<std::string> pdf =
            Render(ReportDocumentJob(lines, ChartDataFromResults(results, locale.DecimalSeparator()),
                                     ReportDateTime(lines).value_or(locale.CurrentDateTime())));
        if (!pdf) {
            return Refused(pdf.error());
        }
        return Emit(options, pdf.value(), {});
    }
    // Only the form that will be used is built. A file gets the encoded form, standard output the
    // joined lines, as the help describes for --output.
    const bool toFile = options.Get("--output") != nullptr;
    const std::string fileBytes = toFile ? EncodeReportFile(report.Lines()) : std::string();
    const std::string text = toFile ? std::string() : JoinReportLines(report.Lines());
    return Emit(options, fileBytes, text);
}

// "800x600": two whole numbers of pixels within the chart's bounds.
std::optional<std::pair<int, int>> ParseChartSize(const std::string& text) {
    // For "800x600" x is 3; the part before it gives 800 and the part after it 600. A capital X
    // separates as well.
    const std::size_t x = text.find_first_of("xX");
    // Each side needs one to five digits. The first search must stop exactly at x, so everything
    // before it is a digit; the second must find nothing, which refuses "800x600x2". Five digits
    // also keep atoi from overflowing.
    if (x == std::string::npos || x == 0 || x + 1 == text.size() || x > 5 || text.size() - x - 1 > 5 ||
        text.find_first_not_of("0123456789", 0) != x ||
        text.find_first_not_of("0123456789", x + 1) != std::string::npos) {
        return std::nullopt;
    }
    const int width = std::atoi(text.substr(0, x).c_str());
    const int height = std::atoi(text.substr(x + 1).c_str());
    // Five digits still allow 99999, so the bounds are checked on the numbers: "100x600" and
    // "800x20000" are both refused.
    if (width < MinChartSide || width > MaxChartSide || height < MinChartSide || height > MaxChartSide) {
        return std::nullopt;
    }
    return std::pair{width, height};
}

// The one place where this class hands drawing to the separate program; PDF reports and PNG charts
// both pass through it.
Result<std::string> Invocation::Render(const RenderJob& job) {
    return RenderWithProgram(job);
}

// Checks kind, file ending, size and outlier factor before it opens the group, so a mistake in the
// call is reported without waiting for the analysis. The drawing is built once as a scene and then
// written as SVG here or turned into PNG by Render.
int Invocation::Chart(const Options& options) {
    if (std::optional<int> usage = NeedOnePath(options)) {
        return *usage;
    }
    const std::string* kindName = options.Get("--kind");
    if (!kindName) {
        return Usage(Tr("chart needs --kind ranking|importance|scale|shares|experts|agreement"));
    }
    // Translates the name before anything else uses it; the result is dereferenced below without
    // another test.
    const std::optional<ChartKind> kind = ChartKindFromName(*kindName);
    if (!kind) {
        return Usage(Tr("the chart kind \"{0}\" is not one of ranking, importance, scale, shares, experts, "
                        "agreement",
                        QuoteForMessage(*kindName)));
    }
    const std::string* output = options.Get("--output");
    if (!output) {
        return Usage(Tr("chart needs --output FILE.svg or FILE.png"));
    }
    // The ending chooses the format, in either case: "A.SVG" is an SVG file. With neither ending
    // there is nothing to choose by, so the call is refused.
    const bool svg = EndsWithAsciiNoCase(*output, ".svg");
    if (!svg && !EndsWithAsciiNoCase(*output, ".png")) {
        return Usage(Tr("the chart's file \"{0}\" must end in .svg or .png", QuoteForMessage(*output)));
    }
    // The default size, replaced as a pair when --size is given; width and height cannot be set
    // separately.
    std::pair<int, int> size{static_cast<int>(DefaultChartWidth), static_cast<int>(DefaultChartHeight)};
    if (const std::string* text = options.Get("--size")) {
        const std::optional<std::pair<int, int>> parsed = ParseChartSize(*text);
        if (!parsed) {
            return Usage(Tr("the size \"{0}\" is not WIDTHxHEIGHT in pixels, each from {1} to {2}",
                            QuoteForMessage(*text), static_cast<int>(MinChartSide),
                            static_cast<int>(MaxChartSide)));
        }
        size = *parsed;
    }
    Result<AnalysisOptions> analysis = AnalysisOptionsOf(options);
    if (!analysis) {
        return Usage(analysis.error().message);
    }
    const auto locale = CreateLocaleServices(environment_.localeId, environment_.fixedTime);
    Result<GroupAnalysis> group = AnalyseOnePath(options, analysis.value(), *locale);
    if (!group) {
        return Refused(group.error());
    }
    // Both formats start from this same scene, so their layout does not depend on the file type.
    const ChartScene scene = BuildChart(
        *kind, ChartDataFromResults(group->results, locale->DecimalSeparator()), size.first, size.second);
    if (svg) {
        // Emit receives a view of the string returned by WriteSvg, which lives until the call has
        // finished.
        return Emit(options, WriteSvg(scene), {});
    }
    RenderJob job;
    job.scenes.push_back(scene);
    Result<std::string> png = Render(job);
    if (!png) {
        return Refused(png.error());
    }
    return Emit(options, png.value(), {});
}

// Collects everything the batch needs in a request, makes the output folder and runs it. Mistakes
// in the call are found before the folder is made. Groups are refused one by one, and a single
// refusal is enough for status 1.
int Invocation::ReportMany(const Options& options, const AnalysisOptions& analysis, ResultsFormat format) {
    BatchRequest request;
    for (const std::string& operand : options.operands) {
        // A group name found in the folders in use; otherwise the path as given, refused in its turn.
        Result<fs::path> resolved = ResolveGroupPath(operand, environment_.userFolders, err_);
        request.paths.push_back(resolved ? std::move(resolved).value() : PathFromUtf8(operand));
    }
    // Output files are named after the group code, so "a/K1" and "b/K1" would write the same file.
    // The check needs the complete list and therefore follows the loop.
    if (std::optional<std::string> duplicates = DuplicateGroupCodes(request.paths)) {
        return Usage(*duplicates);
    }
    // hardware_concurrency may return 0 when the number is unknown; the clamp turns that into 1
    // and caps very large machines at kMaxJobs.
    request.jobs = static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, unsigned{kMaxJobs}));
    if (const std::string* text = options.Get("--jobs")) {
        Result<int> jobs = ParseJobs(*text);
        if (!jobs) {
            return Usage(jobs.error().message);
        }
        request.jobs = jobs.value();
    }
    // Dereferenced without a test because Report calls this method only when the option is
    // present.
    request.outputFolder = PathFromUtf8(*options.Get("--output-dir"));
    std::error_code error;
    // Follows symbolic links, so a link to a folder is accepted as the output folder.
    if (!fs::is_directory(request.outputFolder, error)) {
        // symlink_status looks at the link itself, so a link that leads nowhere counts as existing
        // and gets this message instead of an attempt to make a folder in its place.
        if (fs::exists(fs::symlink_status(request.outputFolder, error))) {
            return Refused(Error{Tr("{0} is not a folder.", DisplayPath(request.outputFolder))});
        }
        // create_directories also returns false when the folder is already there, for instance
        // because another process has just made it. Only a set error code is a failure. Missing
        // parent folders are made too.
        if (!fs::create_directories(request.outputFolder, error) && error) {
            return Refused(Error{Tr("{0}: the folder cannot be made ({1}).",
                                    DisplayPath(request.outputFolder), SystemErrorText(error))});
        }
    }
    request.format = format;
    request.outlierFactor = analysis.outlierFactor;
    request.statistics = analysis.statistics;
    request.localeId = environment_.localeId;
    request.fixedTime = environment_.fixedTime;

    // Stays empty unless the error stream is a terminal, so that a log file is not filled with
    // progress bars.
    std::function<void(std::size_t, std::size_t)> progress;
    if (environment_.errorsToTerminal) {
        progress = [this](std::size_t done, std::size_t total) {
            constexpr std::size_t kWidth = 40;
            // With 3 of 8 groups done, 3 * 40 / 8 = 15 marks are filled and 25 are dots. A total
            // of 0 shows a full bar and avoids dividing by zero.
            const std::size_t filled = total == 0 ? kWidth : done * kWidth / total;
            // The carriage return draws each state over the last one. There is no line break to
            // end the line, so it is flushed explicitly.
            err_ << "\r[" << std::string(filled, '#') << std::string(kWidth - filled, '.') << "] " << done
                 << "/" << total << std::flush;
        };
    }
    const BatchOutcome outcome = RunBatchReports(request, key_, progress);
    if (progress) {
        // Blanks the bar before the refusals are printed. The bar takes 42 characters and a space,
        // which leaves 17 of the 60 for the counts.
        err_ << "\r" << std::string(60, ' ') << "\r";
    }
    // Printed after the run and not during it, so that the messages do not mix with the progress
    // bar.
    for (const std::string& refusal : outcome.refusals) {
        err_ << "zevo-pair: " << refusal << "\n";
    }
    // The first number selects singular or plural; the three after it fill the placeholders. This
    // summary goes to standard output, while bar and refusals go to the error stream.
    out_ << TrN("{0} group: {1} done, {2} refused", "{0} groups: {1} done, {2} refused", request.paths.size(),
                request.paths.size(), outcome.written, outcome.refusals.size())
         << "\n";
    // Flushed before the stream is tested, so that a summary that could not be written also leads
    // to status 1.
    out_.flush();
    return outcome.refusals.empty() && out_ ? kSuccess : kRefused;
}

// Takes the path as one file exactly as given; group codes are not looked up. The input is read
// completely before Emit opens the output.
int Invocation::Decipher(const Options& options) {
    if (std::optional<int> usage = NeedOnePath(options)) {
        return *usage;
    }
    const fs::path input = PathFromUtf8(options.operands[0]);
    if (Status checked = CheckFileBeforeReading(options, input); !checked) {
        return Refused(checked.error());
    }
    // The longest text one call deciphers, with room for a final line break.
    Result<std::string> text = ReadWholeFile(input, 2 * Pc1MaxDecipherBytes + 2);
    if (!text) {
        return Refused(text.error());
    }
    // The key was put in place by Run, so a ZEVO_PAIR_KEY setting applies here as well.
    const std::string plain = Pc1Decipher(key_.bytes(), text.value(), text->size());
    // The same bytes go to a file or to standard output, with no conversion of encoding or line
    // ends.
    return Emit(options, plain, plain);
}

// The counterpart of Decipher, with the same checks. The size limit here applies to the plain
// bytes, before they grow into letters.
int Invocation::Encipher(const Options& options) {
    if (std::optional<int> usage = NeedOnePath(options)) {
        return *usage;
    }
    const fs::path input = PathFromUtf8(options.operands[0]);
    if (Status checked = CheckFileBeforeReading(options, input); !checked) {
        return Refused(checked.error());
    }
    Result<std::string> plain = ReadWholeFile(input, Pc1MaxEncipherBytes);
    if (!plain) {
        return Refused(plain.error());
    }
    const std::string letters = Pc1Encipher(key_.bytes(), plain.value(), plain->size());
    return Emit(options, letters, letters);
}

// Opens a group folder and saves its content as a single file. It resolves and checks the path
// itself instead of using AnalyseOnePath, because it needs the opened group and no analysis.
int Invocation::Pack(const Options& options) {
    if (std::optional<int> usage = NeedOnePath(options)) {
        return *usage;
    }
    // Required here and not in Run, which knows which options are allowed but not which are
    // needed.
    const std::string* output = options.Get("--output");
    if (!output) {
        return Usage(Tr("pack needs --output FILE"));
    }
    const auto locale = CreateLocaleServices(environment_.localeId, environment_.fixedTime);
    const Result<fs::path> resolved = ResolveGroupPath(options.operands[0], environment_.userFolders, err_);
    if (!resolved) {
        return Refused(resolved.error());
    }
    const fs::path& path = resolved.value();
    // The existence check inside gives a missing path its own message, before the one below about
    // the kind of path.
    if (Status checked = CheckGroupBeforeReading(options, path, *locale); !checked) {
        return Refused(checked.error());
    }
    // An answer file inside a group folder leads to the whole folder. A group data file has no
    // such folder and is refused, since it is already in the form that pack makes.
    const std::optional<fs::path> folder = GroupFolderOf(path);
    if (!folder) {
        return Refused(
            Error{Tr("{0} is neither a group folder nor an answer file (*Pair.cry).", DisplayPath(path))});
    }
    // Passed to OpenGroupFolder and then saved, so both calls must get this same object, in this
    // order.
    LineBuffer buffer;
    Result<OpenedGroup> group = OpenGroupFolder(*folder, key_, *locale, buffer);
    if (!group) {
        return Refused(group.error());
    }
    // Writes through its own function and not through Emit, using the rows and object names of the
    // group just opened. A successful pack prints nothing.
    if (Status saved =
            SaveGroupDataFile(buffer, PathFromUtf8(*output), key_, group->rows, group->objects.objectNames);
        !saved) {
        return Refused(saved.error());
    }
    return kSuccess;
}

// Here --output-dir names the group folder to fill, not a folder of reports as it does for report.
// The input path is handed on as typed, and the command's status is returned unchanged.
int Invocation::Import(const Options& options) {
    if (std::optional<int> usage = NeedOnePath(options)) {
        return *usage;
    }
    const std::string* folder = options.Get("--output-dir");
    if (!folder) {
        return Usage(Tr("import needs --output-dir GROUP_FOLDER"));
    }
    const auto locale = CreateLocaleServices(environment_.localeId, environment_.fixedTime);
    return RunImportCommand(options.operands[0], *folder, key_, *locale, err_);
}

// Needs a file name and a valid dialect before it resolves the path. The shared checks then run on
// the resolved path, so --output cannot name a file of the group being exported.
int Invocation::Export(const Options& options) {
    if (std::optional<int> usage = NeedOnePath(options)) {
        return *usage;
    }
    const std::string* output = options.Get("--output");
    if (!output) {
        return Usage(Tr("export needs --output FILE.csv"));
    }
    Result<CsvDialect> dialect = CsvDialectOf(options);
    if (!dialect) {
        return Usage(dialect.error().message);
    }
    const auto locale = CreateLocaleServices(environment_.localeId, environment_.fixedTime);
    const Result<fs::path> path = ResolveGroupPath(options.operands[0], environment_.userFolders, err_);
    if (!path) {
        return Refused(path.error());
    }
    if (Status checked = CheckGroupBeforeReading(options, path.value(), *locale); !checked) {
        return Refused(checked.error());
    }
    // The command takes its path as UTF-8 text, so the resolved path is converted back; passing
    // the operand would lose a group code's resolution.
    return RunExportCommand(PathUtf8(path.value()), *output, key_, *locale, err_, dialect.value());
}

// Collects the settings of the server and hands over to RunServe, whose status becomes the exit
// status. The address is checked before the folders, so a bad --listen does not cause folders to
// be made.
int Invocation::Serve(const Options& options) {
    // Run lets serve through without a path but does not refuse one, so that is done here.
    if (!options.operands.empty()) {
        return Usage(Tr("serve takes no path"));
    }
    ServeOptions serve;
    Result<ListenAddress> listen =
        ParseListenAddress(options.Get("--listen") ? *options.Get("--listen") : DefaultListenAddress);
    if (!listen) {
        return Usage(listen.error().message);
    }
    serve.listen = listen.value();
    if (const std::string* root = options.Get("--root")) {
        serve.folders.base = PathFromUtf8(*root);
        // With --root the three folders must already exist, and the first one missing ends the
        // call. None is created, so a mistyped folder is not filled with new ones.
        for (const fs::path& folder :
             {serve.folders.Groups(), serve.folders.Data(), serve.folders.Results()}) {
            std::error_code error;
            if (!fs::is_directory(folder, error)) {
                return Refused(Error{
                    Tr("{0} is not a folder; --root names a folder that holds Groups, Data and Results.",
                       DisplayPath(folder))});
            }
        }
    } else {
        if (!environment_.userFolders) {
            return Refused(Error{Tr("the program's folders are not known here")});
        }
        // Without --root the usual folders are used, and true has them made if needed, as for
        // --paths.
        Result<UserFolders> folders = environment_.userFolders(true);
        if (!folders) {
            return Refused(folders.error());
        }
        serve.folders = folders.value();
    }
    serve.open = options.Get("--open") != nullptr;
    serve.key = key_;
    serve.localeId = environment_.localeId;
    serve.fixedTime = environment_.fixedTime;
    return RunServe(serve, out_, err_);
}

// Translates the options into a ScaleRequest; what is not given keeps the request's own default.
// The path is used as typed: there is no lookup of a group code here, unlike in report, chart,
// export and pack.
int Invocation::Scale(const Options& options) {
    if (std::optional<int> usage = NeedOnePath(options)) {
        return *usage;
    }
    ScaleRequest request;
    request.path = options.operands[0];
    if (const std::string* text = options.Get("--model")) {
        Result<JudgementModel> model = ParseScaleModel(*text);
        if (!model) {
            return Usage(model.error().message);
        }
        request.model = model.value();
    }
    if (const std::string* text = options.Get("--format")) {
        Result<ScaleFormat> format = ParseScaleFormat(*text);
        if (!format) {
            return Usage(format.error().message);
        }
        request.format = format.value();
    }
    if (const std::string* output = options.Get("--output")) {
        request.output = *output;
    }
    const auto locale = CreateLocaleServices(environment_.localeId, environment_.fixedTime);
    // Uses `options` for the --output check, so it works on the same file name that was copied
    // into the request above.
    if (Status checked = CheckGroupBeforeReading(options, PathFromUtf8(request.path), *locale); !checked) {
        return Refused(checked.error());
    }
    return RunScaleCommand(request, key_, *locale, out_, err_);
}

} // namespace

// Gathers what the rest of this code needs from the process: key, locale, terminal and folders.
// Other callers of RunZevoPair can fill a CliEnvironment themselves and so run commands
// independently of the real environment.
CliEnvironment CliEnvironmentFromProcess() {
    CliEnvironment environment;
    // An unset variable leaves the setting empty and the built-in key in use. A variable that is
    // set but blank still counts as a setting and goes through CipherKey::FromSetting.
    if (const char* key = std::getenv(CipherKeyVariable)) {
        environment.keySetting = key;
    }
    environment.localeId = LocaleIdFromEnvironment();
    // Asks about the error stream because the progress bar is drawn there; redirecting standard
    // output alone keeps the bar.
    environment.errorsToTerminal = ::isatty(STDERR_FILENO) == 1;
    // Stored as a function, so the folders are looked up, or made, only when a command asks for
    // them.
    environment.userFolders = [](bool make) { return UserFoldersOfThisProgram(std::nullopt, make); };
    return environment;
}

// Expects the arguments without the program's name, so args[0] is the command. A new Invocation
// for each call means that no key or option carries over from one call to the next.
int RunZevoPair(const std::vector<std::string>& args, const CliEnvironment& environment, std::ostream& out,
                std::ostream& err) {
    return Invocation(environment, out, err).Run(args);
}

} // namespace zevo
