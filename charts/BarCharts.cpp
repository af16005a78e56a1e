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

// Turns ChartData into three charts of horizontal bars. Each Build function fills a BarChartLayout
// and hands it to DrawBarChart, which draws the heading and legend first, since their height
// decides where the rows begin, then the row texts, then the panels from left to right. BarFrame
// holds the geometry the panels share, PanelPlace the axis and bar height of one panel, and
// PlacedBar a single bar. The row index ties everything together: the same position in the labels,
// the right column and the values of a series belongs to one row.
struct BarSeries {
    std::string legend;
    Rgb color;
    std::vector<double> values; // per row
    // May be empty or shorter than the values; rows without an entry are drawn filled.
    std::vector<bool> hollow;   // per row: drawn as an outline (a weaker result)
};

// One panel of bars sharing the rows of the chart.
struct BarPanel {
    std::string header; // above the panel, when there are several
    std::vector<BarSeries> series;
    int decimals = 2;
    std::string suffix;
    // When true, the axis is made from low and high alone and the values cannot widen it. When
    // false, low is ignored, the axis is made from 0, and high is only a minimum that grows with
    // the values and the reference.
    bool fixedRange = false;
    double low = 0, high = 1;
    std::string axisLabel;
    // Without this flag the reference is neither drawn nor taken into the scale.
    bool hasReference = false;
    double reference = 0;
    bool valuesInside = false; // at the bar's start inside it, away from a reference line near the ends
};

// What a Build function decides about its chart, free of coordinates. At least one panel is
// required, because DrawBarChart divides the width by the number of panels.
struct BarChartLayout {
    std::string title, subtitle;
    std::vector<std::string> rowLabels;
    std::vector<BarPanel> panels;
    std::string rightHeader; // an extra column of texts right of the bars
    // When empty, no width is set aside for it; when shorter than the labels, the remaining rows
    // get no text.
    std::vector<std::string> rightColumn;
    std::vector<LegendEntry> legend;
};

// Where the rows and the panels of a bar chart go.
struct BarFrame {
    Style style;
    double left = 0, right = 0;     // the canvas within its margins
    double rowsTop = 0, bottom = 0; // the rows; the value axes lie below `bottom`
    double rowHeight = 0;
    double labelFont = 0, labelWidth = 0;
    double gap = 0;
    double plotLeft = 0, plotRight = 0; // the panels, between the labels and the right column
};

// Draws the heading and the legend, and places what comes under them.
BarFrame DrawBarFrame(Painter& paint, const BarChartLayout& layout, double width, double height) {
    BarFrame frame;
    frame.style = StyleFor(width, height);
    const Style& style = frame.style;
    // top moves down as each part above the rows takes its height.
    double top = DrawHeading(paint, style, layout.title, layout.subtitle);
    frame.left = style.margin;
    frame.right = width - style.margin;
    if (!layout.legend.empty()) {
        top += DrawLegend(paint, style, layout.legend, frame.left, frame.right, top) + style.font * 0.5;
    }
    // One strip above the rows serves both the panel headers and the right header, so either need
    // reserves it.
    const bool headers = layout.panels.size() > 1 || !layout.rightHeader.empty();
    const double headerHeight = headers ? style.font * 1.6 : 0.0;
    frame.bottom = height - style.margin - ValueAxisHeight(style, true);
    // Counting at least one row keeps the division below defined for a chart without labels.
    const std::size_t rows = std::max<std::size_t>(layout.rowLabels.size(), 1);
    frame.rowsTop = top + headerHeight;
    frame.rowHeight = std::max((frame.bottom - frame.rowsTop) / static_cast<double>(rows), 1.0);
    // The label font follows the row height within the style's limits: rows 15 high ask for 9.3,
    // which is then held between minFont and font.
    frame.labelFont = std::max(style.minFont, std::min(style.font, frame.rowHeight * 0.62));

    // The label column takes what its longest label needs, up to two fifths of the width.
    frame.labelWidth =
        std::min(WidestText(layout.rowLabels, frame.labelFont), (frame.right - frame.left) * 0.4);
    frame.gap = style.font * 0.6;
    frame.plotLeft = frame.left + frame.labelWidth + frame.gap;
    frame.plotRight = frame.right;
    if (!layout.rightColumn.empty()) {
        // The column must fit its header as well as its texts. This needs labelFont, so it comes
        // after the row height is settled.
        const double rightWidth = std::max(WidestText(layout.rightColumn, frame.labelFont),
                                           TextWidth(layout.rightHeader, style.smallFont, true));
        // The texts end at the right margin, so both gaps lie between them and the panels.
        frame.plotRight -= rightWidth + frame.gap * 2;
    }
    return frame;
}

