#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zevo {

// The report as an ordered list of lines without line breaks; an empty line is an empty string. Lines
// dropped by Clear keep their memory for the next report, as a run rebuilds the report every time.
class ReportLines {
public:
    // Adds `line`. The string handed in is left empty, holding the memory of a line dropped earlier, so a
    // caller that refills one line variable reuses that memory too.
    void Append(std::string&& line);
    void Append(const std::string& line);
    void AppendEmpty();
    void Clear() { count_ = 0; }
    void Reserve(std::size_t count) { lines_.reserve(count); }

    std::span<const std::string> Lines() const { return {lines_.data(), count_}; }
    std::size_t size() const { return count_; }
    const std::string& operator[](std::size_t k) const { return lines_[k]; }

    bool operator==(const ReportLines& other) const;

private:
    std::string& NextSlot();

    std::vector<std::string> lines_;
    std::size_t count_ = 0;
};

// The bytes of a saved report: every line in Windows-1251 followed by CR LF, nothing before the first.
std::string EncodeReportFile(std::span<const std::string> lines);

// The report as UTF-8 text with "\n" after every line (what standard output gets).
std::string JoinReportLines(std::span<const std::string> lines);

// The lines of an edited report text: split at "\n" (a "\r" before it is dropped); a text that ends
// with a line break has no further empty line after it, and an empty text has no lines at all.
std::vector<std::string> SplitReportText(std::string_view text);

} // namespace zevo
