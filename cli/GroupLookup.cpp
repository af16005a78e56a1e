/*
 * Resolves a command's operand to a path, trying it as given before the user folders. The error
 * from that first check is kept, since it is also the answer when no folder lookup is possible.
 */
#include "cli/GroupLookup.h"

#include <ostream>
#include <system_error>

#include "core/Messages.h"
#include "files/FileIO.h"

namespace zevo {

namespace fs = std::filesystem;

Result<fs::path> ResolveGroupPath(const std::string& operand,
                                  const std::function<Result<UserFolders>(bool)>& userFolders,
                                  std::ostream& err) {
    const fs::path given = PathFromUtf8(operand);
    Status exists = CheckPathExists(given);
    const bool hasSeparator = operand.find_first_of("/\\") != std::string::npos;
    // A bare "team" goes on to the lookup, while "a/team" does not. "." and ".." would join to the
    // Groups folder itself or its parent, so they stop here too.
    if (exists || hasSeparator || !userFolders || operand == "." || operand == "..") {
        if (!exists) {
            return exists.error();
        }
        return given;
    }
    // Made as a first start makes them, so that a group name works from a fresh home at once.
    const Result<UserFolders> folders = userFolders(true);
    if (!folders) {
        return exists.error();
    }
    const fs::path group = folders->Groups() / given;
    // The suffix is appended to the text, so "team.v2" becomes "team.v2.cry" and keeps its own
    // dot.
    const fs::path data = folders->Data() / PathFromUtf8(operand + ".cry");
    std::error_code error;
    // With an error code the test yields false instead of throwing. The folder wins when both
    // exist.
    if (fs::is_directory(group, error)) {
        err << "zevo-pair: "
            << Tr("using the group folder {0} for {1}", DisplayPath(group), DisplayPath(given)) << "\n";
        return group;
    }
    if (fs::is_regular_file(data, error)) {
        err << "zevo-pair: "
            << Tr("using the group data file {0} for {1}", DisplayPath(data), DisplayPath(given)) << "\n";
        return data;
    }
    return Error{Tr("{0}: no such file or folder here, no group folder {1} and no group data file {2}.",
                    DisplayPath(given), DisplayPath(group), DisplayPath(data))};
}

} // namespace zevo