// The row labels left of the panels and the column of texts right of them.
void DrawRowTexts(Painter& paint, const BarChartLayout& layout, const BarFrame& frame) {
    const Style& style = frame.style;
    for (std::size_t row = 0; row < layout.rowLabels.size(); ++row) {
        // The middle of the row: with rowsTop 100 and rows 20 high, row 2 is centred on 150.
        const double midY = frame.rowsTop + frame.rowHeight * (static_cast<double>(row) + 0.5);
        // The column may have been cut to two fifths of the width, so a long label still has to be
        // fitted into it.
        const FittedText label =
            FitText(layout.rowLabels[row], frame.labelWidth, frame.labelFont, style.minFont);
        // Text is placed by its baseline; going down about a third of the font size centres it on
        // the row by eye.
        paint.Text(frame.left + frame.labelWidth, midY + label.size * 0.35, label.text,
                   {.size = label.size, .anchor = TextAnchor::End});
        if (row < layout.rightColumn.size()) {
            paint.Text(frame.right, midY + frame.labelFont * 0.35, layout.rightColumn[row],
                       {.size = frame.labelFont, .anchor = TextAnchor::End});
        }
    }
    if (!layout.rightHeader.empty()) {
        paint.Text(frame.right, frame.rowsTop - style.font * 0.5, layout.rightHeader,
                   {.size = style.smallFont, .anchor = TextAnchor::End, .color = kMuted, .bold = true});
    }
}

// One panel's value axis, from x0 to x1, and the height of its bars.
struct PanelPlace {
    Ticks ticks;
    double x0 = 0, x1 = 0;
    double barHeight = 0;
    double band = 0; // the bars of one row together
};

// Goes over the values once for both the top of the scale and the widest printed value, then
// shortens the axis by that width. With a panel 300 wide, values 40 wide and a gap of 6, the axis
// is 254 long; however wide the values, it keeps at least 40 % of the panel, here 120.
PanelPlace PlacePanel(const BarPanel& panel, const BarFrame& frame, double x0, double panelWidth,
                      const std::string& separator) {
    double high = panel.high;
    // Room right of the longest bar for its value.
    double valueWidth = 0;
    for (const BarSeries& series : panel.series) {
        for (const double value : series.values) {
            high = panel.fixedRange ? high : std::max(high, Finite(value));
            valueWidth =
                std::max(valueWidth, TextWidth(FormatNumber(value, panel.decimals, separator) + panel.suffix,
                                               frame.labelFont * 0.9));
        }
    }
    // Keeps the reference line on the axis even when it lies above the longest bar.
    if (panel.hasReference && !panel.fixedRange) {
        high = std::max(high, panel.reference);
    }
    PanelPlace place;
    place.x0 = x0;
    place.x1 = x0 + std::max(panelWidth - valueWidth - frame.gap, panelWidth * 0.4);
    place.ticks = panel.fixedRange ? NiceTicks(panel.low, panel.high, 5) : NiceTicks(0, high, 5);
    const std::size_t count = panel.series.size();
    // Few rows do not make fat bars.
    place.barHeight = std::min(frame.rowHeight * (count > 1 ? 0.84 : 0.68) / static_cast<double>(count),
                               frame.style.font * 2.2);
    place.band = place.barHeight * static_cast<double>(count);
    return place;
}

// One drawn bar: its row, its value and where it lies.
struct PlacedBar {
    std::size_t row = 0;
    double value = 0;
    // The two ends are not ordered: users take the smaller as the left edge and the absolute
    // difference as the length.
    double xStart = 0, xEnd = 0, y = 0;
    bool hollow = false;
};

