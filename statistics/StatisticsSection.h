#pragma once

#include <span>
#include <string>

#include "core/ExpertRow.h"
#include "core/ReportFormat.h"
#include "core/ReportLines.h"
#include "statistics/StatisticsResults.h"

namespace zevo {

// The significance section, appended after the report when asked for: an empty line, a heading, then
// for every figure one line that says what it means and how to read it, and which method gave each
// p-value. Plain Windows-1251 text (figures are named in Russian words); numbers go through `format`, so
// they carry the locale's decimal separator. `experts` holds the m rows, `objectNames` the n short
// object names.
void AppendStatisticsSection(const StatisticsResults& results, std::span<const ExpertRow> experts,
                             std::span<const std::string> objectNames, const ReportFormatter& format,
                             ReportLines& report);

// A p-value as the section prints it: four decimals down to 0.0001, below that a mantissa with one
// decimal and a power of ten ("3,0e-18").
std::string FormatPValue(double p, const ReportFormatter& format);

} // namespace zevo
