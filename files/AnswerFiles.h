#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/AnalysisState.h"
#include "core/ExpertRow.h"
#include "core/LocaleServices.h"
#include "core/Result.h"
#include "files/CipherKey.h"
#include "files/LineBuffer.h"

namespace zevo {

// Opening a group from a folder of expert answer files ("*Pair.cry"), in steps that the window drives
// one by one and the command line through OpenGroupFolder, with the same results.

// Whether a file name matches "*Pair.cry" without regard to case ("Pair.cry" itself does too).
bool IsAnswerFileName(std::string_view name);

// The folder whose answer files a chosen file names: the folder the file is in.
std::filesystem::path FolderOfChosenFile(const std::filesystem::path& chosenFile);

// Every entry of `folder` whose name ends in "Pair.cry" without regard to case (files and subfolders,
// hidden ones too), sorted by the locale's case-insensitive collation. A folder with no such entry or
// with more than 15 is refused.
Result<std::vector<std::filesystem::path>> ListAnswerFiles(const std::filesystem::path& folder,
                                                           const LocaleServices& locale);

// Loads and deciphers one answer file into `buffer` and fills `row` in this order: name (line 2),
// answers (line 11 + line 9), assessment date (line 0), code (line 1). On a failure the fields filled
// so far keep their new values.
Status ReadAnswerFile(LineBuffer& buffer, const std::filesystem::path& file, const CipherKey& key,
                      ExpertRow& row);

// What the last answer file says of the whole group.
struct GroupObjects {
    int32_t n = 0;
    int32_t L = 0;
    std::vector<std::string> objectNames; // n names
};

// From the last file's text still in `buffer`: n (line 9, 1 to 15), L (line 10), the object names
// (lines 11 to 10 + n).
Result<GroupObjects> ReadGroupObjects(const LineBuffer& buffer, const std::filesystem::path& lastFile);

// The group code of a folder: its own name (trailing separators ignored; "." and ".." are resolved
// against the working folder first).
std::string GroupCodeOfFolder(const std::filesystem::path& folder);

// Puts m, n, L and the object names into the state.
void ApplyGroup(AnalysisState& state, int32_t m, const GroupObjects& objects);

// A whole group, read the way the window's Open reads it.
struct OpenedGroup {
    std::vector<ExpertRow> rows;
    GroupObjects objects;
    std::string groupCode;
};

Result<OpenedGroup> OpenGroupFolder(const std::filesystem::path& folder, const CipherKey& key,
                                    const LocaleServices& locale, LineBuffer& buffer);

} // namespace zevo
