/*
 * Supplies the folder choice with facts about the running process, taken from its environment, its
 * access rights and its /proc link.
 */
#include "files/UserFolders.h"

// The Linux and other POSIX side of the user folders: rights, Documents, the running program.

#include <cstdlib>
#include <string>
#include <system_error>

#include <unistd.h>

namespace zevo {
namespace {

namespace fs = std::filesystem;

std::optional<std::string> Variable(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr) {
        return std::nullopt;
    }
    // Copied, since a later setenv may overwrite the storage getenv points into.
    return std::string(value);
}

} // namespace

bool IsWritableFolder(const fs::path& folder) {
    std::error_code error;
    if (!fs::is_directory(folder, error)) {
        return false;
    }
    // Creating a file in a folder takes search permission as well as write permission.
    return ::access(folder.c_str(), W_OK | X_OK) == 0;
}

Result<fs::path> DocumentsFolderOfUser() {
    return XdgDocumentsFolder(Variable("HOME"), Variable("XDG_CONFIG_HOME"));
}

fs::path RunningProgramFolder() {
    std::error_code error;
    const fs::path executable = fs::read_symlink("/proc/self/exe", error);
    // Empty when the link cannot be read; ChooseUserFolders then skips the portable layout.
    return error ? fs::path() : executable.parent_path();
}

} // namespace zevo
