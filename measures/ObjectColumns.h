#pragma once

#include <cstddef>
#include <span>
#include <string>

#include "core/ReportFormat.h"

namespace zevo {

// The label line over the objects' columns of every table: the first label right-aligned in
// `firstWidth` characters, every further one in 10.
void AppendObjectLabels(std::string& line, std::span<const std::string> labels, std::size_t firstWidth,
                        const ReportFormatter& format);

// The line of column numbers 1 to `count` in the same columns.
void AppendColumnNumbers(std::string& line, int32_t count, std::size_t firstWidth,
                         const ReportFormatter& format);

} // namespace zevo
