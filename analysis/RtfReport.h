#pragma once

#include <span>
#include <string>

namespace zevo {

// How the report's lines are set on A4 pages with margins of 15 mm: the monospaced size at which the
// widest line fits the width (at most 10 points, in half points as RTF counts), landscape when portrait
// would need less than 7 points.
struct RtfPageSetup {
    bool landscape = false;
    int halfPoints = 20;
};

RtfPageSetup RtfPageSetupFor(std::span<const std::string> lines);

// The report as an RTF 1.9 document that word processors open as it is: Windows-1251 (\ansicpg1251) with
// every other character also as \uN, one paragraph per line in Courier New at the size of
// RtfPageSetupFor, the group code and `dateTime` in the page header and the page number in the footer.
// `lines` and `groupCode` are UTF-8.
std::string WriteRtfReport(std::span<const std::string> lines, const std::string& groupCode,
                           const std::string& dateTime);

} // namespace zevo
