// The charts of horizontal bars: the Guilford ranking, the importance coefficients beside the
// probabilistic weights, and the experts' competence (with their consistence when it was computed).

#include <algorithm>
#include <cmath>
#include <numeric>

#include "charts/ChartBuilders.h"
#include "charts/ChartLayout.h"
#include "charts/TextMetrics.h"

namespace zevo {
namespace {

using namespace chartlayout;

struct BarSeries {
    std::string legend;
    Rgb color;
    std::vector<double> values; // per row
    std::vector<bool> hollow;   // per row: drawn as an outline (a weaker result)
};

// One panel of bars sharing the rows of the chart.
struct BarPanel {
    std::string header; // above the panel, when there are several
    std::vector<BarSeries> series;
    int decimals = 2;
    std::string suffix;
    bool fixedRange = false;
    double low = 0, high = 1;
    std::string axisLabel;
    bool hasReference = false;
    double reference = 0;
    bool valuesInside = false; // at the bar's start inside it, away from a reference line near the ends
};

struct BarChartLayout {
    std::string title, subtitle;
    std::vector<std::string> rowLabels;
    std::vector<BarPanel> panels;
    std::string rightHeader; // an extra column of texts right of the bars
    std::vector<std::string> rightColumn;
    std::vector<LegendEntry> legend;
};

ChartScene DrawBarChart(const BarChartLayout& layout, const std::string& separator, double width,
                        double height) {
    ChartScene scene;
    scene.width = width;
    scene.height = height;
    scene.title = layout.title;
    const Style style = StyleFor(width, height);
    Painter paint(scene);
    double top = DrawHeading(paint, style, layout.title, layout.subtitle);
    const double left = style.margin;
    const double right = width - style.margin;
    if (!layout.legend.empty()) {
        top += DrawLegend(paint, style, layout.legend, left, right, top) + style.font * 0.5;
    }
    const bool headers = layout.panels.size() > 1 || !layout.rightHeader.empty();
    const double headerHeight = headers ? style.font * 1.6 : 0.0;
    const double bottom = height - style.margin - ValueAxisHeight(style, true);
    const std::size_t rows = std::max<std::size_t>(layout.rowLabels.size(), 1);
    const double rowsTop = top + headerHeight;
    const double rowHeight = std::max((bottom - rowsTop) / static_cast<double>(rows), 1.0);
    const double labelFont = std::max(style.minFont, std::min(style.font, rowHeight * 0.62));

    // The label column takes what its longest label needs, up to two fifths of the width.
    const double labelWidth = std::min(WidestText(layout.rowLabels, labelFont), (right - left) * 0.4);
    const double gap = style.font * 0.6;
    double plotLeft = left + labelWidth + gap;
    double plotRight = right;
    double rightWidth = 0;
    if (!layout.rightColumn.empty()) {
        rightWidth = std::max(WidestText(layout.rightColumn, labelFont),
                              TextWidth(layout.rightHeader, style.smallFont, true));
        plotRight -= rightWidth + gap * 2;
    }
    for (std::size_t row = 0; row < layout.rowLabels.size(); ++row) {
        const double midY = rowsTop + rowHeight * (static_cast<double>(row) + 0.5);
        const FittedText label = FitText(layout.rowLabels[row], labelWidth, labelFont, style.minFont);
        paint.Text(left + labelWidth, midY + label.size * 0.35, label.text, label.size, TextAnchor::End,
                   kInk);
        if (row < layout.rightColumn.size()) {
            paint.Text(right, midY + labelFont * 0.35, layout.rightColumn[row], labelFont, TextAnchor::End,
                       kInk);
        }
    }
    if (!layout.rightHeader.empty()) {
        paint.Text(right, rowsTop - style.font * 0.5, layout.rightHeader, style.smallFont, TextAnchor::End,
                   kMuted, true);
    }

    const double panelGap = style.font * 2;
    const double panelWidth =
        (plotRight - plotLeft - panelGap * static_cast<double>(layout.panels.size() - 1)) /
        static_cast<double>(layout.panels.size());
    for (std::size_t p = 0; p < layout.panels.size(); ++p) {
        const BarPanel& panel = layout.panels[p];
        const double x0 = plotLeft + static_cast<double>(p) * (panelWidth + panelGap);
        double high = panel.high;
        int decimals = panel.decimals;
        // Room right of the longest bar for its value.
        double valueWidth = 0;
        for (const BarSeries& series : panel.series) {
            for (const double value : series.values) {
                high = panel.fixedRange ? high : std::max(high, Finite(value));
                valueWidth =
                    std::max(valueWidth, TextWidth(FormatNumber(value, decimals, separator) + panel.suffix,
                                                   labelFont * 0.9));
            }
        }
        if (panel.hasReference && !panel.fixedRange) {
            high = std::max(high, panel.reference);
        }
        const double x1 = x0 + std::max(panelWidth - valueWidth - gap, panelWidth * 0.4);
        const Ticks ticks = panel.fixedRange ? NiceTicks(panel.low, panel.high, 5) : NiceTicks(0, high, 5);
        DrawValueAxis(paint, style, ticks, x0, x1, rowsTop, bottom, panel.axisLabel, separator,
                      layout.panels.size() > 1 ? panelWidth : 0);
        if (!panel.header.empty()) {
            const FittedText header = FitText(panel.header, panelWidth, style.smallFont, style.minFont, true);
            paint.Text(x0, rowsTop - style.font * 0.5, header.text, header.size, TextAnchor::Start, kMuted,
                       true);
        }
        const std::size_t count = panel.series.size();
        // Few rows do not make fat bars.
        const double barHeight =
            std::min(rowHeight * (count > 1 ? 0.84 : 0.68) / static_cast<double>(count), style.font * 2.2);
        const double band = barHeight * static_cast<double>(count);
        for (std::size_t s = 0; s < count; ++s) {
            const BarSeries& series = panel.series[s];
            for (std::size_t row = 0; row < series.values.size(); ++row) {
                const double value = Finite(series.values[row]);
                const double y = rowsTop + rowHeight * static_cast<double>(row) + (rowHeight - band) / 2 +
                                 barHeight * static_cast<double>(s);
                const double xStart = AxisX(ticks, x0, x1, std::max(0.0, ticks.low));
                const double xEnd = std::clamp(AxisX(ticks, x0, x1, value), x0, x1);
                const bool hollow = row < series.hollow.size() && series.hollow[row];
                if (hollow) {
                    paint.OutlinedRect(std::min(xStart, xEnd), y + 0.75, std::fabs(xEnd - xStart),
                                       barHeight - 1.5, kWhite, series.color, 1.5, "bar");
                } else {
                    paint.Rect(std::min(xStart, xEnd), y, std::fabs(xEnd - xStart), barHeight, series.color,
                               "bar");
                }
                const double valueFont = std::max(style.minFont, std::min(labelFont * 0.9, barHeight * 0.95));
                const std::string text = FormatNumber(value, decimals, separator) + panel.suffix;
                const double textY = y + barHeight / 2 + valueFont * 0.35;
                if (panel.valuesInside && !hollow &&
                    std::fabs(xEnd - xStart) > TextWidth(text, valueFont) + gap * 1.5) {
                    paint.Text(std::min(xEnd, xStart) + gap * 0.5, textY, text, valueFont, TextAnchor::Start,
                               kWhite);
                } else {
                    // Right of its bar when the text stays within the bar's height; otherwise beyond the
                    // longest bar of the row, so that it never lies on a neighbour's bar.
                    double rowEnd = std::max(xEnd, xStart);
                    const bool withinBar = valueFont * 0.95 <= barHeight;
                    for (const BarSeries& other : panel.series) {
                        if (!withinBar && row < other.values.size()) {
                            rowEnd = std::max(
                                rowEnd, std::clamp(AxisX(ticks, x0, x1, Finite(other.values[row])), x0, x1));
                        }
                    }
                    paint.Text(rowEnd + gap * 0.5, textY, text, valueFont, TextAnchor::Start, kInk);
                }
            }
        }
        if (panel.hasReference) {
            const double x = AxisX(ticks, x0, x1, panel.reference);
            paint.Line(x, rowsTop - style.font * 0.2, x, bottom, kInk, 1.2, true, "reference");
        }
    }
    return scene;
}

std::string ObjectName(const ChartData& data, std::size_t index) {
    return index < data.objects.size() ? data.objects[index] : std::to_string(index + 1);
}

std::string PowerText(int32_t power) {
    switch (power) {
    case 1:
        return "P";
    case 2:
        return "P²";
    case 3:
        return "P³";
    default:
        return "P⁴";
    }
}

} // namespace

ChartScene BuildRankingChart(const ChartData& data, double width, double height) {
    BarChartLayout layout;
    layout.title = "Ранжирование объектов по формуле Дж. Гилфорда";
    layout.subtitle = GroupLine(data) + " · справа ранг по сумме баллов";
    BarPanel panel;
    panel.decimals = 1;
    panel.suffix = " %";
    panel.fixedRange = true;
    panel.low = 0;
    panel.high = 100;
    panel.axisLabel = "Оценка по формуле Гилфорда, %";
    BarSeries series;
    series.color = kBlue;
    layout.rightHeader = "Ранг";
    for (std::size_t k = 0; k < data.guilfordOrder.size(); ++k) {
        const auto object = static_cast<std::size_t>(std::max(data.guilfordOrder[k], 0));
        layout.rowLabels.push_back(std::to_string(k + 1) + ". " + ObjectName(data, object));
        series.values.push_back(At(data.guilfordScores, k));
        layout.rightColumn.push_back(FormatNumber(At(data.ranks, object), 1, data.decimalSeparator));
    }
    panel.series.push_back(std::move(series));
    layout.panels.push_back(std::move(panel));
    return DrawBarChart(layout, data.decimalSeparator, width, height);
}

ChartScene BuildImportanceChart(const ChartData& data, double width, double height) {
    BarChartLayout layout;
    layout.title = "Относительная важность объектов";
    layout.subtitle = GroupLine(data) + " · по убыванию коэффициента";
    std::vector<std::size_t> order(data.objects.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return At(data.importance, a) > At(data.importance, b);
    });
    BarPanel panel;
    panel.decimals = 2;
    panel.axisLabel = "Доля (сумма по объектам = 1)";
    panel.high = 0;
    BarSeries coefficients{
        "Коэффициенты относительной важности (" + PowerText(data.importancePower) + ")", kBlue, {}, {}};
    BarSeries weights{"Относительные веса вероятностной модели (Отн.вес)", kOrange, {}, {}};
    for (const std::size_t object : order) {
        layout.rowLabels.push_back(ObjectName(data, object));
        coefficients.values.push_back(At(data.importance, object));
        weights.values.push_back(At(data.relativeWeights, object));
    }
    layout.legend = {{LegendEntry::Swatch::Box, kBlue, coefficients.legend},
                     {LegendEntry::Swatch::Box, kOrange, weights.legend}};
    panel.series.push_back(std::move(coefficients));
    panel.series.push_back(std::move(weights));
    layout.panels.push_back(std::move(panel));
    return DrawBarChart(layout, data.decimalSeparator, width, height);
}

