/*
 * Breaks report text into lines for a section of fixed width and cleans or looks up the names put
 * into it. Both wrappers fill a line greedily, tracking its width with CharCount beside the
 * string, and hand it to the report once the next piece would not fit. The lookups return an empty
 * name for an index past the end.
 */
#include "statistics/SectionText.h"

#include "core/Text.h"

namespace zevo {

void AppendWrapped(ReportLines& report, std::string_view text) {
    std::string line;
    std::size_t width = 0;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find(' ', start);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        const std::string_view word = text.substr(start, end - start);
        const std::size_t wordWidth = CharCount(word);
        // The 1 is the space before the word: at width 88 a word of 4 fills the line to 93, and
        // one of 5 moves down. A word is never split, so one wider than the section overruns it.
        if (width > 0 && width + 1 + wordWidth > kSectionWidth) {
            report.Append(std::move(line));
            line = "  ";
            width = 2;
        } else if (width > 0) {
            line += ' ';
            ++width;
        }
        line += word;
        width += wordWidth;
        start = end + 1;
    }
    if (!line.empty()) {
        report.Append(std::move(line));
    }
}

void AppendWrappedItems(ReportLines& report, std::string head, std::span<const std::string> items,
                        std::string_view separator, std::string_view tail) {
    std::string line = std::move(head);
    std::size_t width = CharCount(line);
    // Splitting ", " into "," and a gap of one space lets a line end in the comma without a
    // trailing space.
    const std::string_view trimmedSeparator = separator.substr(0, separator.find_last_not_of(' ') + 1);
    for (std::size_t k = 0; k < items.size(); ++k) {
        const bool last = k + 1 == items.size();
        const std::string_view after = last ? tail : trimmedSeparator;
        // Counting the punctuation with its item keeps a comma or the tail from spilling past the
        // width.
        const std::size_t itemWidth = CharCount(items[k]) + CharCount(after);
        const std::size_t gap = k == 0 ? 0 : separator.size() - trimmedSeparator.size();
        if (k > 0 && width + gap + itemWidth > kSectionWidth) {
            report.Append(std::move(line));
            line = "  ";
            width = 2;
        } else if (k > 0) {
            line.append(gap, ' ');
            width += gap;
        }
        line += items[k];
        line += after;
        width += itemWidth;
    }
    // Without items this still appends the head, but not the tail.
    report.Append(std::move(line));
}

std::string Trimmed(std::string_view name) {
    const std::size_t first = name.find_first_not_of(' ');
    if (first == std::string_view::npos) {
        return {};
    }
    return std::string(name.substr(first, name.find_last_not_of(' ') - first + 1));
}

std::string ExpertName(std::span<const ExpertRow> experts, std::size_t e) {
    return e < experts.size() ? experts[e].name : std::string();
}

std::string ObjectName(std::span<const std::string> objectNames, std::size_t k) {
    return k < objectNames.size() ? objectNames[k] : std::string();
}

} // namespace zevo
