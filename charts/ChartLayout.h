#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "charts/ChartData.h"
#include "charts/ChartScene.h"

// Building blocks the chart builders share: sizes that follow the canvas, fitted texts, nice axis
// steps, legends and the frame of title, subtitle and plot area.
namespace zevo::chartlayout {

// Colour-blind-safe colours (Okabe and Ito) and the greys of the decoration.
inline constexpr Rgb kBlue{0, 114, 178};
inline constexpr Rgb kOrange{230, 159, 0};
inline constexpr Rgb kSky{86, 180, 233};
inline constexpr Rgb kGreen{0, 122, 89}; // the bluish green darkened to carry white text
inline constexpr Rgb kVermillion{213, 94, 0};
inline constexpr Rgb kPurple{204, 121, 167};
inline constexpr Rgb kInk{33, 33, 33};
inline constexpr Rgb kMuted{97, 97, 97};
inline constexpr Rgb kGrid{224, 224, 224};
inline constexpr Rgb kAxis{158, 158, 158};
inline constexpr Rgb kWhite{255, 255, 255};
inline constexpr Rgb kDiagonal{189, 189, 189};

// Sizes that grow with the canvas but stay readable on a small one.
struct Style {
    double width = 0, height = 0;
    double margin = 0;
    double font = 0;      // labels and values
    double smallFont = 0; // axis ticks, notes
    double titleFont = 0;
    double minFont = 0; // no text is drawn smaller
};
Style StyleFor(double width, double height);

// A value fit to draw: missing or not finite is zero.
double Finite(double value);
double At(const std::vector<double>& values, std::size_t index);

// The value with `decimals` decimals and the data's separator, rounded as the report rounds.
std::string FormatNumber(double value, int decimals, std::string_view separator);

// Axis ticks: round steps (1, 2 or 5 times a power of ten) covering [low, high], at most about `count`.
struct Ticks {
    double low = 0, high = 1, step = 1;
    int decimals = 0;
    std::vector<double> values;
};
Ticks NiceTicks(double low, double high, int count);

// A text and the size at which it fits `maxWidth`: the wanted size, smaller down to `minSize`, and only
// then cut with an ellipsis.
struct FittedText {
    std::string text;
    double size = 0;
};
FittedText FitText(std::string_view text, double maxWidth, double size, double minSize, bool bold = false);

// How a text, a line, a box or a mark is drawn: named fields, so that a call reads as what it draws.
// `role` names what an item stands for (see SceneRect); the painter copies it.
struct TextStyle {
    double size = 12; // pixels
    TextAnchor anchor = TextAnchor::Start;
    Rgb color = kInk;
    bool bold = false;
    double angle = 0; // degrees clockwise about the anchor point
};

struct LineStyle {
    Rgb color = kInk;
    double width = 1;
    bool dashed = false;
    std::string_view role{};
};

// A filled box, outlined when `strokeWidth` is above zero.
struct BoxStyle {
    Rgb fill{};
    Rgb stroke{};
    double strokeWidth = 0;
    std::string_view role{};
};

struct MarkerStyle {
    double radius = 4;
    MarkerShape shape = MarkerShape::Circle;
    Rgb fill{};
    Rgb stroke{};
    double strokeWidth = 1;
    std::string_view role{};
};

// Appends items to a scene; what is not finite is drawn as zero.
class Painter {
public:
    explicit Painter(ChartScene& scene) : scene_(scene) {}
    void Text(double x, double y, std::string text, const TextStyle& style);
    void Rect(double x, double y, double w, double h, const BoxStyle& style);
    void Line(double x1, double y1, double x2, double y2, const LineStyle& style);
    void Marker(double x, double y, const MarkerStyle& style);

private:
    ChartScene& scene_;
};

// One entry of a legend: a swatch of colour or a marker, and its text.
struct LegendEntry {
    enum class Swatch { Box, OutlineBox, Marker, Ring, Line, DashedLine } swatch = Swatch::Box;
    Rgb color;
    std::string label;
};

// Draws a legend centred in [left, right] from `top`, wrapping onto further lines; returns its height.
double DrawLegend(Painter& paint, const Style& style, const std::vector<LegendEntry>& entries, double left,
                  double right, double top);
// The height DrawLegend would take.
double LegendHeight(const Style& style, const std::vector<LegendEntry>& entries, double left, double right);

// Title and subtitle at the top of the canvas; returns the y below them.
double DrawHeading(Painter& paint, const Style& style, const std::string& title, const std::string& subtitle);

// A vertical grid with tick labels below `bottom` for a horizontal value axis from x0 (ticks.low) to x1
// (ticks.high), and the axis label under it: centred in `labelWidth` from x0, or under the axis within
// the canvas's width when `labelWidth` is 0; returns the y below the label.
double DrawValueAxis(Painter& paint, const Style& style, const Ticks& ticks, double x0, double x1, double top,
                     double bottom, const std::string& label, std::string_view separator,
                     double labelWidth = 0);
// The height below the plot that DrawValueAxis takes.
double ValueAxisHeight(const Style& style, bool withLabel);

// The x of `value` on an axis from x0 (ticks.low) to x1 (ticks.high).
double AxisX(const Ticks& ticks, double x0, double x1, double value);

// The widest of `labels` at `size`.
double WidestText(const std::vector<std::string>& labels, double size, bool bold = false);

// "Группа: CODE", with the counts of experts and objects, for subtitles.
std::string GroupLine(const ChartData& data);

// Russian count phrases: "1 эксперт", "3 эксперта", "5 экспертов".
std::string CountPhrase(std::size_t count, std::string_view one, std::string_view few, std::string_view many);

} // namespace zevo::chartlayout
