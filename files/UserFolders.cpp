#include "files/UserFolders.h"

#include <cstdlib>
#include <string_view>
#include <system_error>
#include <utility>

#include "files/FileIO.h"

#ifdef _WIN32
#include <windows.h>

#include <knownfolders.h>
#include <shlobj.h>
#include <string>
#else
#include <unistd.h>
#endif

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
    return Error{"Cannot make the folder " + DisplayPath(folder) + ": " + error.message() + "."};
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
                                : Error{"Cannot use " + DisplayPath(folder) + ": it is not a folder."};
    }
    if (samples.empty() || !IsFolder(samples)) {
        return {};
    }
    fs::copy(samples, folder, fs::copy_options::recursive | fs::copy_options::skip_existing, error);
    if (error) {
        return Error{"Cannot copy the samples from " + DisplayPath(samples) + " into " + DisplayPath(folder) +
                     ": " + error.message() + "."};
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
    constexpr std::string_view key = "XDG_DOCUMENTS_DIR=\"";
    if (!line.starts_with(key) || line.size() < key.size() + 1 || line.back() != '"') {
        return std::nullopt;
    }
    std::string_view raw = line.substr(key.size(), line.size() - key.size() - 1);
    fs::path start;
    if (raw == "$HOME" || raw.starts_with("$HOME/")) {
        start = home;
        raw.remove_prefix(std::string_view("$HOME").size());
    } else if (!raw.starts_with('/')) {
        return std::nullopt; // the file's format allows only these two forms
    }
    std::string rest;
    for (std::size_t k = 0; k < raw.size(); ++k) {
        if (raw[k] == '\\' && k + 1 < raw.size() &&
            std::string_view("$`\"\\").find(raw[k + 1]) != std::string_view::npos) {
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

#ifndef _WIN32
std::optional<std::string> Variable(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr) {
        return std::nullopt;
    }
    return std::string(value);
}
#endif

} // namespace

bool IsWritableFolder(const fs::path& folder) {
    if (!IsFolder(folder)) {
        return false;
    }
#ifdef _WIN32
    // Access rights on Windows are not in the attributes: only a try tells. The probe file goes away
    // when its handle closes.
    fs::path probe = folder / (".zevo-pair-probe-" + std::to_string(GetCurrentProcessId()));
    const HANDLE handle =
        CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                    FILE_ATTRIBUTE_TEMPORARY | FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        return GetLastError() == ERROR_FILE_EXISTS;
    }
    CloseHandle(handle);
    return true;
#else
    return ::access(folder.c_str(), W_OK | X_OK) == 0;
#endif
}

Result<UserFolders> ChooseUserFolders(const UserFolderSources& sources) {
    const UserFolders beside{.base = sources.programFolder, .perUser = false};
    if (!sources.programFolder.empty() && sources.isWritableFolder(beside.Groups()) &&
        sources.isWritableFolder(beside.Data()) && sources.isWritableFolder(beside.Results())) {
        return beside;
    }
    if (sources.documentsFolder.empty()) {
        return Error{"There is no folder for Groups, Data and Results: they are missing or not writable "
                     "beside the program in " +
                     DisplayPath(sources.programFolder) + ", and the user's Documents folder is not known."};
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
        {mine.Groups(), sources.examplesFolder.empty() ? fs::path() : sources.examplesFolder / "Groups"},
        {mine.Data(), sources.examplesFolder.empty() ? fs::path() : sources.examplesFolder / "Data"},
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
        return Error{"The user's Documents folder is not known: HOME is not set to a folder."};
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

Result<fs::path> DocumentsFolderOfUser() {
#ifdef _WIN32
    PWSTR folder = nullptr;
    const HRESULT found = SHGetKnownFolderPath(FOLDERID_Documents, KF_FLAG_CREATE, nullptr, &folder);
    fs::path documents;
    if (SUCCEEDED(found) && folder != nullptr) {
        documents = fs::path(folder);
    }
    CoTaskMemFree(folder);
    if (documents.empty()) {
        return Error{"The user's Documents folder is not known."};
    }
    return documents;
#else
    return XdgDocumentsFolder(Variable("HOME"), Variable("XDG_CONFIG_HOME"));
#endif
}

fs::path RunningProgramFolder() {
#ifdef _WIN32
    std::wstring name(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
        if (length == 0) {
            return {};
        }
        if (length < name.size()) {
            name.resize(length);
            return fs::path(name).parent_path();
        }
        name.resize(name.size() * 2);
    }
#else
    std::error_code error;
    const fs::path executable = fs::read_symlink("/proc/self/exe", error);
    return error ? fs::path() : executable.parent_path();
#endif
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
