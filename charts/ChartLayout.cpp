/*
 * Supplies the measuring and drawing pieces that charts share: sizes scaled to the canvas, round
 * axis ticks, text shrunk or cut to a width, and the legend, heading and value axis. Legend and
 * axis each have a function that measures and one that draws, so a caller can reserve room before
 * painting. Both must use the same proportions of Style, or the reserved room and the drawing
 * drift apart. Drawing goes through Painter, which turns non-finite numbers into zero and appends
 * items to the scene in call order.
 */
#include "charts/ChartLayout.h"

#include <algorithm>
#include <cmath>

#include "charts/TextMetrics.h"
#include "core/ReportFormat.h"

namespace zevo::chartlayout {

// Sizes follow the square root of the canvas area, so they grow like a length. At 1600 x 1200 the
// scale is 2, which gives fonts of 26, 23 and 34, exactly the upper limits; larger canvases keep
// those fonts. The margin follows the shorter side instead, 36 px in this case.
Style StyleFor(double width, double height) {
    Style style;
    style.width = width;
    style.height = height;
    // 13 px at the default 800 x 600, the size of ordinary text on a 96 dpi screen.
    const double scale = std::sqrt(width * height / (800.0 * 600.0));
    style.font = std::clamp(13.0 * scale, 10.0, 26.0);
    style.smallFont = std::clamp(11.5 * scale, 9.0, 23.0);
    style.titleFont = std::clamp(17.0 * scale, 12.0, 34.0);
    style.minFont = 7.5;
    style.margin = std::clamp(std::min(width, height) * 0.03, 8.0, 40.0);
    return style;
}

double Finite(double value) {
    return std::isfinite(value) ? value : 0.0;
}

// An index past the end reads as zero, so vectors that are empty or shorter than the object list
// need no check by the caller.
double At(const std::vector<double>& values, std::size_t index) {
    return index < values.size() ? Finite(values[index]) : 0.0;
}

std::string FormatNumber(double value, int decimals, std::string_view separator) {
    std::string out;
    AppendFixed(out, static_cast<long double>(Finite(value)), decimals, separator);
    return out;
}

// Widens the range to multiples of a round step, aiming at about `count` intervals. For 0 to 87
// and count 5 the raw step is 17.4 and the power 10, so the step becomes 20 and the ticks run 0,
// 20, ... 100. Bounds may come in either order.
Ticks NiceTicks(double low, double high, int count) {
    Ticks ticks;
    low = Finite(low);
    high = Finite(high);
    if (high < low) {
        std::swap(low, high);
    }
    // An empty range would make the logarithm below take zero, so it is widened to one unit: 3 to
    // 3 becomes 3 to 4.
    if (high - low < 1e-12) {
        high = low + 1;
    }
    const double raw = (high - low) / std::max(count, 1);
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    double step = power;
    // The factors must stay in ascending order, because the first step that reaches `raw` wins.
    // The raw step is between 1 and 10 times the power, so the last factor covers the remaining
    // cases.
    for (const double factor : {1.0, 2.0, 2.5, 5.0, 10.0}) {
        step = factor * power;
        if (step >= raw) {
            break;
        }
    }
    ticks.step = step;
    // The small tolerance keeps a bound that is already a multiple from gaining an extra step
    // through rounding: 0.3 / 0.1 comes out just below 3, and a bare floor would give 2.
    ticks.low = std::floor(low / step + 1e-9) * step;
    ticks.high = std::ceil(high / step - 1e-9) * step;
    // Decimals come from the step's leading digit, and the check below adds one when the step has
    // a second digit. A step of 0.25 first gets 1 decimal, but 0.25 / 0.1 is 2.5, not whole, so it
    // ends with 2; a step of 25 stays at 0.
    ticks.decimals = std::max(0, static_cast<int>(-std::floor(std::log10(step) + 1e-9)));
    if (std::fabs(step / std::pow(10.0, -ticks.decimals) -
                  std::round(step / std::pow(10.0, -ticks.decimals))) > 1e-9) {
        ++ticks.decimals; // 2.5 steps
    }
    // Rounding to a whole count and multiplying from the low end avoids both a lost last tick and
    // the error that repeated addition would build up.
    const int intervals = static_cast<int>(std::lround((ticks.high - ticks.low) / step));
    for (int k = 0; k <= intervals; ++k) {
        ticks.values.push_back(ticks.low + k * step);
    }
    return ticks;
}

// Tries three things in turn: the text as it is, a smaller size down to minSize, then a cut ending
// in an ellipsis. Text 200 px wide at size 13 in a room of 150 gets 13 * 150 / 200 = 9.75. The
// caller must draw with the returned size and with the same `bold` as measured here.
FittedText FitText(std::string_view text, double maxWidth, double size, double minSize, bool bold) {
    FittedText fitted{std::string(text), size};
    const double width = TextWidth(text, size, bold);
    if (width <= maxWidth || width <= 0) {
        return fitted;
    }
    fitted.size = std::max(minSize, size * maxWidth / width);
    if (TextWidth(text, fitted.size, bold) <= maxWidth) {
        return fitted;
    }
    // Cut whole code points until the text and the ellipsis fit.
    std::u32string points = DecodeUtf8(text);
    // The full text is already known not to fit, so a code point goes before the first
    // measurement. Working on code points keeps a multi-byte Cyrillic letter from being split.
    while (!points.empty()) {
        points.pop_back();
        std::string candidate;
        for (const char32_t c : points) {
            // Encodes the code point back to UTF-8 in one to four bytes. Ж, U+0416, takes the
            // two-byte branch and gives D0 96.
            if (c < 0x80) {
                candidate += static_cast<char>(c);
            } else if (c < 0x800) {
                candidate += static_cast<char>(0xC0 | (c >> 6));
                candidate += static_cast<char>(0x80 | (c & 0x3F));
            } else if (c < 0x10000) {
                candidate += static_cast<char>(0xE0 | (c >> 12));
                candidate += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
                candidate += static_cast<char>(0x80 | (c & 0x3F));
            } else {
                candidate += static_cast<char>(0xF0 | (c >> 18));
                candidate += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
                candidate += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
                candidate += static_cast<char>(0x80 | (c & 0x3F));
            }
        }
        candidate += "…";
        if (TextWidth(candidate, fitted.size, bold) <= maxWidth) {
            fitted.text = std::move(candidate);
            return fitted;
        }
    }
    // Last resort when even the ellipsis is wider than the room: it is returned anyway, so the
    // result is not empty but may exceed maxWidth.
    fitted.text = "…";
    return fitted;
}

void Painter::Text(double x, double y, std::string text, const TextStyle& style) {
    scene_.items.push_back(SceneText{Finite(x), Finite(y), std::move(text), Finite(style.size), style.bold,
                                     style.anchor, style.color, Finite(style.angle)});
}

// A negative width or height collapses to zero instead of flipping the rectangle, so callers may
// pass differences that can fall below zero.
void Painter::Rect(double x, double y, double w, double h, const BoxStyle& style) {
    SceneRect rect;
    rect.x = Finite(x);
    rect.y = Finite(y);
    rect.width = std::max(0.0, Finite(w));
    rect.height = std::max(0.0, Finite(h));
    rect.fill = style.fill;
    // Without a positive width the stroke fields keep their defaults and style.stroke is ignored.
    if (style.strokeWidth > 0) {
        rect.stroked = true;
        rect.stroke = style.stroke;
        rect.strokeWidth = Finite(style.strokeWidth);
    }
    rect.role = std::string(style.role);
    scene_.items.push_back(std::move(rect));
}

void Painter::Line(double x1, double y1, double x2, double y2, const LineStyle& style) {
    scene_.items.push_back(SceneLine{Finite(x1), Finite(y1), Finite(x2), Finite(y2), style.color,
                                     Finite(style.width), style.dashed, std::string(style.role)});
}

void Painter::Marker(double x, double y, const MarkerStyle& style) {
    scene_.items.push_back(SceneMarker{Finite(x), Finite(y), Finite(style.radius), style.shape, style.fill,
                                       style.stroke, Finite(style.strokeWidth), std::string(style.role)});
}

namespace {

// Where one entry goes: x is the left edge of its swatch, and the text is already fitted, so
// drawing need not measure it again.
struct LegendPlacement {
    double x = 0;
    double y = 0; // top of the line
    FittedText text;
};

// Shared by placement and drawing, so the text starts where the placement left room for it.
double SwatchWidth(const Style& style) {
    return style.smallFont * 1.6;
}

// Entries flow left to right and wrap; each line is centred.
std::vector<LegendPlacement> PlaceLegend(const Style& style, const std::vector<LegendEntry>& entries,
                                         double left, double right, double top, double* height) {
    // DrawLegend repeats this line height to find the middle of a line; change both together.
    const double lineHeight = style.smallFont * 1.6;
    const double gap = style.smallFont * 1.5;
    const double swatch = SwatchWidth(style) + style.smallFont * 0.4;
    const double available = std::max(right - left, 1.0);
    std::vector<LegendPlacement> placed;
    // Starts with one empty line so that back() is valid from the first entry on. `lines` and
    // `lineWidths` must grow together.
    std::vector<std::vector<std::size_t>> lines(1);
    std::vector<double> lineWidths(1, 0.0);
    for (std::size_t k = 0; k < entries.size(); ++k) {
        LegendPlacement p;
        p.text = FitText(entries[k].label, available - swatch, style.smallFont, style.minFont);
        const double width = swatch + TextWidth(p.text.text, p.text.size);
        // An entry moves to a new line only if the current one already holds something, so no line
        // is left empty by an entry that is too wide.
        if (!lines.back().empty() && lineWidths.back() + gap + width > available) {
            lines.emplace_back();
            lineWidths.push_back(0.0);
        }
        // The gap counts between neighbours only. With a small font of 10 the gap is 15, so
        // entries of 100 and 80 make a line of 195.
        lineWidths.back() += (lines.back().empty() ? 0.0 : gap) + width;
        lines.back().push_back(k);
        placed.push_back(p);
    }
    for (std::size_t line = 0; line < lines.size(); ++line) {
        // Half of the unused width goes to the left: a line of 195 in a room of 300 starts 52.5 px
        // in.
        double x = left + (available - lineWidths[line]) / 2;
        for (const std::size_t k : lines[line]) {
            placed[k].x = x;
            placed[k].y = top + static_cast<double>(line) * lineHeight;
            x += swatch + TextWidth(placed[k].text.text, placed[k].text.size) + gap;
        }
    }
    *height = entries.empty() ? 0.0 : static_cast<double>(lines.size()) * lineHeight;
    return placed;
}

} // namespace

// Runs the real placement with top 0, since the top does not affect wrapping. Pass the same left
// and right as to DrawLegend, or the number of lines may differ.
double LegendHeight(const Style& style, const std::vector<LegendEntry>& entries, double left, double right) {
    double height = 0;
    PlaceLegend(style, entries, left, right, 0, &height);
    return height;
}

// Returns the height of the block, not its bottom edge; the caller adds it to `top`. Placements
// come back in entry order, so index k serves both vectors.
double DrawLegend(Painter& paint, const Style& style, const std::vector<LegendEntry>& entries, double left,
                  double right, double top) {
    double height = 0;
    const std::vector<LegendPlacement> placed = PlaceLegend(style, entries, left, right, top, &height);
    const double lineHeight = style.smallFont * 1.6;
    const double swatch = SwatchWidth(style);
    for (std::size_t k = 0; k < entries.size(); ++k) {
        const LegendEntry& entry = entries[k];
        const double midY = placed[k].y + lineHeight / 2;
        const double x = placed[k].x;
        switch (entry.swatch) {
        case LegendEntry::Swatch::Box:
            paint.Rect(x, midY - style.smallFont * 0.4, swatch, style.smallFont * 0.8,
                       {.fill = entry.color, .role = "legend"});
            break;
        case LegendEntry::Swatch::OutlineBox:
            // The inset of 0.75 is half the stroke width, so an outline centred on the edge covers
            // the same area as a filled box.
            paint.Rect(x + 0.75, midY - style.smallFont * 0.4 + 0.75, swatch - 1.5,
                       style.smallFont * 0.8 - 1.5,
                       {.fill = kWhite, .stroke = entry.color, .strokeWidth = 1.5, .role = "legend"});
            break;
        case LegendEntry::Swatch::Marker:
            paint.Marker(x + swatch / 2, midY,
                         {.radius = style.smallFont * 0.35,
                          .fill = entry.color,
                          .stroke = entry.color,
                          .role = "legend"});
            break;
        case LegendEntry::Swatch::Ring:
            paint.Marker(x + swatch / 2, midY,
                         {.radius = style.smallFont * 0.38,
                          .shape = MarkerShape::Ring,
                          .fill = kWhite,
                          .stroke = entry.color,
                          .strokeWidth = 1.8,
                          .role = "legend"});
            break;
        case LegendEntry::Swatch::Line:
        case LegendEntry::Swatch::DashedLine:
            paint.Line(x, midY, x + swatch, midY,
                       {.color = entry.color,
                        .width = 2,
                        .dashed = entry.swatch == LegendEntry::Swatch::DashedLine,
                        .role = "legend"});
            break;
        }
        // The offset of 0.4 matches the one in PlaceLegend. The y is taken as the baseline, so
        // 0.35 of the text size below the middle centres the letters by eye.
        paint.Text(x + swatch + style.smallFont * 0.4, midY + placed[k].text.size * 0.35, placed[k].text.text,
                   {.size = placed[k].text.size});
    }
    return height;
}

// Returns the y where the content below can begin; an empty subtitle takes no room. At 800 x 600
// the margin is 18 and the title size 17, so an unshrunk title sits at 35, the subtitle at 53.4,
// and the result is 65.1.
double DrawHeading(Painter& paint, const Style& style, const std::string& title,
                   const std::string& subtitle) {
    const double available = style.width - 2 * style.margin;
    double y = style.margin;
    const FittedText fittedTitle = FitText(title, available, style.titleFont, style.minFont, true);
    y += fittedTitle.size;
    paint.Text(style.width / 2, y, fittedTitle.text,
               {.size = fittedTitle.size, .anchor = TextAnchor::Middle, .bold = true});
    if (!subtitle.empty()) {
        const FittedText fittedSubtitle = FitText(subtitle, available, style.smallFont, style.minFont);
        y += fittedSubtitle.size * 1.6;
        paint.Text(style.width / 2, y, fittedSubtitle.text,
                   {.size = fittedSubtitle.size, .anchor = TextAnchor::Middle, .color = kMuted});
    }
    return y + style.font * 0.9;
}

// Linear map from tick values to pixels: with ticks 0 to 100 between x 200 and 700, the value 40
// lands at 400. Values beyond the ticks are not clamped and land outside x0 to x1.
double AxisX(const Ticks& ticks, double x0, double x1, double value) {
    const double span = ticks.high - ticks.low;
    return x0 + (x1 - x0) * (Finite(value) - ticks.low) / (span > 0 ? span : 1.0);
}

double ValueAxisHeight(const Style& style, bool withLabel) {
    return style.smallFont * 1.7 + (withLabel ? style.font * 1.7 : 0.0);
}

// Draws the grid from `top` to `bottom`, the tick labels and the axis label, and returns the y
// below them. A positive labelWidth confines the label to that width from x0 on; otherwise it is
// centred on the axis and may use the canvas between the margins.
double DrawValueAxis(Painter& paint, const Style& style, const Ticks& ticks, double x0, double x1, double top,
                     double bottom, const std::string& label, std::string_view separator, double labelWidth) {
    // Thin out the tick labels when they would touch.
    std::size_t every = 1;
    double widest = 0;
    for (const double value : ticks.values) {
        widest = std::max(widest, TextWidth(FormatNumber(value, ticks.decimals, separator), style.smallFont));
    }
    const double spacing =
        ticks.values.size() > 1 ? (x1 - x0) / static_cast<double>(ticks.values.size() - 1) : x1;
    // Labels need 1.4 times the widest one between their centres. With 30 px spacing and a widest
    // label of 25 the need is 35, so every second tick is labelled. Grid lines are still drawn for
    // all ticks.
    while (every < ticks.values.size() && spacing * static_cast<double>(every) < widest * 1.4) {
        ++every;
    }
    for (std::size_t k = 0; k < ticks.values.size(); ++k) {
        const double x = AxisX(ticks, x0, x1, ticks.values[k]);
        paint.Line(x, top, x, bottom, {.color = kGrid, .role = "grid"});
        if (k % every == 0) {
            paint.Line(x, bottom, x, bottom + style.smallFont * 0.35, {.color = kAxis});
            paint.Text(x, bottom + style.smallFont * 1.45,
                       FormatNumber(ticks.values[k], ticks.decimals, separator),
                       {.size = style.smallFont, .anchor = TextAnchor::Middle, .color = kMuted});
        }
    }
    paint.Line(x0, bottom, x1, bottom, {.color = kAxis, .role = "axis"});
    double y = bottom + style.smallFont * 1.7;
    if (!label.empty()) {
        const double room = labelWidth > 0 ? labelWidth : style.width - 2 * style.margin;
        const FittedText fitted = FitText(label, room, style.font, style.minFont);
        y += fitted.size * 1.4;
        const double centre = labelWidth > 0 ? x0 + labelWidth / 2 : (x0 + x1) / 2;
        paint.Text(centre, y, fitted.text, {.size = fitted.size, .anchor = TextAnchor::Middle});
        y += fitted.size * 0.3;
    }
    return y;
}

// Gives 0 for an empty list. The size and weight must be those used for drawing, or a column
// reserved from the result will not match its labels.
double WidestText(const std::vector<std::string>& labels, double size, bool bold) {
    double widest = 0;
    for (const std::string& label : labels) {
        widest = std::max(widest, TextWidth(label, size, bold));
    }
    return widest;
}

// Picks the Russian plural form by the last digit, except that 11 to 14 take `many`: 1 and 21 take
// `one`, 3 takes `few`, 0, 5 and 12 take `many`.
std::string CountPhrase(std::size_t count, std::string_view one, std::string_view few,
                        std::string_view many) {
    const std::size_t lastTwo = count % 100;
    const std::size_t last = count % 10;
    std::string_view word = many;
    if (lastTwo < 11 || lastTwo > 14) {
        if (last == 1) {
            word = one;
        } else if (last >= 2 && last <= 4) {
            word = few;
        }
    }
    return std::to_string(count) + " " + std::string(word);
}

// The counts are the sizes of the name lists, not of the points table. Three experts and five
// objects read "3 эксперта, 5 объектов".
std::string GroupLine(const ChartData& data) {
    return "Группа: " + data.groupCode + " · " +
           CountPhrase(data.experts.size(), "эксперт", "эксперта", "экспертов") + ", " +
           CountPhrase(data.objects.size(), "объект", "объекта", "объектов");
}

} // namespace zevo::chartlayout
