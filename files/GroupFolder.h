#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/LocaleServices.h"
#include "core/Result.h"
#include "files/CipherKey.h"
#include "files/LineBuffer.h"

namespace zevo {

// A group folder before and while its experts answer: the objects are set up with the folder in
// "objects.txt" (UTF-8, one name per line), which group opening never reads; the answer files follow.
// The messages here are the window's, in Russian.

inline constexpr const char* ObjectsFileName = "objects.txt";
// The group's choices for collecting answers, one "name: value" per line; "ties: allowed" lets the
// experts answer "равноценны". Group opening never reads it.
inline constexpr const char* GroupOptionsFileName = "options.txt";

// The object names of an edited list, one per line: spaces around a name are dropped, and so are empty
// lines at the end. Refused: an empty line between names, fewer than 2 or more than 15 names, names the
// collation takes for one, names outside Windows-1251.
Result<std::vector<std::string>> CheckObjectList(std::string_view text, const LocaleServices& locale);

// A group code fit to be a folder name: not empty, no character a file name cannot hold, not "." or "..".
Status CheckGroupCode(std::string_view code);

// Creates `groupsFolder`/`code` with its objects.txt, and options.txt when ties are allowed. The folder
// may exist when it is empty.
Result<std::filesystem::path> CreateGroupFolder(const std::filesystem::path& groupsFolder,
                                                std::string_view code,
                                                const std::vector<std::string>& objectNames,
                                                bool tiesAllowed = false);

// Whether the group's options.txt allows the answer "равноценны" (a tie); false without the file.
bool GroupAllowsTies(const std::filesystem::path& folder);

// The objects of a group folder for a new expert: objects.txt when it is there, else those of its
// answer files; when there are both, they must agree.
Result<std::vector<std::string>> ReadGroupFolderObjects(const std::filesystem::path& folder,
                                                        const CipherKey& key, const LocaleServices& locale,
                                                        LineBuffer& buffer);

// The number of answer files (*Pair.cry) in a folder.
int CountAnswerFiles(const std::filesystem::path& folder);

} // namespace zevo
