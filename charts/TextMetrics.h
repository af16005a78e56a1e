#pragma once

#include <string>
#include <string_view>

namespace zevo {

// The family every chart text is drawn in; its advance widths are built into TextWidth.
inline constexpr std::string_view ChartFontFamily = "Liberation Sans";
// What an SVG viewer falls back to when that family is missing: faces with the same metrics first.
inline constexpr std::string_view ChartFontFallbacks = "'Liberation Sans', Arial, Helvetica, sans-serif";

// The width in pixels of one line of UTF-8 text at `size` pixels in the chart font.
double TextWidth(std::string_view text, double size, bool bold = false);

// UTF-8 to code points; a malformed byte becomes U+FFFD.
std::u32string DecodeUtf8(std::string_view text);

} // namespace zevo
