#include "files/UserFolders.h"

#include <string_view>
#include <system_error>
#include <utility>

#include "core/Messages.h"
#include "files/FileIO.h"

// The data and helper folders of the installation relative to its program folder, as the build's
// install layout has them.
#ifndef ZEVO_EXAMPLES_FROM_PROGRAM
#define ZEVO_EXAMPLES_FROM_PROGRAM "../share/zevo-pair/examples"
#endif
#ifndef ZEVO_HELPERS_FROM_PROGRAM
#define ZEVO_HELPERS_FROM_PROGRAM "../libexec/zevo-pair"
#endif

namespace zevo {
namespace {

namespace fs = std::filesystem;

bool IsFolder(const fs::path& path) {
    std::error_code error;
    return fs::is_directory(path, error);
}

Error CannotMake(const fs::path& folder, const std::error_code& error) {
    return Error{Tr("Cannot make the folder {0}: {1}.", DisplayPath(folder), SystemErrorText(error))};
}

// Makes `folder` when missing; when this call made it, fills it with a copy of `samples` (when there).
Status MakeFolderWithSamples(const fs::path& folder, const fs::path& samples) {
    std::error_code error;
    const bool made = fs::create_directory(folder, error);
    if (error) {
        return CannotMake(folder, error);
    }
    if (!made) {
        // Someone else's folder, or one the user has emptied on purpose: never refilled.
        return IsFolder(folder) ? Status()
                                : Error{Tr("Cannot use {0}: it is not a folder.", DisplayPath(folder))};
    }
    if (samples.empty() || !IsFolder(samples)) {
        return {};
    }
    // Entry by entry: copying a whole folder into one that exists fails in some standard libraries.
    for (fs::recursive_directory_iterator entry(samples, error), end; !error && entry != end;
         entry.increment(error)) {
        const fs::path target = folder / entry->path().lexically_relative(samples);
        std::error_code copied;
        if (entry->is_directory(copied)) {
            fs::create_directory(target, copied);
        } else if (entry->is_regular_file(copied)) {
            fs::copy_file(entry->path(), target, fs::copy_options::skip_existing, copied);
        }
        // The file that failed is named: a half-filled folder is not refilled at the next start.
        if (copied) {
            return Error{Tr("Cannot copy the sample {0} to {1}: {2}.", DisplayPath(entry->path()),
                            DisplayPath(target), SystemErrorText(copied))};
        }
    }
    if (error) {
        return Error{Tr("Cannot copy the samples from {0} into {1}: {2}.", DisplayPath(samples),
                        DisplayPath(folder), SystemErrorText(error))};
    }
    return {};
}

// The value of a line `XDG_DOCUMENTS_DIR="..."` of user-dirs.dirs, as the shell that sources the file
// reads it; nullopt for any other line.
std::optional<fs::path> DocumentsLine(std::string_view line, const fs::path& home) {
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) {
        line.remove_prefix(1);
    }
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t' || line.back() == '\r')) {
        line.remove_suffix(1);
    }
    constexpr std::string_view key = "XDG_DOCUMENTS_DIR=";
    if (!line.starts_with(key)) {
        return std::nullopt;
    }
    std::string_view raw = line.substr(key.size());
    // The file writes the value in double quotes; a hand-edited one without them reads the same in the
    // shell (and in Qt) as long as it has no blank or quote.
    const bool quoted = raw.starts_with('"');
    if (quoted) {
        if (raw.size() < 2 || !raw.ends_with('"')) {
            return std::nullopt;
        }
        raw = raw.substr(1, raw.size() - 2);
    } else if (raw.find_first_of(" \t\"'") != std::string_view::npos) {
        return std::nullopt;
    }
    fs::path start;
    if (raw == "$HOME" || raw.starts_with("$HOME/")) {
        start = home;
        raw.remove_prefix(std::string_view("$HOME").size());
    } else if (!raw.starts_with('/')) {
        return std::nullopt; // the file's format allows only these two forms
    }
    std::string rest;
    for (std::size_t k = 0; k < raw.size(); ++k) {
        // In double quotes a backslash escapes only these; outside them, any character.
        if (raw[k] == '\\' && k + 1 < raw.size() &&
            (!quoted || std::string_view("$`\"\\").find(raw[k + 1]) != std::string_view::npos)) {
            ++k;
        }
        rest += raw[k];
    }
    while (rest.starts_with('/') && !start.empty()) {
        rest.erase(0, 1);
    }
    const fs::path folder = start.empty() ? fs::path(rest) : (rest.empty() ? start : start / rest);
    return folder.lexically_normal();
}

} // namespace

