#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zevo {

// The report as an ordered list of lines without line breaks; an empty line is an empty string.
class ReportLines {
public:
    void Append(std::string line) { lines_.push_back(std::move(line)); }
    void AppendEmpty() { lines_.emplace_back(); }
    void Clear() { lines_.clear(); }
    void Reserve(std::size_t count) { lines_.reserve(count); }

    const std::vector<std::string>& Lines() const { return lines_; }
    std::size_t size() const { return lines_.size(); }
    const std::string& operator[](std::size_t k) const { return lines_[k]; }

    bool operator==(const ReportLines&) const = default;

private:
    std::vector<std::string> lines_;
};

// The bytes of a saved report: every line in Windows-1251 followed by CR LF, nothing before the first.
std::string EncodeReportFile(std::span<const std::string> lines);

// The report as UTF-8 text with "\n" after every line (what standard output gets).
std::string JoinReportLines(std::span<const std::string> lines);

// The lines of an edited report text: split at "\n" (a "\r" before it is dropped); a text that ends
// with a line break has no further empty line after it, and an empty text has no lines at all.
std::vector<std::string> SplitReportText(std::string_view text);

} // namespace zevo
