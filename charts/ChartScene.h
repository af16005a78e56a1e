#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace zevo {

// A chart as a list of plain drawing items in pixels at 96 dpi, origin at the top left. Every output
// (the SVG writer, the painter of the window, PNG and PDF) draws the same scene, so what the window
// shows is what a file holds.

struct Rgb {
    uint8_t r = 0, g = 0, b = 0;
    bool operator==(const Rgb&) const = default;
};

enum class TextAnchor { Start, Middle, End };

// One line of text; (x, y) is the anchor point on the baseline. `angle` turns it about that point, in
// degrees clockwise (the screen's y axis points down).
struct SceneText {
    double x = 0, y = 0;
    std::string text; // UTF-8
    double size = 12; // pixels
    bool bold = false;
    TextAnchor anchor = TextAnchor::Start;
    Rgb color;
    double angle = 0;
};

// A filled rectangle. `role` names what it stands for ("bar", "cell", "legend", ...), so that readers of
// the SVG and the tests can find the data marks among the decoration.
struct SceneRect {
    double x = 0, y = 0, width = 0, height = 0;
    Rgb fill;
    bool stroked = false;
    Rgb stroke;
    double strokeWidth = 0;
    std::string role;
};

struct SceneLine {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    Rgb color;
    double width = 1;
    bool dashed = false;
    std::string role;
};

struct ScenePoint {
    double x = 0, y = 0;
};

struct ScenePolyline {
    std::vector<ScenePoint> points;
    Rgb color;
    double width = 1;
    std::string role;
};

enum class MarkerShape { Circle, Diamond, Ring };

// A point mark of the given radius; a ring is an unfilled circle drawn with the stroke colour.
struct SceneMarker {
    double x = 0, y = 0, radius = 4;
    MarkerShape shape = MarkerShape::Circle;
    Rgb fill;
    Rgb stroke;
    double strokeWidth = 1;
    std::string role;
};

using SceneItem = std::variant<SceneText, SceneRect, SceneLine, ScenePolyline, SceneMarker>;

struct ChartScene {
    double width = 800, height = 600;
    std::string title; // also the first text item; kept apart for window titles and file metadata
    Rgb background{255, 255, 255};
    std::vector<SceneItem> items; // in painting order
};

} // namespace zevo