Result<UserFolders> ChooseUserFolders(const UserFolderSources& sources) {
    const UserFolders beside{.base = sources.programFolder, .perUser = false};
    if (!sources.programFolder.empty() && sources.isWritableFolder(beside.Groups()) &&
        sources.isWritableFolder(beside.Data()) && sources.isWritableFolder(beside.Results())) {
        return beside;
    }
    if (sources.documentsFolder.empty()) {
        return Error{Tr("There is no folder for Groups, Data and Results: they are missing or not writable "
                        "beside the program in {0}, and the user's Documents folder is not known.",
                        DisplayPath(sources.programFolder))};
    }
    const UserFolders mine{.base = sources.documentsFolder / UserFoldersName, .perUser = true};
    if (!sources.makeFolders) {
        return mine;
    }
    std::error_code error;
    fs::create_directories(mine.base, error);
    if (error) {
        return CannotMake(mine.base, error);
    }
    const std::pair<fs::path, fs::path> folders[] = {
        {mine.Groups(),
         sources.examplesFolder.empty() ? fs::path() : sources.examplesFolder / GroupsFolderName},
        {mine.Data(), sources.examplesFolder.empty() ? fs::path() : sources.examplesFolder / DataFolderName},
        {mine.Results(), fs::path()}};
    for (const auto& [folder, samples] : folders) {
        if (const Status made = MakeFolderWithSamples(folder, samples); !made) {
            return made.error();
        }
    }
    return mine;
}

Result<fs::path> XdgDocumentsFolder(const std::optional<std::string>& home,
                                    const std::optional<std::string>& xdgConfigHome) {
    if (!home || home->empty() || !fs::path(*home).is_absolute()) {
        return Error{Tr("The user's Documents folder is not known: HOME is not set to a folder.")};
    }
    const fs::path homeFolder(*home);
    const fs::path configHome = xdgConfigHome && fs::path(*xdgConfigHome).is_absolute()
                                    ? fs::path(*xdgConfigHome)
                                    : homeFolder / ".config";
    std::optional<fs::path> documents;
    if (const Result<std::string> text = ReadWholeFile(configHome / "user-dirs.dirs", 1 << 16); text) {
        std::string_view rest = text.value();
        while (!rest.empty()) {
            const std::size_t end = rest.find('\n');
            // As when the shell sources the file, the last assignment holds.
            if (std::optional<fs::path> line = DocumentsLine(rest.substr(0, end), homeFolder)) {
                documents = std::move(line);
            }
            rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        }
    }
    return documents ? *documents : homeFolder / "Documents";
}

fs::path InstalledExamplesFolder(const fs::path& programFolder) {
    return (programFolder / ZEVO_EXAMPLES_FROM_PROGRAM).lexically_normal();
}

fs::path InstalledHelpersFolder(const fs::path& programFolder) {
    return (programFolder / ZEVO_HELPERS_FROM_PROGRAM).lexically_normal();
}

Result<UserFolders> UserFoldersOfThisProgram(const std::optional<fs::path>& documentsFolder,
                                             bool makeFolders) {
    UserFolderSources sources;
    sources.makeFolders = makeFolders;
    sources.programFolder = RunningProgramFolder();
    sources.examplesFolder = InstalledExamplesFolder(sources.programFolder);
    if (documentsFolder) {
        sources.documentsFolder = *documentsFolder;
    } else if (Result<fs::path> documents = DocumentsFolderOfUser(); documents) {
        sources.documentsFolder = std::move(documents).value();
    } else if (Result<UserFolders> portable = ChooseUserFolders(sources); portable) {
        return portable;
    } else {
        return documents.error();
    }
    return ChooseUserFolders(sources);
}

} // namespace zevo
