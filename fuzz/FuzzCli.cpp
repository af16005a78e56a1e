// Runs the command line in-process with arguments from the fuzz input, in a scratch folder that holds a
// few groups made by our own writers. Whatever the arguments: the exit status is 0, 1 or 2; a refusal
// (1 or 2) leaves every file as it was and makes none (a batch that refuses some groups only writes into
// its output folder); a success makes or changes nothing but its output; no temporary file is left; and
// the messages hold no control character.
//
// The scratch folder is the working folder, so that relative paths stay in it: run the target with an
// absolute -artifact_prefix (fuzz/run-all does), or a finding is written into the scratch folder.
//
// The input: a byte of flags (below), then fields separated by zero bytes. The first is the locale id,
// '/', the key setting (its first 17 bytes); every later field is one argument.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

#include <nlohmann/json.hpp>

#include "FuzzGroups.h"
#include "FuzzSupport.h"
#include "cli/Cli.h"

namespace {

using namespace zevo;
namespace fs = std::filesystem;

constexpr std::size_t MaxArguments = 16;
constexpr std::size_t MaxKeyBytes = 17;

// Flags of the input's first byte.
constexpr unsigned KeySet = 1;
constexpr unsigned ErrorsToTerminal = 2;

// Every entry below the scratch folder, by its path relative to it: a folder's content is empty, a
// file's is its bytes after a mark.
using Snapshot = std::map<std::string, std::string>;

Snapshot TakeSnapshot() {
    Snapshot snapshot;
    const fs::path& root = fuzz::ScratchFolder();
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root)) {
        const std::string relative = entry.path().lexically_relative(root).string();
        if (entry.is_directory()) {
            snapshot.emplace(relative, std::string());
        } else {
            snapshot.emplace(relative, "file:" + fuzz::ReadFile(entry.path()));
        }
    }
    return snapshot;
}

// An argument kept inside the scratch folder: no absolute path and no way up out of it. What stays is
// still anything the parser may meet.
std::string Confined(std::string_view text) {
    std::string arg(text);
    for (std::size_t at; (at = arg.find("..")) != std::string::npos;) {
        arg[at + 1] = '_';
    }
    for (std::size_t k = 0; k < arg.size(); ++k) {
        if (arg[k] == '/' && (k == 0 || arg[k - 1] == '=')) {
            arg[k] = '_';
        }
    }
    return arg;
}

// The output paths the arguments name, read as the command line reads its options: every option but
// --statistics takes a value, in the next argument or after '='; "--" ends the options.
struct Outputs {
    std::optional<std::string> file;
    std::optional<std::string> folder;
    std::optional<std::string> format;
    bool help = false; // the help is asked for among the options: it is all that is printed
};

Outputs OutputsOf(const std::vector<std::string>& args) {
    Outputs outputs;
    for (std::size_t k = 1; k < args.size(); ++k) {
        const std::string& arg = args[k];
        if (arg == "--") {
            break;
        }
        if (!arg.starts_with("-") || arg == "-") {
            continue;
        }
        if (arg == "--help" || arg == "-h") {
            outputs.help = true;
            break;
        }
        std::string name = arg;
        std::optional<std::string> value;
        if (const std::size_t eq = arg.find('='); arg.starts_with("--") && eq != std::string::npos) {
            name = arg.substr(0, eq);
            value = arg.substr(eq + 1);
        } else if (arg != "--statistics" && k + 1 < args.size()) {
            value = args[++k];
        }
        if (name == "--output") {
            outputs.file = value;
        } else if (name == "--output-dir") {
            outputs.folder = value;
        } else if (name == "--format") {
            outputs.format = value;
        }
    }
    return outputs;
}

// The path relative to the scratch folder that an output argument names.
std::string InScratch(const std::string& path) {
    fs::path normal = fs::absolute(path).lexically_normal();
    if (!normal.has_filename()) {
        normal = normal.parent_path();
    }
    return normal.lexically_relative(fuzz::ScratchFolder()).string();
}

bool IsWithin(const std::string& entry, const std::string& folder) {
    return folder == "." || entry == folder || (entry.starts_with(folder) && entry[folder.size()] == '/') ||
           (folder.starts_with(entry) && folder[entry.size()] == '/'); // a folder made on the way to it
}

