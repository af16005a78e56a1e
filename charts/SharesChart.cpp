// The matrix of preference shares as a heat map with the values in the cells.

#include <algorithm>
#include <array>
#include <cmath>

#include "charts/ChartBuilders.h"
#include "charts/ChartLayout.h"
#include "charts/TextMetrics.h"

namespace zevo {
namespace {

using namespace chartlayout;

// A diverging scale around 0.5 from orange to purple through a light grey: the two hues stay apart for
// every common kind of colour blindness, and the middle reads as "no preference".
constexpr std::array<Rgb, 5> kStops{Rgb{179, 88, 6}, Rgb{241, 163, 64}, Rgb{247, 247, 247},
                                    Rgb{153, 142, 195}, Rgb{84, 39, 136}};

Rgb ShareColor(double share) {
    const double t = std::clamp(Finite(share), 0.0, 1.0) * static_cast<double>(kStops.size() - 1);
    const auto k = std::min(static_cast<std::size_t>(t), kStops.size() - 2);
    const double f = t - static_cast<double>(k);
    auto mix = [f](uint8_t a, uint8_t b) {
        return static_cast<uint8_t>(std::lround(static_cast<double>(a) + (static_cast<double>(b) - a) * f));
    };
    const Rgb& a = kStops[k];
    const Rgb& b = kStops[k + 1];
    return Rgb{mix(a.r, b.r), mix(a.g, b.g), mix(a.b, b.b)};
}

// White writing on the dark ends of the scale, dark writing elsewhere.
Rgb InkOn(Rgb fill) {
    const double luminance = 0.2126 * fill.r + 0.7152 * fill.g + 0.0722 * fill.b;
    return luminance < 140 ? kWhite : kInk;
}

// The block of row labels, the grid of n by n cells and the colour key, centred under the heading.
struct SharesGrid {
    std::vector<std::string> labels; // "1. Name", per row
    double labelFont = 0, labelWidth = 0, gap = 0;
    double cell = 0;
    double gridLeft = 0, gridTop = 0, gridSide = 0;
    double keyBarWidth = 0;
    double valueFont = 0;
    bool valuesFit = false; // the shares are written into the cells
};

SharesGrid PlaceSharesGrid(const Style& style, const ChartData& data, double top) {
    const std::size_t n = data.objects.size();
    const double left = style.margin;
    const double right = style.width - style.margin;
    const double bottom = style.height - style.margin;
    SharesGrid grid;
    // The colour key takes a narrow column at the right.
    grid.keyBarWidth = style.font * 1.1;
    const double keyWidth = grid.keyBarWidth + style.smallFont * 0.5 +
                            TextWidth("0" + data.decimalSeparator + "50", style.smallFont);
    const double columnHeader = style.font * 1.6;
    for (std::size_t k = 0; k < n; ++k) {
        grid.labels.push_back(std::to_string(k + 1) + ". " + data.objects[k]);
    }
    const double labelsWanted = WidestText(grid.labels, style.font);
    grid.gap = style.font * 0.6;
    const double gap = grid.gap;
    double labelWidth = std::min(labelsWanted, (right - left) * 0.38);
    const double gridWidthMax = right - left - labelWidth - gap - keyWidth - gap * 2;
    const double gridHeightMax = bottom - top - columnHeader;
    grid.cell = std::max(
        std::min(gridWidthMax, gridHeightMax) / static_cast<double>(std::max<std::size_t>(n, 1)), 4.0);
    grid.labelFont = std::max(style.minFont, std::min(style.font, grid.cell * 0.6));
    grid.labelWidth = std::min(WidestText(grid.labels, grid.labelFont), (right - left) * 0.38);
    grid.gridSide = grid.cell * static_cast<double>(n);
    // Centre the block of labels, grid and key.
    const double block = grid.labelWidth + gap + grid.gridSide + gap * 2 + keyWidth;
    const double blockLeft = left + std::max(0.0, (right - left - block) / 2);
    grid.gridLeft = blockLeft + grid.labelWidth + gap;
    grid.gridTop = top + columnHeader;
    const std::string widest = "0" + data.decimalSeparator + "00";
    grid.valueFont =
        std::max(style.minFont * 0.9, std::min(style.font, (grid.cell - 4) / (TextWidth(widest, 1.0) + 0.1)));
    grid.valuesFit = TextWidth(widest, grid.valueFont) <= grid.cell - 2 && grid.valueFont <= grid.cell * 0.8;
    return grid;
}

// The row labels, the column numbers and the cells, with hairlines between the cells.
void DrawShareCells(Painter& paint, const Style& style, const ChartData& data, const SharesGrid& grid) {
    const std::size_t n = data.objects.size();
    const double cell = grid.cell;
    for (std::size_t i = 0; i < n; ++i) {
        const double y = grid.gridTop + cell * static_cast<double>(i);
        const FittedText label = FitText(grid.labels[i], grid.labelWidth, grid.labelFont, style.minFont);
        paint.Text(grid.gridLeft - grid.gap, y + cell / 2 + label.size * 0.35, label.text,
                   {.size = label.size, .anchor = TextAnchor::End});
        paint.Text(grid.gridLeft + cell * (static_cast<double>(i) + 0.5), grid.gridTop - style.font * 0.5,
                   std::to_string(i + 1),
                   {.size = grid.labelFont, .anchor = TextAnchor::Middle, .bold = true});
        for (std::size_t j = 0; j < n; ++j) {
            const double x = grid.gridLeft + cell * static_cast<double>(j);
            if (i == j) {
                paint.Rect(x, y, cell, cell, {.fill = kDiagonal, .role = "diagonal"});
                continue;
            }
            const double share = i < data.shares.size() ? At(data.shares[i], j) : 0.0;
            const Rgb fill = ShareColor(share);
            paint.Rect(x, y, cell, cell, {.fill = fill, .role = "cell"});
            if (grid.valuesFit) {
                paint.Text(x + cell / 2, y + cell / 2 + grid.valueFont * 0.35,
                           FormatNumber(share, 2, data.decimalSeparator),
                           {.size = grid.valueFont, .anchor = TextAnchor::Middle, .color = InkOn(fill)});
            }
        }
    }
    // Hairlines between the cells keep neighbours of equal colour apart.
    for (std::size_t k = 0; k <= n; ++k) {
        const double offset = cell * static_cast<double>(k);
        paint.Line(grid.gridLeft + offset, grid.gridTop, grid.gridLeft + offset, grid.gridTop + grid.gridSide,
                   {.color = kWhite});
        paint.Line(grid.gridLeft, grid.gridTop + offset, grid.gridLeft + grid.gridSide, grid.gridTop + offset,
                   {.color = kWhite});
    }
}

// The key right of the grid: the scale from 0 at the bottom to 1 at the top, with its middle marked.
void DrawShareKey(Painter& paint, const Style& style, const ChartData& data, const SharesGrid& grid) {
    const double keyLeft = grid.gridLeft + grid.gridSide + grid.gap * 2;
    const double keyHeight = std::max(grid.gridSide, style.font * 6);
    const double gridTop = grid.gridTop;
    const double keyBarWidth = grid.keyBarWidth;
    const int steps = 50;
    for (int s = 0; s < steps; ++s) {
        const double share = 1.0 - (s + 0.5) / steps;
        paint.Rect(keyLeft, gridTop + keyHeight * s / steps, keyBarWidth,
                   keyHeight / steps + (s + 1 < steps ? 1.0 : 0.0),
                   {.fill = ShareColor(share), .role = "legend"});
    }
    for (const double share : {0.0, 0.25, 0.5, 0.75, 1.0}) {
        const double y = gridTop + keyHeight * (1 - share);
        paint.Line(keyLeft + keyBarWidth, y, keyLeft + keyBarWidth + style.smallFont * 0.3, y,
                   {.color = kMuted});
        paint.Text(keyLeft + keyBarWidth + style.smallFont * 0.5, y + style.smallFont * 0.35,
                   FormatNumber(share, 2, data.decimalSeparator), {.size = style.smallFont, .color = kMuted});
    }
}

} // namespace

ChartScene BuildSharesChart(const ChartData& data, double width, double height) {
    ChartScene scene;
    scene.width = width;
    scene.height = height;
    scene.title = "Доли предпочтений";
    const Style style = StyleFor(width, height);
    Painter paint(scene);
    const double top =
        DrawHeading(paint, style, scene.title,
                    GroupLine(data) + " · доля экспертов, предпочевших объект строки объекту столбца");
    const SharesGrid grid = PlaceSharesGrid(style, data, top);
    DrawShareCells(paint, style, data, grid);
    DrawShareKey(paint, style, data, grid);
    return scene;
}

} // namespace zevo
