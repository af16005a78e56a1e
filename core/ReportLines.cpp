/*
 * Keeps a report's lines in slots that outlive a clearing, and turns lists of lines into file
 * bytes or plain text, and text back into lines. Every append takes its slot from one place, which
 * hands out old slots before it adds a new one to the vector. Strings past the count are leftovers
 * that readers must not see.
 */
#include "core/ReportLines.h"

#include <algorithm>

#include "core/Windows1251.h"

namespace zevo {

std::string& ReportLines::NextSlot() {
    if (count_ == lines_.size()) {
        lines_.emplace_back();
    }
    return lines_[count_++];
}

void ReportLines::Append(std::string&& line) {
    // The caller's string takes the slot's old memory but none of its old text.
    std::string& slot = NextSlot();
    slot.swap(line);
    line.clear();
}

void ReportLines::Append(const std::string& line) {
    NextSlot().assign(line);
}

void ReportLines::AppendEmpty() {
    NextSlot().clear();
}

// Compares the counted lines only, since leftovers may differ between equal reports.
bool ReportLines::operator==(const ReportLines& other) const {
    return std::ranges::equal(Lines(), other.Lines());
}

std::string EncodeReportFile(std::span<const std::string> lines) {
    std::string bytes;
    for (const std::string& line : lines) {
        bytes += Utf8ToWindows1251(line);
        bytes += "\r\n";
    }
    return bytes;
}

std::string JoinReportLines(std::span<const std::string> lines) {
    std::string text;
    for (const std::string& line : lines) {
        text += line;
        text += '\n';
    }
    return text;
}

std::vector<std::string> SplitReportText(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        // For "a\n" this is 2, the size, so the loop ends without an extra empty line.
        const std::size_t next = end == std::string_view::npos ? text.size() : end + 1;
        if (end == std::string_view::npos) {
            end = text.size();
        }
        std::string_view line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        lines.emplace_back(line);
        start = next;
    }
    return lines;
}

} // namespace zevo
