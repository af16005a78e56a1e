#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "core/Result.h"

namespace zevo {

// Where the programs keep their work: group folders of answer files (Groups), group data files (Data)
// and saved reports (Results). A portable copy keeps them beside its executable; an installed program,
// whose folder is not the user's to write, keeps them in the user's Documents folder instead.

// The name of the folder below the user's Documents folder that holds the three per-user folders.
inline constexpr const char* UserFoldersName = "ZEVO-Pair";

struct UserFolders {
    std::filesystem::path base; // the folder holding Groups, Data and Results
    bool perUser = false;       // true: below the user's Documents folder; false: beside the executable

    std::filesystem::path Groups() const { return base / "Groups"; }
    std::filesystem::path Data() const { return base / "Data"; }
    std::filesystem::path Results() const { return base / "Results"; }
};

// Whether `folder` is a folder this process may create files in.
bool IsWritableFolder(const std::filesystem::path& folder);

// What the choice is made from. Both programs fill it from the running process; tests fill it by hand.
struct UserFolderSources {
    std::filesystem::path programFolder; // the folder of the running executable
    // The user's Documents folder; empty when it is not known (then only the portable layout works).
    std::filesystem::path documentsFolder;
    // Holds Groups and Data with the samples that new per-user folders start with; may be missing.
    std::filesystem::path examplesFolder;
    std::function<bool(const std::filesystem::path&)> isWritableFolder = IsWritableFolder;
    // false: only say which folders would be used, making nothing (to report the choice).
    bool makeFolders = true;
};

// The portable layout when Groups, Data and Results all exist beside the executable as writable
// folders; otherwise the per-user folders `documentsFolder`/ZEVO-Pair/Groups, Data and Results, made
// when missing. A Groups or Data folder made here gets a copy of the samples. Refused, with a message
// naming the folder, when the per-user folders cannot be made or the samples not copied.
Result<UserFolders> ChooseUserFolders(const UserFolderSources& sources);

// The user's Documents folder by the XDG user-dirs rule: XDG_DOCUMENTS_DIR in
// `xdgConfigHome`/user-dirs.dirs ($HOME/.config when `xdgConfigHome` is not an absolute path), a
// "$HOME/..." value taken below `home`; else `home`/Documents. Refused when `home` is not an absolute
// path.
Result<std::filesystem::path> XdgDocumentsFolder(const std::optional<std::string>& home,
                                                 const std::optional<std::string>& xdgConfigHome);

// The user's Documents folder for this process: the known folder Documents on Windows, the XDG rule
// over HOME and XDG_CONFIG_HOME elsewhere.
Result<std::filesystem::path> DocumentsFolderOfUser();

// The folder of the running executable; empty when the system does not say.
std::filesystem::path RunningProgramFolder();

// Where the installed samples are for a program installed in `programFolder`: the data folder of the
// same installation prefix.
std::filesystem::path InstalledExamplesFolder(const std::filesystem::path& programFolder);

// Where an installed program's helper programs are (those that only the programs run, such as a
// drawing program): below the same prefix. A build has them beside the programs instead.
std::filesystem::path InstalledHelpersFolder(const std::filesystem::path& programFolder);

// The choice for the running program. `documentsFolder`, when given (the window passes the one its
// toolkit knows), replaces DocumentsFolderOfUser().
Result<UserFolders> UserFoldersOfThisProgram(const std::optional<std::filesystem::path>& documentsFolder = {},
                                             bool makeFolders = true);

} // namespace zevo
