/*
 * Builds the heading cells of the report's tables by appending to a line the caller owns, so a
 * caller can put its own caption in front or add more after.
 */
#include "measures/ObjectColumns.h"

namespace zevo {

void AppendObjectLabels(std::string& line, std::span<const std::string> labels, std::size_t firstWidth,
                        const ReportFormatter& format) {
    // A firstWidth of 17 gives "%17s"; the string must outlive the loop, whose string_view only
    // points into it.
    const std::string first = "%" + std::to_string(firstWidth) + "s";
    for (std::size_t k = 0; k < labels.size(); ++k) {
        format.Append(line, k == 0 ? std::string_view(first) : "%10s", {labels[k]});
    }
}

void AppendColumnNumbers(std::string& line, int32_t count, std::size_t firstWidth,
                         const ReportFormatter& format) {
    const std::string first = "%" + std::to_string(firstWidth) + "d";
    for (int32_t k = 1; k <= count; ++k) {
        format.Append(line, k == 1 ? std::string_view(first) : "%10d", {k});
    }
}

} // namespace zevo
