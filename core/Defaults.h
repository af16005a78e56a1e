#pragma once

#include <string_view>

namespace zevo {

// The outlier rule |points - mean| > X * SD: the factor X the programs start with, and its range.
inline constexpr double DefaultOutlierFactor = 1.96;
inline constexpr double MinOutlierFactor = 1.0;
inline constexpr double MaxOutlierFactor = 3.0;

// The folders below the program folder: where the dialogs start and where Save proposes to write.
inline constexpr std::string_view GroupsFolderName = "Groups";
inline constexpr std::string_view DataFolderName = "Data";
inline constexpr std::string_view ResultsFolderName = "Results";

} // namespace zevo