ChartScene BuildExpertsChart(const ChartData& data, double width, double height) {
    BarChartLayout layout;
    layout.title = "Компетентность экспертов";
    layout.subtitle = GroupLine(data);
    const std::size_t m = data.experts.size();
    BarPanel competence;
    competence.decimals = 3;
    competence.high = 0;
    competence.axisLabel = "Относительная компетентность";
    competence.hasReference = m > 0;
    competence.reference = m > 0 ? 1.0 / static_cast<double>(m) : 0;
    competence.valuesInside = true;
    BarSeries series{"Компетентность", kGreen, {}, {}};
    for (std::size_t e = 0; e < m; ++e) {
        layout.rowLabels.push_back(data.experts[e]);
        series.values.push_back(At(data.competences, e));
    }
    competence.series.push_back(std::move(series));
    layout.legend.push_back({LegendEntry::Swatch::Box, kGreen, "Компетентность"});
    layout.legend.push_back(
        {LegendEntry::Swatch::DashedLine, kInk,
         "Равная компетентность 1/m = " + FormatNumber(competence.reference, 3, data.decimalSeparator)});
    if (data.expertStatistics) {
        competence.header = "Компетентность";
        BarPanel consistence;
        consistence.header = "Коэффициент согласованности ζ";
        consistence.decimals = 2;
        consistence.fixedRange = true;
        consistence.low = 0;
        consistence.high = 1;
        consistence.axisLabel = "ζ (0 — случайные ответы, 1 — без противоречий)";
        BarSeries zeta{"ζ", kBlue, {}, {}};
        for (std::size_t e = 0; e < m; ++e) {
            zeta.values.push_back(At(data.expertStatistics->zeta, e));
            zeta.hollow.push_back(e < data.expertStatistics->pValues.size() &&
                                  Finite(data.expertStatistics->pValues[e]) > 0.05);
        }
        layout.panels.push_back(std::move(competence));
        consistence.series.push_back(std::move(zeta));
        layout.panels.push_back(std::move(consistence));
        const std::string level = FormatNumber(0.05, 2, data.decimalSeparator);
        layout.legend.push_back({LegendEntry::Swatch::Box, kBlue, "ζ, p ≤ " + level});
        layout.legend.push_back({LegendEntry::Swatch::OutlineBox, kBlue,
                                 "ζ, p > " + level + ": не отличается от случайных ответов"});
    } else {
        layout.panels.push_back(std::move(competence));
    }
    return DrawBarChart(layout, data.decimalSeparator, width, height);
}

} // namespace zevo