// The bar's value: inside the bar when the panel asks for that and it fits, else right of it.
void DrawBarValue(Painter& paint, const BarPanel& panel, const PlacedBar& bar, const BarFrame& frame,
                  const PanelPlace& place, const std::string& separator) {
    const Style& style = frame.style;
    // The lower limit is applied last, so on very thin bars the text can be taller than its bar;
    // withinBar below tests for that.
    const double valueFont = std::max(style.minFont, std::min(frame.labelFont * 0.9, place.barHeight * 0.95));
    const std::string text = FormatNumber(bar.value, panel.decimals, separator) + panel.suffix;
    const double textY = bar.y + place.barHeight / 2 + valueFont * 0.35;
    // Hollow bars are left out because the inside text is white and would vanish on their white
    // fill.
    if (panel.valuesInside && !bar.hollow &&
        std::fabs(bar.xEnd - bar.xStart) > TextWidth(text, valueFont) + frame.gap * 1.5) {
        paint.Text(std::min(bar.xEnd, bar.xStart) + frame.gap * 0.5, textY, text,
                   {.size = valueFont, .color = kWhite});
        return;
    }
    // Right of its bar when the text stays within the bar's height; otherwise beyond the longest bar of
    // the row, so that it never lies on a neighbour's bar.
    double rowEnd = std::max(bar.xEnd, bar.xStart);
    // With bars 8 high and a font of 9, 8.55 exceeds 8, so the text would reach into the
    // neighbouring bar and has to move past the longest one.
    const bool withinBar = valueFont * 0.95 <= place.barHeight;
    for (const BarSeries& other : panel.series) {
        if (!withinBar && bar.row < other.values.size()) {
            // The same clamped position as in DrawBar, so that the text starts beyond the end of
            // the bar as drawn.
            rowEnd = std::max(
                rowEnd, std::clamp(AxisX(place.ticks, place.x0, place.x1, Finite(other.values[bar.row])),
                                   place.x0, place.x1));
        }
    }
    paint.Text(rowEnd + frame.gap * 0.5, textY, text, {.size = valueFont});
}

// The bar of series `s` in `row`, filled or, for a weaker result, outlined, and its value.
void DrawBar(Painter& paint, const BarPanel& panel, std::size_t s, std::size_t row, const BarFrame& frame,
             const PanelPlace& place, const std::string& separator) {
    const BarSeries& series = panel.series[s];
    PlacedBar bar;
    bar.row = row;
    bar.value = Finite(series.values[row]);
    // Centres the whole band in the row, then steps down by series: with rowsTop 100, rows of 20
    // and two bars of 8.4, the second bar of row 2 starts at 100 + 40 + 1.6 + 8.4 = 150.
    bar.y = frame.rowsTop + frame.rowHeight * static_cast<double>(row) + (frame.rowHeight - place.band) / 2 +
            place.barHeight * static_cast<double>(s);
    // Bars grow from zero, or from the low end of the axis when that lies above zero.
    bar.xStart = AxisX(place.ticks, place.x0, place.x1, std::max(0.0, place.ticks.low));
    // A value outside the axis is cut at the panel's edge, while the number printed beside it
    // comes from bar.value and is not cut.
    bar.xEnd = std::clamp(AxisX(place.ticks, place.x0, place.x1, bar.value), place.x0, place.x1);
    bar.hollow = row < series.hollow.size() && series.hollow[row];
    const double x = std::min(bar.xStart, bar.xEnd);
    const double length = std::fabs(bar.xEnd - bar.xStart);
    if (bar.hollow) {
        // The stroke is centred on the rectangle's edge, so moving it in by half its 1.5 width at
        // top and bottom keeps an outlined bar as high as a filled one.
        paint.Rect(x, bar.y + 0.75, length, place.barHeight - 1.5,
                   {.fill = kWhite, .stroke = series.color, .strokeWidth = 1.5, .role = "bar"});
    } else {
        paint.Rect(x, bar.y, length, place.barHeight, {.fill = series.color, .role = "bar"});
    }
    // Comes after the rectangle, because the value may lie on top of it.
    DrawBarValue(paint, panel, bar, frame, place, separator);
}

// One panel from x0: its axis, its header, its bars and its reference line.
void DrawBarPanel(Painter& paint, const BarPanel& panel, const BarFrame& frame, double x0, double panelWidth,
                  bool severalPanels, const std::string& separator) {
    const Style& style = frame.style;
    const PanelPlace place = PlacePanel(panel, frame, x0, panelWidth, separator);
    // The axis is drawn first so that the bars cover its lines; the reference line comes last so
    // that it stays visible across the bars.
    DrawValueAxis(paint, style, place.ticks, place.x0, place.x1, frame.rowsTop, frame.bottom, panel.axisLabel,
                  separator, severalPanels ? panelWidth : 0);
    if (!panel.header.empty()) {
        const FittedText header = FitText(panel.header, panelWidth, style.smallFont, style.minFont, true);
        paint.Text(x0, frame.rowsTop - style.font * 0.5, header.text,
                   {.size = header.size, .color = kMuted, .bold = true});
    }
    for (std::size_t s = 0; s < panel.series.size(); ++s) {
        for (std::size_t row = 0; row < panel.series[s].values.size(); ++row) {
            DrawBar(paint, panel, s, row, frame, place, separator);
        }
    }
    if (panel.hasReference) {
        const double x = AxisX(place.ticks, place.x0, place.x1, panel.reference);
        paint.Line(x, frame.rowsTop - style.font * 0.2, x, frame.bottom,
                   {.color = kInk, .width = 1.2, .dashed = true, .role = "reference"});
    }
}

