// The objects on one scale: the fitted scale with its 95% intervals when the statistics were computed,
// otherwise the normal-scale means of the probabilistic model.

#include <algorithm>
#include <numeric>

#include "charts/ChartBuilders.h"
#include "charts/ChartLayout.h"
#include "charts/TextMetrics.h"

namespace zevo {

using namespace chartlayout;

namespace {

// Each object's value and its interval; without the fitted scale the interval is the value itself.
struct ScalePoints {
    bool fitted = false;
    // Set only together with fitted, since the places are read from data.scale.
    bool places = false; // each object's places by the real differences, beside its name
    // All three have one entry per object, in the order of data.objects, with lower <= value <=
    // upper.
    std::vector<double> values, lower, upper;
};

// Takes the values from data.scale when it is there and from data.scaleMeans otherwise, so the
// drawing code need not ask which model the numbers came from.
ScalePoints ScalePointsOf(const ChartData& data) {
    const std::size_t n = data.objects.size();
    ScalePoints points;
    points.fitted = data.scale.has_value();
    // The places must cover all objects, because later code indexes them by object without a
    // check.
    points.places = points.fitted && data.scale->places.size() == n;
    const bool fitted = points.fitted;
    std::vector<double>& values = points.values;
    std::vector<double>& lower = points.lower;
    std::vector<double>& upper = points.upper;
    values.resize(n);
    lower.resize(n);
    upper.resize(n);
    for (std::size_t k = 0; k < n; ++k) {
        values[k] = fitted ? At(data.scale->values, k) : At(data.scaleMeans, k);
        // An object past the end of the interval list gets its own value as the bound, which makes
        // an interval of zero length.
        lower[k] = fitted && k < data.scale->lower.size() ? At(data.scale->lower, k) : values[k];
        upper[k] = fitted && k < data.scale->upper.size() ? At(data.scale->upper, k) : values[k];
        // Widens an interval that misses its own value: a value of 0.4 with a lower bound of 0.5
        // gets 0.4 as its lower bound.
        lower[k] = std::min(lower[k], values[k]);
        upper[k] = std::max(upper[k], values[k]);
    }
    return points;
}

// Where the rows go, from `top` to `bottom`, and the value axis from x0 to x1 they share.
struct ScalePlot {
    double left = 0, right = 0, top = 0, bottom = 0;
    double rowHeight = 0, labelFont = 0, labelWidth = 0, placesWidth = 0, gap = 0;
    double x0 = 0, x1 = 0;
    Ticks ticks;
    double radius = 0; // of the marks
};

// Works from the outside in: the height of the rows sets the label font, the font sets the widths
// of the text columns, and the value axis gets what is left between them. DrawScaleRow relies on
// these same widths and fonts.
ScalePlot PlaceScale(const Style& style, const ChartData& data, const ScalePoints& points, double top) {
    const std::size_t n = data.objects.size();
    ScalePlot plot;
    plot.top = top;
    plot.left = style.margin;
    plot.right = style.width - style.margin;
    plot.bottom = style.height - style.margin - ValueAxisHeight(style, true);
    // With no objects the divisor is 1, and on a crowded canvas a row is still at least 1 high.
    plot.rowHeight = std::max((plot.bottom - top) / static_cast<double>(std::max<std::size_t>(n, 1)), 1.0);
    // A row 20 high asks for a font of 12.4, which is then held between style.minFont and
    // style.font.
    plot.labelFont = std::max(style.minFont, std::min(style.font, plot.rowHeight * 0.62));
    // Names take at most 40% of the width; DrawScaleRow passes longer ones through FitText with
    // this limit.
    plot.labelWidth = std::min(WidestText(data.objects, plot.labelFont), (plot.right - plot.left) * 0.4);
    plot.gap = style.font * 0.6;
    for (std::size_t k = 0; points.places && k < n; ++k) {
        // Measured with the same brackets and the same 0.9 of the label font that DrawScaleRow
        // uses; a change there has to be made here too.
        plot.placesWidth = std::max(
            plot.placesWidth, TextWidth("[" + data.scale->places[k] + "]", plot.labelFont * 0.9) + plot.gap);
    }
    double valueWidth = 0;
    for (std::size_t k = 0; k < n; ++k) {
        valueWidth = std::max(valueWidth, TextWidth(FormatNumber(points.values[k], 2, data.decimalSeparator),
                                                    plot.labelFont * 0.9));
    }
    plot.x0 = plot.left + plot.labelWidth + plot.placesWidth + plot.gap * 2;
    // Room for the widest value is kept right of the axis, but the axis stays at least 10 long
    // even when the names leave too little space.
    plot.x1 = std::max(plot.right - valueWidth - plot.gap, plot.x0 + 10);
    double low = 0, high = 0;
    if (n > 0) {
        // The bounds already enclose the values, so their extremes cover the marks as well.
        low = *std::min_element(points.lower.begin(), points.lower.end());
        high = *std::max_element(points.upper.begin(), points.upper.end());
    }
    // Without the fitted scale the axis starts no higher than zero: means from 0.4 to 1.2 are
    // shown from 0, while a fitted scale from 0.4 starts at its own low end.
    plot.ticks = NiceTicks(std::min(low, points.fitted ? low : 0.0), high, 6);
    // A row 30 high gives a radius of 6.6, if the font allows it. std::clamp needs its upper bound
    // to be no less than 2.5, that is a style.font of about 5.6 or more.
    plot.radius = std::clamp(plot.rowHeight * 0.22, 2.5, style.font * 0.45);
    return plot;
}

// The object's row: its name, a guide line, its interval when there is one, its mark and its value.
void DrawScaleRow(Painter& paint, const Style& style, const ChartData& data, const ScalePoints& points,
                  const ScalePlot& plot, std::size_t row, std::size_t object) {
    // The middle of the row: with a top of 60 and rows 30 high, row 0 lies at 75 and row 1 at 105.
    const double midY = plot.top + plot.rowHeight * (static_cast<double>(row) + 0.5);
    const FittedText label = FitText(data.objects[object], plot.labelWidth, plot.labelFont, style.minFont);
    paint.Text(plot.left + plot.labelWidth, midY + label.size * 0.35, label.text,
               {.size = label.size, .anchor = TextAnchor::End});
    if (points.places) {
        paint.Text(plot.left + plot.labelWidth + plot.gap * 0.5, midY + plot.labelFont * 0.3,
                   "[" + data.scale->places[object] + "]", {.size = plot.labelFont * 0.9, .color = kMuted});
    }
    paint.Line(plot.x0, midY, plot.x1, midY, {.color = kGrid, .dashed = true, .role = "guide"});
    const double x = AxisX(plot.ticks, plot.x0, plot.x1, points.values[object]);
    const double radius = plot.radius;
    if (points.fitted) {
        const double xl = AxisX(plot.ticks, plot.x0, plot.x1, points.lower[object]);
        const double xu = AxisX(plot.ticks, plot.x0, plot.x1, points.upper[object]);
        const double cap = radius * 0.9;
        const LineStyle interval{.color = kBlue, .width = 1.6, .role = "interval"};
        // The interval is drawn before the mark so that the mark lies on top of it.
        paint.Line(xl, midY, xu, midY, interval);
        paint.Line(xl, midY - cap, xl, midY + cap, interval);
        paint.Line(xu, midY - cap, xu, midY + cap, interval);
    }
    paint.Marker(x, midY, {.radius = radius, .fill = kBlue, .stroke = kWhite, .role = "point"});
    const double valueFont = plot.labelFont * 0.9;
    const std::string value = FormatNumber(points.values[object], 2, data.decimalSeparator);
    // With an interval the value starts beyond its upper end, not beside the mark, so that the two
    // do not overlap.
    const double textX = (points.fitted ? AxisX(plot.ticks, plot.x0, plot.x1, points.upper[object]) : x) +
                         radius + plot.gap * 0.5;
    // The value sits right of the mark, below the line when that would run past the plot.
    if (textX + TextWidth(value, valueFont) <= plot.right) {
        paint.Text(textX, midY + valueFont * 0.35, value, {.size = valueFont, .color = kMuted});
    } else {
        // Here the text ends just left of the mark, at the mark's own height.
        paint.Text(x - radius - plot.gap * 0.5, midY + valueFont * 0.35, value,
                   {.size = valueFont, .anchor = TextAnchor::End, .color = kMuted});
    }
}

} // namespace

// The steps depend on each other: the heading returns where the plot may start, PlaceScale lays
// out everything below that, and the axis and rows then share its ticks and its x0 and x1. The
// Painter draws into the scene that is returned.
ChartScene BuildScaleChart(const ChartData& data, double width, double height) {
    ChartScene scene;
    scene.width = width;
    scene.height = height;
    const ScalePoints points = ScalePointsOf(data);
    const bool fitted = points.fitted;
    scene.title = fitted ? "Шкала объектов (модель " + data.scale->model + ")"
                         : "Шкала объектов по вероятностной модели";
    std::string subtitle = GroupLine(data) + (fitted ? " · точки — оценки, отрезки — 95% интервалы"
                                                     : " · средние нормальные отклонения (Сpедние)");
    if (fitted && !data.scale->origin.empty()) {
        subtitle += " · 0 — «" + data.scale->origin + "»";
    }
    const Style style = StyleFor(width, height);
    Painter paint(scene);
    const double top = DrawHeading(paint, style, scene.title, subtitle);
    const ScalePlot plot = PlaceScale(style, data, points, top);
    DrawValueAxis(paint, style, plot.ticks, plot.x0, plot.x1, top, plot.bottom,
                  !fitted ? "Среднее нормальное отклонение от последнего объекта"
                  : points.places ? "Значение на шкале · [места] по достоверным различиям"
                                  : "Значение на шкале",
                  data.decimalSeparator);
    // Only the indices are sorted; names, values, bounds and places stay in the order of the data
    // and are looked up by object.
    std::vector<std::size_t> order(data.objects.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    // The largest value comes first, and objects with equal values keep their order from the data.
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return points.values[a] > points.values[b]; });
    for (std::size_t row = 0; row < order.size(); ++row) {
        DrawScaleRow(paint, style, data, points, plot, row, order[row]);
    }
    return scene;
}

} // namespace zevo
