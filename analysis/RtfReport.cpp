#include "analysis/RtfReport.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "core/Text.h"
#include "core/Windows1251.h"

namespace zevo {
namespace {

// A4 in twips (1/1440 inch) and the margins of the PDF's pages.
constexpr int kA4ShortTwips = 11906;
constexpr int kA4LongTwips = 16838;
constexpr int kMarginTwips = 850; // 15 mm
constexpr int kLargestHalfPoints = 20;
constexpr int kSmallestPortraitHalfPoints = 14;
// A monospaced face advances 0.6 em per character; a little room keeps a line that fills the width
// exactly from wrapping under a reader's rounding.
constexpr double kAdvance = 0.6;
constexpr double kRoom = 0.97;

int FittingHalfPoints(std::size_t widest, int pageWidthTwips) {
    const double width = pageWidthTwips - 2.0 * kMarginTwips;
    // A character of h half points is h * 10 * 0.6 twips wide.
    const double fit = width * kRoom / (static_cast<double>(widest) * kAdvance * 10);
    return std::min(kLargestHalfPoints, static_cast<int>(std::floor(fit)));
}

// Plain text for RTF: the three special characters escaped, ASCII as it is, anything else as \uN with its
// Windows-1251 byte (or "?") for readers that do not know \u.
void AppendRtfText(std::string& out, std::string_view utf8) {
    for (std::size_t i = 0; i < utf8.size();) {
        const std::size_t start = i;
        int32_t c = NextCodePoint(utf8, i);
        if (c < 0) {
            c = 0xFFFD;
        }
        if (c == '\\' || c == '{' || c == '}') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
        } else if (c < 0x20 || c == 0x7F) {
            out += '?';
        } else {
            const std::string character(utf8.substr(start, i - start));
            const std::string fallback = FitsWindows1251(character) ? Utf8ToWindows1251(character) : "?";
            auto unit = [&out, &fallback](int32_t u) {
                char code[8];
                static constexpr char kHex[] = "0123456789abcdef";
                const auto byte = static_cast<unsigned char>(fallback[0]);
                out += "\\u" + std::to_string(u > 0x7FFF ? u - 0x10000 : u);
                if (byte < 0x80) {
                    out += static_cast<char>(byte);
                } else {
                    code[0] = '\\', code[1] = '\'', code[2] = kHex[byte >> 4], code[3] = kHex[byte & 15];
                    out.append(code, 4);
                }
            };
            if (c > 0xFFFF) { // UTF-16: a surrogate pair, each half with its own fallback
                unit(0xD800 + ((c - 0x10000) >> 10));
                unit(0xDC00 + ((c - 0x10000) & 0x3FF));
            } else {
                unit(c);
            }
        }
    }
}

} // namespace

RtfPageSetup RtfPageSetupFor(std::span<const std::string> lines) {
    std::size_t widest = 1;
    for (const std::string& line : lines) {
        widest = std::max(widest, CharCount(line));
    }
    RtfPageSetup setup;
    setup.halfPoints = FittingHalfPoints(widest, kA4ShortTwips);
    // The same turn to landscape as the PDF's pages, from the exact fit.
    const double portraitFit =
        (kA4ShortTwips - 2.0 * kMarginTwips) / (static_cast<double>(widest) * kAdvance * 10);
    if (portraitFit < kSmallestPortraitHalfPoints) {
        setup.landscape = true;
        setup.halfPoints = std::max(2, FittingHalfPoints(widest, kA4LongTwips));
    }
    return setup;
}

std::string WriteRtfReport(std::span<const std::string> lines, const std::string& groupCode,
                           const std::string& dateTime) {
    const RtfPageSetup setup = RtfPageSetupFor(lines);
    const int width = setup.landscape ? kA4LongTwips : kA4ShortTwips;
    const int height = setup.landscape ? kA4ShortTwips : kA4LongTwips;
    const std::string page = std::to_string(width);
    const std::string size = std::to_string(setup.halfPoints);
    std::string out;
    out.reserve(256 + lines.size() * 120);
    out += "{\\rtf1\\ansi\\ansicpg1251\\deff0\\uc1\n";
    out += "{\\fonttbl{\\f0\\fmodern\\fprq1\\fcharset204 Courier New;}{\\f1\\fswiss\\fprq2\\fcharset204 "
           "Arial;}}\n";
    out += "{\\info{\\title ";
    AppendRtfText(out, "Анализ парных сравнений: " + groupCode);
    out += "}}\n";
    out += "\\paperw" + page + "\\paperh" + std::to_string(height);
    out += "\\margl850\\margr850\\margt1134\\margb1134";
    out += setup.landscape ? "\\landscape\n" : "\n";
    out += "\\sectd\\pgwsxn" + page + "\\pghsxn" + std::to_string(height);
    out += setup.landscape ? "\\lndscpsxn" : "";
    out += "\\headery567\\footery567\n";
    out += "{\\header\\pard\\plain\\ql\\f1\\fs18 ";
    AppendRtfText(out, "Анализ парных сравнений · группа " + groupCode + " · " + dateTime);
    out += "\\par}\n";
    out += "{\\footer\\pard\\plain\\qc\\f1\\fs18 {\\field{\\*\\fldinst PAGE}{\\fldrslt 1}}\\par}\n";
    for (const std::string& line : lines) {
        out += "\\pard\\plain\\ql\\nowidctlpar\\f0\\fs" + size + " ";
        AppendRtfText(out, line);
        out += "\\par\n";
    }
    out += "}\n";
    return out;
}

} // namespace zevo
