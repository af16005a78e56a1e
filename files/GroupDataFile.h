#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/ExpertRow.h"
#include "core/Result.h"
#include "files/AnswerFiles.h"
#include "files/CipherKey.h"
#include "files/LineBuffer.h"

namespace zevo {

// A whole group in one enciphered file. The plain text holds, one per line and each followed by CR LF:
// m, n, the m assessment dates, the m names, the n object names, the m answer strings. Codes, L, short
// names and the group code are not stored.

// Fills `buffer` with that plain text for `rows` (date, name and answers of each) and `objectNames`.
void WriteGroupDataText(LineBuffer& buffer, std::span<const ExpertRow> rows,
                        std::span<const std::string> objectNames);

// Writes the plain text, enciphers it and saves it to `file` whole or not at all. A plain text longer than
// one encipher call takes (16500 bytes) is refused and nothing is written.
Status SaveGroupDataFile(LineBuffer& buffer, const std::filesystem::path& file, const CipherKey& key,
                         std::span<const ExpertRow> rows, std::span<const std::string> objectNames);

// What loading a group data file yields, filled step by step: on a failure the fields read so far are set.
struct GroupDataContents {
    std::string mLine;           // line 0 as it stands
    std::string nLine;           // line 1 as it stands
    std::optional<int32_t> m;    // set once line 0 was read as a count
    std::optional<int32_t> n;    // set once line 1 was read as a count
    std::vector<ExpertRow> rows; // assessment date, name, answers; the code is left at its default
    std::vector<std::string> objectNames;
};

// Loads, deciphers and reads a group data file. Counts that are no integer or lie outside 0 to 15 are
// refused with a message that quotes the text.
Status ReadGroupDataFile(LineBuffer& buffer, const std::filesystem::path& file, const CipherKey& key,
                         GroupDataContents& contents);

// The objects of a group data file read by ReadGroupDataFile, as the state takes them: n (none read: 0),
// L = n(n - 1)/2 and the n object names.
GroupObjects ObjectsOfGroupData(const GroupDataContents& contents);

// The group code of a group data file: its name without the folder and the last 4 characters (a name of
// 4 characters or fewer gives an empty code).
std::string GroupCodeOfDataFile(const std::filesystem::path& file);

} // namespace zevo
