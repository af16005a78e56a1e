#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/AnalysisState.h"
#include "core/ExpertRow.h"
#include "core/LocaleServices.h"
#include "core/Result.h"
#include "files/CipherKey.h"
#include "files/LineBuffer.h"

namespace zevo {

// A group as a report reads it: the state with m, n, L and the object names, the experts' rows and the
// group code.
struct LoadedGroup {
    AnalysisState state;
    std::vector<ExpertRow> rows;
    std::string groupCode;
    std::vector<std::string> questionOrders; // per row, as OpenedGroup has them; none from a data file
};

// The group folder that PATH names: the folder itself, or the folder of an answer file ("*Pair.cry") in
// it; none for any other file, which is read as a group data file.
std::optional<std::filesystem::path> GroupFolderOf(const std::filesystem::path& path);

// The group code that loading PATH gives, known without reading it.
std::string GroupCodeOfPath(const std::filesystem::path& path);

// Loads PATH as the window loads it: a group folder (or an answer file in one) as Open does, any other
// file as a group data file. A path that does not exist, or a group that does not load, is refused with
// a message naming the file.
Status LoadGroup(const std::filesystem::path& path, const CipherKey& key, const LocaleServices& locale,
                 LineBuffer& buffer, LoadedGroup& group);

} // namespace zevo