// A report saved with --output: Windows-1251 lines, each ended by CR LF, without control characters.
void CheckSavedReport(std::string_view bytes) {
    fuzz::Require(bytes.ends_with("\r\n"), "a saved report ends with CR LF");
    for (std::size_t k = 0; k < bytes.size(); ++k) {
        if (bytes[k] == '\r') {
            fuzz::Require(k + 1 < bytes.size() && bytes[k + 1] == '\n', "a saved CR is followed by LF");
            ++k;
        } else {
            fuzz::Require(!fuzz::HasControlCharacter(bytes.substr(k, 1)),
                          "a saved line holds no control character");
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    static const bool inScratch = ::chdir(fuzz::ScratchFolder().c_str()) == 0;
    fuzz::Require(inScratch, "the scratch folder is the working folder");

    const unsigned flags = size == 0 ? 0u : data[0];
    const std::string_view input(reinterpret_cast<const char*>(data) + (size == 0 ? 0 : 1),
                                 size == 0 ? 0 : size - 1);
    const std::vector<std::string_view> fields = fuzz::Split(input, fuzz::FileSeparator);
    const std::string_view setting = fields.front();
    const std::size_t slash = std::min(setting.find('/'), setting.size());

    CliEnvironment environment;
    environment.localeId = std::string(setting.substr(0, slash));
    if ((flags & KeySet) != 0) {
        environment.keySetting =
            std::string(setting.substr(std::min(slash + 1, setting.size()), MaxKeyBytes));
    }
    environment.errorsToTerminal = (flags & ErrorsToTerminal) != 0;
    environment.fixedTime = std::chrono::system_clock::time_point(std::chrono::seconds(1352110830));
    std::vector<std::string> args;
    for (std::size_t k = 1; k < fields.size() && args.size() < MaxArguments; ++k) {
        args.push_back(Confined(fields[k]));
    }

    // A server would run until a signal: its arguments are fuzzed, its serving has a target of its own.
    if (!args.empty() && args[0] == "serve") {
        return 0;
    }
    fuzz::EmptyScratchFolder();
    fuzz::WriteSampleGroups(fuzz::ScratchFolder());
    const Snapshot before = TakeSnapshot();
    std::ostringstream out;
    std::ostringstream err;
    const int status = RunZevoPair(args, environment, out, err);
    const Snapshot after = TakeSnapshot();

    fuzz::Require(status == 0 || status == 1 || status == 2, "the exit status is 0, 1 or 2");
    const std::string messages = err.str();
    for (const char ch : messages) {
        const bool lineEnd = ch == '\n' || (ch == '\r' && environment.errorsToTerminal);
        fuzz::Require(lineEnd || !fuzz::HasControlCharacter(std::string_view(&ch, 1)),
                      "the messages hold no control character");
    }
    fuzz::Require(status == 0 || !messages.empty(), "a refusal says why");

    const Outputs outputs = OutputsOf(args);
    if (status == 0 && !outputs.help && args.size() > 1 && !outputs.folder) {
        const std::string written = outputs.file ? fuzz::ReadFile(*outputs.file) : out.str();
        if (args[0] == "report" && outputs.format == "json") {
            fuzz::Require(nlohmann::json::accept(written), "the JSON output parses");
        } else if (args[0] == "report" && outputs.format == "rtf") {
            // Plain ASCII: everything else travels as \uN and \'hh.
            fuzz::Require(written.starts_with("{\\rtf1\\ansi\\ansicpg1251") && written.ends_with("}\n") &&
                              std::ranges::all_of(written, [](char c) { return c > 0 && c < 0x7F; }),
                          "an RTF report is one ASCII group");
        } else if (args[0] == "report" && outputs.format == "csv") {
            fuzz::Require(written.ends_with("\r\n"), "a table ends with CR LF");
        } else if (args[0] == "report" && (outputs.format == "xlsx" || outputs.format == "pdf")) {
            // Binary files, read back by their own readers in the export tests.
        } else if (args[0] == "report" && outputs.file) {
            CheckSavedReport(written);
        } else if (args[0] == "report") {
            // What reaches the terminal: UTF-8 lines without control characters.
            fuzz::Require(fuzz::IsValidUtf8(written), "the report on standard output is UTF-8");
            for (const std::string_view line : fuzz::Split(written, '\n')) {
                fuzz::Require(!fuzz::HasControlCharacter(line), "no control character reaches the terminal");
            }
        } else if (args[0] == "encipher") {
            fuzz::Require(written.size() % 2 == 0 &&
                              written.find_first_not_of("abcdefghijklmnop") == std::string::npos,
                          "an enciphered file is pairs of the letters a to p");
        }
    }
    const bool batch = !args.empty() && args[0] == "report" && outputs.folder && !outputs.file;
    std::optional<std::string> allowedFile;
    std::optional<std::string> allowedFolder;
    if (batch && status != 2) {
        // A batch writes every group it accepts, even when it refuses others.
        allowedFolder = InScratch(*outputs.folder);
    } else if (status == 0 && outputs.folder) {
        // An import writes the group folder it names.
        allowedFolder = InScratch(*outputs.folder);
    } else if (status == 0 && outputs.file) {
        allowedFile = InScratch(*outputs.file);
    }
    const auto allowed = [&](const std::string& entry) {
        return (allowedFile && entry == *allowedFile) || (allowedFolder && IsWithin(entry, *allowedFolder));
    };
    for (const auto& [entry, content] : after) {
        const auto was = before.find(entry);
        if (was == before.end()) {
            // A temporary file left behind shows here too: its name is none of the outputs.
            fuzz::Require(allowed(entry), "no file is made but the output");
        } else if (was->second != content) {
            fuzz::Require(allowed(entry), "no file is changed but the output");
        }
    }
    for (const auto& [entry, content] : before) {
        fuzz::Require(after.contains(entry) || allowed(entry), "no file is removed");
    }
    return 0;
}
