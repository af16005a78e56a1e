#pragma once

#include <span>
#include <string>
#include <string_view>

#include "core/ExpertRow.h"
#include "core/ReportFormat.h"
#include "core/ReportLines.h"
#include "statistics/StatisticsResults.h"

namespace zevo {

// The widest line of the significance section: the window's report area, at its size on opening, shows
// 93 characters of its font side by side inside the document's margins.
inline constexpr std::size_t kSectionWidth = 93;

// The significance level the reading hints name.
inline constexpr double kUsualLevel = 0.05;

// Appends `text` in lines of at most kSectionWidth characters, broken at spaces; continuation lines are
// indented by two spaces.
void AppendWrapped(ReportLines& report, std::string_view text);

// Appends `head` followed by `items` joined by `separator`, in lines of at most kSectionWidth characters
// broken only between items (an item may hold spaces), continuation lines indented by two spaces.
void AppendWrappedItems(ReportLines& report, std::string head, std::span<const std::string> items,
                        std::string_view separator, std::string_view tail = "");

// A name without the spaces that pad or end it.
std::string Trimmed(std::string_view name);

std::string ExpertName(std::span<const ExpertRow> experts, std::size_t e);
std::string ObjectName(std::span<const std::string> objectNames, std::size_t k);

// The parts over the Bradley-Terry fit and the shares, in the section's order.
void AppendExpertFit(const StatisticsResults& r, std::span<const ExpertRow> experts, const ReportFormatter& f,
                     ReportLines& report);
void AppendReliability(const StatisticsResults& r, const ReportFormatter& f, ReportLines& report);
void AppendDifferences(const StatisticsResults& r, std::span<const std::string> objectNames,
                       const ReportFormatter& f, ReportLines& report);
void AppendTransitivity(const StatisticsResults& r, std::span<const std::string> objectNames,
                        const ReportFormatter& f, ReportLines& report);
void AppendPositionBias(const StatisticsResults& r, std::span<const ExpertRow> experts,
                        const ReportFormatter& f, ReportLines& report);

} // namespace zevo
