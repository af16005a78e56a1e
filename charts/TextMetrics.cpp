/*
 * Measures a line of text without a font engine by adding up character widths from built-in
 * tables. TextWidth picks the regular or the bold table, turns the UTF-8 bytes into code points
 * with DecodeUtf8 and sums what Advance finds for each one. The sum stays in whole thousandths of
 * an em until the end, where it is scaled to pixels. The tables are constant and nothing is kept
 * between calls.
 */
#include "charts/TextMetrics.h"

#include <array>
#include <cstdint>

namespace zevo {
namespace {

// Advance widths in thousandths of an em of the sans-serif face the renderers ask for (Liberation Sans,
// whose metrics are those of Arial), so that layout done here without a font engine fits what Qt and
// SVG viewers draw.
struct FaceMetrics {
    // Indexed by code point minus 0x20: 'A' is 0x41, hence entry 33, which is 667 in the regular
    // face and 722 in the bold one.
    std::array<uint16_t, 95> ascii;    // U+0020 to U+007E
    std::array<uint16_t, 96> cyrillic; // U+0400 to U+045F
    // Pairs of code point and width, searched from the front; their order carries no meaning.
    std::array<std::pair<char32_t, uint16_t>, 19> other;
};

constexpr FaceMetrics kRegular{
    {
        278, 278, 355, 556, 556, 889, 667, 191, 333, 333, 389, 584, 278, 333,  278, 278, 556, 556, 556,
        556, 556, 556, 556, 556, 556, 556, 278, 278, 584, 584, 584, 556, 1015, 667, 667, 722, 722, 667,
        611, 778, 722, 278, 500, 667, 556, 833, 722, 778, 667, 778, 722, 667,  611, 722, 667, 944, 667,
        667, 611, 278, 278, 278, 469, 556, 333, 556, 556, 500, 556, 556, 278,  556, 556, 222, 222, 500,
        222, 833, 556, 556, 556, 556, 333, 500, 278, 556, 500, 722, 500, 500,  500, 334, 260, 334, 584,
    },
    {
        667, 667, 865, 542, 719, 667, 278,  278, 500, 1057, 1010, 854, 583, 719, 635, 719, 667, 656, 667, 542,
        677, 667, 923, 604, 719, 719, 583,  656, 833, 722,  778,  719, 667, 722, 611, 635, 760, 667, 740, 667,
        917, 938, 792, 885, 656, 719, 1010, 722, 556, 573,  531,  365, 583, 556, 669, 458, 559, 559, 438, 583,
        688, 552, 556, 542, 556, 500, 458,  500, 823, 500,  573,  521, 802, 823, 625, 719, 521, 510, 750, 542,
        556, 556, 556, 365, 510, 500, 222,  278, 222, 906,  813,  556, 438, 559, 500, 552,
    },
    {{
        {0x2013, 556}, {0x2014, 1000}, {0x2116, 1073}, {0x03B6, 441},  {0x00AB, 556},
        {0x00BB, 556}, {0x00B1, 549},  {0x00B7, 333},  {0x2026, 1000}, {0x00A0, 278},
        {0x2212, 584}, {0x2074, 430},  {0x0394, 668},  {0x03B1, 578},  {0x2265, 549},
        {0x2264, 549}, {0x00B9, 333},  {0x00B2, 333},  {0x00B3, 333},
    }},
};

constexpr FaceMetrics kBold{
    {
        278, 333, 474, 556, 556, 889, 722, 238, 333, 333, 389, 584, 278, 333, 278, 278, 556, 556, 556,
        556, 556, 556, 556, 556, 556, 556, 333, 333, 584, 584, 584, 611, 975, 722, 722, 722, 722, 667,
        611, 778, 722, 278, 556, 722, 611, 833, 722, 778, 667, 778, 722, 667, 611, 722, 667, 944, 667,
        667, 611, 333, 278, 333, 584, 556, 333, 556, 611, 556, 611, 556, 333, 611, 611, 278, 278, 556,
        278, 889, 611, 611, 611, 611, 389, 556, 333, 611, 556, 778, 556, 556, 500, 389, 280, 389, 584,
    },
    {
        667, 669, 885, 567, 711, 667, 278, 276, 556,  1094, 1063, 875, 610, 719, 622,  719,
        722, 719, 722, 567, 712, 667, 904, 626, 719,  719,  610,  702, 833, 722, 778,  719,
        667, 722, 611, 622, 854, 667, 730, 703, 1005, 1019, 870,  979, 719, 711, 1031, 719,
        556, 618, 615, 417, 635, 556, 709, 497, 615,  615,  500,  635, 740, 604, 611,  604,
        611, 556, 490, 556, 875, 556, 615, 581, 833,  844,  729,  854, 615, 552, 854,  583,
        556, 556, 611, 417, 552, 556, 278, 281, 278,  969,  906,  611, 500, 615, 556,  604,
    },
    {{
        {0x2013, 556}, {0x2014, 1000}, {0x2116, 1115}, {0x03B6, 460},  {0x00AB, 556},
        {0x00BB, 556}, {0x00B1, 549},  {0x00B7, 333},  {0x2026, 1000}, {0x00A0, 278},
        {0x2212, 584}, {0x2074, 495},  {0x0394, 719},  {0x03B1, 615},  {0x2265, 549},
        {0x2264, 549}, {0x00B9, 333},  {0x00B2, 333},  {0x00B3, 333},
    }},
};

// Characters outside the table (other scripts, symbols) count as a wide letter, so that layout errs on
// the side of room.
constexpr uint16_t kUnknownAdvance = 780;

// Tries the two dense ranges by index, then the short list, and otherwise falls back to
// kUnknownAdvance, so every code point gets a width, control characters and U+FFFD included.
uint16_t Advance(const FaceMetrics& face, char32_t c) {
    if (c >= 0x20 && c <= 0x7E) {
        return face.ascii[c - 0x20];
    }
    if (c >= 0x400 && c <= 0x45F) {
        return face.cyrillic[c - 0x400];
    }
    for (const auto& [code, advance] : face.other) {
        if (code == c) {
            return advance;
        }
    }
    return kUnknownAdvance;
}

} // namespace

std::u32string DecodeUtf8(std::string_view text) {
    std::u32string out;
    out.reserve(text.size());
    for (std::size_t k = 0; k < text.size();) {
        const auto lead = static_cast<unsigned char>(text[k]);
        // The lead byte tells how many bytes follow it: 0xC2 gives 1, 0xE2 gives 2. A byte from
        // 0x80 to 0xBF cannot start a character and gives -1.
        int extra = lead < 0x80 ? 0 : lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : -1;
        // Testing the remaining length here keeps the loop below inside the text when a sequence
        // is cut off at the end.
        if (extra < 0 || k + static_cast<std::size_t>(extra) >= text.size()) {
            out.push_back(0xFFFD);
            ++k;
            continue;
        }
        // The mask keeps the payload bits of the lead byte. For C2 B1 it is 0x1F, which leaves 2;
        // the loop then makes (2 << 6) | 0x31 = 0xB1, the plus-minus sign.
        char32_t c = extra == 0 ? lead : lead & (0x3F >> extra);
        bool valid = true;
        for (int i = 1; i <= extra; ++i) {
            const auto next = static_cast<unsigned char>(text[k + static_cast<std::size_t>(i)]);
            valid = valid && (next & 0xC0) == 0x80;
            c = (c << 6) | (next & 0x3F);
        }
        out.push_back(valid ? c : 0xFFFD);
        // After a bad sequence just one byte is skipped, so that a character starting inside it is
        // still read.
        k += valid ? static_cast<std::size_t>(extra) + 1 : 1;
    }
    return out;
}

double TextWidth(std::string_view text, double size, bool bold) {
    const FaceMetrics& face = bold ? kBold : kRegular;
    long sum = 0;
    for (const char32_t c : DecodeUtf8(text)) {
        sum += Advance(face, c);
    }
    // "10" at 12 pixels in the regular face: (556 + 556) * 12 / 1000 = 13.344.
    return static_cast<double>(sum) * size / 1000.0;
}

} // namespace zevo