ChartScene DrawBarChart(const BarChartLayout& layout, const std::string& separator, double width,
                        double height) {
    ChartScene scene;
    scene.width = width;
    scene.height = height;
    scene.title = layout.title;
    Painter paint(scene);
    const BarFrame frame = DrawBarFrame(paint, layout, width, height);
    DrawRowTexts(paint, layout, frame);
    const double panelGap = frame.style.font * 2;
    // The gaps lie only between panels: a plot 624 wide with a font of 12 has one gap of 24 for
    // two panels, each 300 wide, and the second starts 324 from plotLeft.
    const double panelWidth =
        (frame.plotRight - frame.plotLeft - panelGap * static_cast<double>(layout.panels.size() - 1)) /
        static_cast<double>(layout.panels.size());
    for (std::size_t p = 0; p < layout.panels.size(); ++p) {
        const double x0 = frame.plotLeft + static_cast<double>(p) * (panelWidth + panelGap);
        DrawBarPanel(paint, layout.panels[p], frame, x0, panelWidth, layout.panels.size() > 1, separator);
    }
    return scene;
}

// An index without a name falls back to its number counted from 1, so index 4 among three names
// reads "5".
std::string ObjectName(const ChartData& data, std::size_t index) {
    return index < data.objects.size() ? data.objects[index] : std::to_string(index + 1);
}

// Values other than 1, 2 and 3 all read as P⁴, including 0 and negative ones.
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
    // The scale stays at 0 to 100 whatever the scores, so charts of different groups can be
    // compared by bar length.
    panel.fixedRange = true;
    panel.low = 0;
    panel.high = 100;
    panel.axisLabel = "Оценка по формуле Гилфорда, %";
    BarSeries series;
    series.color = kBlue;
    layout.rightHeader = "Ранг";
    for (std::size_t k = 0; k < data.guilfordOrder.size(); ++k) {
        // The order lists object indices by place; a negative entry is taken as object 0, since
        // the cast would otherwise turn it into a huge index.
        const auto object = static_cast<std::size_t>(std::max(data.guilfordOrder[k], 0));
        layout.rowLabels.push_back(std::to_string(k + 1) + ". " + ObjectName(data, object));
        // Scores are indexed by place but names and ranks by object. With an order of {2, 0, 1},
        // the first row shows object 2 with score 0 and rank 2 of their lists.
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
    // Objects with equal importance keep their input order, so the chart does not change from one
    // drawing to the next.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return At(data.importance, a) > At(data.importance, b);
    });
    BarPanel panel;
    panel.decimals = 2;
    panel.axisLabel = "Доля (сумма по объектам = 1)";
    // Replaces the default top of 1, so that small shares such as 0.12 set the scale instead of
    // shrinking to stubs.
    panel.high = 0;
    BarSeries coefficients{
        "Коэффициенты относительной важности (" + PowerText(data.importancePower) + ")", kBlue, {}, {}};
    BarSeries weights{"Относительные веса вероятностной модели (Отн.вес)", kOrange, {}, {}};
    // Both series and the labels are filled in this one order, which keeps the two bars of a row
    // on the same object.
    for (const std::size_t object : order) {
        layout.rowLabels.push_back(ObjectName(data, object));
        coefficients.values.push_back(At(data.importance, object));
        weights.values.push_back(At(data.relativeWeights, object));
    }
    // The legend copies these names, so it has to be built before the series are moved into the
    // panel.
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
    // Without experts there is no equal share: the line is dropped and the division by zero
    // avoided. With 15 experts it stands at about 0.067.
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
    // The second panel and its legend entries exist only when these statistics were computed; the
    // first panel gets a header only then, to tell the two apart.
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
            // An expert without a p-value keeps a filled bar, and so does one at exactly 0.05, in
            // line with the "≤" of the legend.
            zeta.hollow.push_back(e < data.expertStatistics->pValues.size() &&
                                  Finite(data.expertStatistics->pValues[e]) > 0.05);
        }
        layout.panels.push_back(std::move(competence));
        consistence.series.push_back(std::move(zeta));
        layout.panels.push_back(std::move(consistence));
        // The legend writes the threshold from its own constant, so a change to the 0.05 that
        // decides on hollow bars has to be made here too.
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
