// Each expert's points per object as small multiples, one panel per expert in the same scale, with the
// group's mean marked on every bar slot and the outliers of the score table in their own colour.

#include <algorithm>
#include <cmath>

#include "charts/ChartBuilders.h"
#include "charts/ChartLayout.h"
#include "charts/TextMetrics.h"

namespace zevo {
namespace {

using namespace chartlayout;

// The key of object numbers under the panels: "1 Name", wrapped onto lines.
struct KeyLayout {
    std::vector<std::pair<double, double>> positions; // x, line index
    double height = 0;
    double font = 0;
};

KeyLayout LayoutKey(const std::vector<std::string>& entries, double left, double right, double font) {
    KeyLayout key;
    key.font = font;
    const double gap = font * 1.3;
    double x = left;
    double line = 0;
    for (const std::string& entry : entries) {
        const double width = TextWidth(entry, font);
        if (x > left && x + width > right) {
            x = left;
            ++line;
        }
        key.positions.emplace_back(x, line);
        x += width + gap;
    }
    key.height = entries.empty() ? 0 : (line + 1) * font * 1.45;
    return key;
}

// The legend under the heading; returns the y below it.
double DrawAgreementLegend(Painter& paint, const Style& style, const ChartData& data, double left,
                           double right, double top) {
    bool anyOutlier = false;
    for (const std::vector<bool>& row : data.outliers) {
        anyOutlier = anyOutlier || std::ranges::find(row, true) != row.end();
    }
    std::vector<LegendEntry> legend{{LegendEntry::Swatch::Box, kBlue, "баллы эксперта"}};
    if (anyOutlier) {
        legend.push_back({LegendEntry::Swatch::Box, kVermillion, "выброс"});
    }
    legend.push_back({LegendEntry::Swatch::Line, kInk, "средний балл группы"});
    return top + (DrawLegend(paint, style, legend, left, right, top) + style.font * 0.4);
}

// The key of object numbers at the bottom of the canvas; returns the y above it, where the panels end.
double DrawObjectKey(Painter& paint, const Style& style, const ChartData& data, double left, double right,
                     double top) {
    std::vector<std::string> keyEntries;
    for (std::size_t k = 0; k < data.objects.size(); ++k) {
        keyEntries.push_back(std::to_string(k + 1) + " " + data.objects[k]);
    }
    // The key shrinks until it leaves at least half the height to the panels.
    KeyLayout key = LayoutKey(keyEntries, left, right, style.smallFont);
    while (key.height > (style.height - top) * 0.3 && key.font > style.minFont) {
        key = LayoutKey(keyEntries, left, right, std::max(style.minFont, key.font * 0.9));
    }
    const double keyTop = style.height - style.margin - key.height;
    for (std::size_t k = 0; k < keyEntries.size(); ++k) {
        const auto [x, line] = key.positions[k];
        paint.Text(x, keyTop + line * key.font * 1.45 + key.font, keyEntries[k], {.size = key.font});
    }
    return keyTop - style.font * 0.6;
}

// The panels, one per expert, in a grid of `columns` from (left, top), and what they all share.
struct PanelGrid {
    std::size_t columns = 1;
    double left = 0, top = 0;
    double panelWidth = 0, panelHeight = 0;
    double titleFont = 0, tickFont = 0;
    double maxPoints = 1; // the top of every panel's scale
    double axisWidth = 0; // the points' labels left of the bars
};

// The grid whose panels come closest to a 3:2 shape.
PanelGrid PlacePanels(const Style& style, std::size_t m, std::size_t n, double left, double right, double top,
                      double bottom) {
    PanelGrid grid;
    grid.left = left;
    grid.top = top;
    double best = -1;
    for (std::size_t c = 1; c <= std::max<std::size_t>(m, 1); ++c) {
        const std::size_t r = (std::max<std::size_t>(m, 1) + c - 1) / c;
        const double pw = (right - left) / static_cast<double>(c);
        const double ph = (bottom - top) / static_cast<double>(r);
        const double usable = std::min(pw / 1.5, ph);
        if (usable > best) {
            best = usable;
            grid.columns = c;
        }
    }
    const std::size_t rows = (std::max<std::size_t>(m, 1) + grid.columns - 1) / grid.columns;
    grid.panelWidth = (right - left) / static_cast<double>(grid.columns);
    grid.panelHeight = std::max((bottom - top) / static_cast<double>(rows), 1.0);
    grid.titleFont = std::max(style.minFont, std::min(style.smallFont, grid.panelHeight * 0.14));
    grid.tickFont = std::max(style.minFont, std::min(style.smallFont * 0.9, grid.panelHeight * 0.11));
    grid.maxPoints = n > 1 ? static_cast<double>(n - 1) : 1.0;
    grid.axisWidth =
        TextWidth(std::to_string(static_cast<int>(grid.maxPoints)), grid.tickFont) + grid.tickFont * 0.5;
    return grid;
}

// Expert e's panel: the name, the axis and the two levels of the scale, then a bar per object with the
// group's mean across it and the object numbers under the bars.
void DrawExpertPanel(Painter& paint, const Style& style, const ChartData& data, const PanelGrid& grid,
                     std::size_t e) {
    const std::size_t n = data.objects.size();
    const double px = grid.left + grid.panelWidth * static_cast<double>(e % grid.columns);
    const double py = grid.top + grid.panelHeight * static_cast<double>(e / grid.columns);
    const double innerLeft = px + grid.axisWidth + 2;
    // Panels keep a gutter between them, so that one's numbers do not run into the next one's name.
    const double innerRight = px + grid.panelWidth - style.font;
    const double innerTop = py + grid.titleFont * 1.7;
    const double innerBottom = py + grid.panelHeight - grid.tickFont * 1.8 - style.font * 0.6;
    const double tickFont = grid.tickFont;
    const FittedText name =
        FitText(data.experts[e], innerRight - innerLeft, grid.titleFont, style.minFont, true);
    paint.Text(innerLeft, py + grid.titleFont * 1.1, name.text, {.size = name.size, .bold = true});
    paint.Line(innerLeft, innerBottom, innerRight, innerBottom, {.color = kAxis, .role = "axis"});
    auto yOf = [&](double points) {
        return innerBottom - (innerBottom - innerTop) * points / grid.maxPoints;
    };
    for (const double level : {0.0, grid.maxPoints}) {
        paint.Line(innerLeft, yOf(level), innerRight, yOf(level), {.color = kGrid, .role = "grid"});
        paint.Text(innerLeft - 3, yOf(level) + tickFont * 0.35, std::to_string(static_cast<int>(level)),
                   {.size = tickFont, .anchor = TextAnchor::End, .color = kMuted});
    }
    const double slot = (innerRight - innerLeft) / static_cast<double>(std::max<std::size_t>(n, 1));
    // Object numbers under the bars, thinned out when they would touch.
    std::size_t every = 1;
    while (every < n && slot * static_cast<double>(every) < TextWidth("15", tickFont) * 1.3) {
        ++every;
    }
    for (std::size_t k = 0; k < n; ++k) {
        const double x = innerLeft + slot * static_cast<double>(k);
        const int32_t points = e < data.points.size() && k < data.points[e].size() ? data.points[e][k] : 0;
        const bool outlier = e < data.outliers.size() && k < data.outliers[e].size() && data.outliers[e][k];
        const double barTop = yOf(std::clamp(static_cast<double>(points), 0.0, grid.maxPoints));
        paint.Rect(x + slot * 0.15, barTop, slot * 0.7, innerBottom - barTop,
                   {.fill = outlier ? kVermillion : kBlue, .role = outlier ? "outlier" : "bar"});
        const double mean = std::clamp(At(data.means, k), 0.0, grid.maxPoints);
        paint.Line(x + slot * 0.05, yOf(mean), x + slot * 0.95, yOf(mean),
                   {.color = kInk, .width = 1.5, .role = "mean"});
        if (k % every == 0) {
            paint.Text(x + slot / 2, innerBottom + tickFont * 1.2, std::to_string(k + 1),
                       {.size = tickFont, .anchor = TextAnchor::Middle, .color = kMuted});
        }
    }
}

} // namespace

ChartScene BuildAgreementChart(const ChartData& data, double width, double height) {
    ChartScene scene;
    scene.width = width;
    scene.height = height;
    scene.title = "Баллы объектов у каждого эксперта";
    const Style style = StyleFor(width, height);
    Painter paint(scene);
    const double left = style.margin;
    const double right = width - style.margin;
    double top = DrawHeading(paint, style, scene.title, GroupLine(data));
    top = DrawAgreementLegend(paint, style, data, left, right, top);
    const double gridBottom = DrawObjectKey(paint, style, data, left, right, top);
    const PanelGrid grid =
        PlacePanels(style, data.experts.size(), data.objects.size(), left, right, top, gridBottom);
    for (std::size_t e = 0; e < data.experts.size(); ++e) {
        DrawExpertPanel(paint, style, data, grid, e);
    }
    return scene;
}

} // namespace zevo
