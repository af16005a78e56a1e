// The objects on one scale: the fitted scale with its 95% intervals when the statistics were computed,
// otherwise the normal-scale means of the probabilistic model.

#include <algorithm>
#include <numeric>

#include "charts/ChartBuilders.h"
#include "charts/ChartLayout.h"
#include "charts/TextMetrics.h"

namespace zevo {

using namespace chartlayout;

ChartScene BuildScaleChart(const ChartData& data, double width, double height) {
    ChartScene scene;
    scene.width = width;
    scene.height = height;
    const std::size_t n = data.objects.size();
    const bool fitted = data.scale.has_value();
    std::vector<double> values(n), lower(n), upper(n);
    for (std::size_t k = 0; k < n; ++k) {
        values[k] = fitted ? At(data.scale->values, k) : At(data.scaleMeans, k);
        lower[k] = fitted && k < data.scale->lower.size() ? At(data.scale->lower, k) : values[k];
        upper[k] = fitted && k < data.scale->upper.size() ? At(data.scale->upper, k) : values[k];
        lower[k] = std::min(lower[k], values[k]);
        upper[k] = std::max(upper[k], values[k]);
    }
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
    const double left = style.margin;
    const double right = width - style.margin;
    const double bottom = height - style.margin - ValueAxisHeight(style, true);

    std::vector<std::size_t> order(n);
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return values[a] > values[b]; });

    const double rowHeight = std::max((bottom - top) / static_cast<double>(std::max<std::size_t>(n, 1)), 1.0);
    const double labelFont = std::max(style.minFont, std::min(style.font, rowHeight * 0.62));
    const double labelWidth = std::min(WidestText(data.objects, labelFont), (right - left) * 0.4);
    const double gap = style.font * 0.6;
    double valueWidth = 0;
    for (std::size_t k = 0; k < n; ++k) {
        valueWidth = std::max(valueWidth,
                              TextWidth(FormatNumber(values[k], 2, data.decimalSeparator), labelFont * 0.9));
    }
    const double x0 = left + labelWidth + gap * 2;
    const double x1 = std::max(right - valueWidth - gap, x0 + 10);
    double low = 0, high = 0;
    if (n > 0) {
        low = *std::min_element(lower.begin(), lower.end());
        high = *std::max_element(upper.begin(), upper.end());
    }
    const Ticks ticks = NiceTicks(std::min(low, fitted ? low : 0.0), high, 6);
    DrawValueAxis(paint, style, ticks, x0, x1, top, bottom,
                  fitted ? "Значение на шкале" : "Среднее нормальное отклонение от последнего объекта",
                  data.decimalSeparator);
    const double radius = std::clamp(rowHeight * 0.22, 2.5, style.font * 0.45);
    for (std::size_t row = 0; row < n; ++row) {
        const std::size_t object = order[row];
        const double midY = top + rowHeight * (static_cast<double>(row) + 0.5);
        const FittedText label = FitText(data.objects[object], labelWidth, labelFont, style.minFont);
        paint.Text(left + labelWidth, midY + label.size * 0.35, label.text,
                   {.size = label.size, .anchor = TextAnchor::End});
        paint.Line(x0, midY, x1, midY, {.color = kGrid, .dashed = true, .role = "guide"});
        const double x = AxisX(ticks, x0, x1, values[object]);
        if (fitted) {
            const double xl = AxisX(ticks, x0, x1, lower[object]);
            const double xu = AxisX(ticks, x0, x1, upper[object]);
            const double cap = radius * 0.9;
            const LineStyle interval{.color = kBlue, .width = 1.6, .role = "interval"};
            paint.Line(xl, midY, xu, midY, interval);
            paint.Line(xl, midY - cap, xl, midY + cap, interval);
            paint.Line(xu, midY - cap, xu, midY + cap, interval);
        }
        paint.Marker(x, midY, {.radius = radius, .fill = kBlue, .stroke = kWhite, .role = "point"});
        const double valueFont = labelFont * 0.9;
        const double textX = (fitted ? AxisX(ticks, x0, x1, upper[object]) : x) + radius + gap * 0.5;
        // The value sits right of the mark, below the line when that would run past the plot.
        if (textX + TextWidth(FormatNumber(values[object], 2, data.decimalSeparator), valueFont) <= right) {
            paint.Text(textX, midY + valueFont * 0.35, FormatNumber(values[object], 2, data.decimalSeparator),
                       {.size = valueFont, .color = kMuted});
        } else {
            paint.Text(x - radius - gap * 0.5, midY + valueFont * 0.35,
                       FormatNumber(values[object], 2, data.decimalSeparator),
                       {.size = valueFont, .anchor = TextAnchor::End, .color = kMuted});
        }
    }
    return scene;
}

} // namespace zevo
