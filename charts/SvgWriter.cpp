/*
 * Turns a ChartScene into the text of an SVG file. WriteSvg writes the root element, the title and
 * the background, then passes each item to the Write overload for its type, and these share the
 * small helpers for numbers, colours, strokes and class names. All of them append to one string,
 * so the order of calls is the order in the file, and an attribute can be added only while its tag
 * is still open.
 */
#include "charts/SvgWriter.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "charts/TextMetrics.h"

namespace zevo {
namespace {

// Two decimals are finer than any device pixel; to_chars keeps the point whatever the C locale says.
void AppendNumber(std::string& out, double value) {
    // Infinity and NaN have no form that SVG accepts as a number, so 0 is written for them.
    if (!std::isfinite(value)) {
        value = 0;
    }
    value = std::round(value * 100) / 100;
    if (value == 0) {
        value = 0; // no "-0"
    }
    char buffer[32];
    const auto [end, error] =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 2);
    // A number too long for the buffer leaves the text empty, and "0" is written in its place.
    std::string_view text(buffer, error == std::errc() ? static_cast<std::size_t>(end - buffer) : 0);
    // Zeros are cut only after a point, so 12.50 becomes "12.5" and 100.00 becomes "100", not "1".
    if (text.find('.') != std::string_view::npos) {
        while (text.back() == '0') {
            text.remove_suffix(1);
        }
        if (text.back() == '.') {
            text.remove_suffix(1);
        }
    }
    out.append(text.empty() ? "0" : text);
}

// The leading space lets attributes follow the tag name and one another. The name is written
// unescaped, so it has to be a plain literal.
void Attribute(std::string& out, std::string_view name, double value) {
    out += ' ';
    out += name;
    out += "=\"";
    AppendNumber(out, value);
    out += '"';
}

// Serves both element text and attribute values. The apostrophe is left as it is, so an attribute
// filled through here must stand in double quotes, as those in this writer do.
void AppendEscaped(std::string& out, std::string_view text) {
    for (const char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        // Without the cast the bytes of Cyrillic letters in UTF-8 would be negative where char is
        // signed and would turn into spaces. Line breaks do become spaces.
        default:
            // Control characters are not allowed in XML 1.0.
            out += static_cast<unsigned char>(c) < 0x20 && c != '\t' ? ' ' : c;
        }
    }
}

void Color(std::string& out, std::string_view name, Rgb color) {
    char buffer[16];
    // Each channel takes two hex digits, so Rgb{179, 88, 6} gives "#b35806".
    std::snprintf(buffer, sizeof buffer, "#%02x%02x%02x", color.r, color.g, color.b);
    out += ' ';
    out += name;
    out += "=\"";
    out += buffer;
    out += '"';
}

void Role(std::string& out, const std::string& role) {
    if (!role.empty()) {
        out += " class=\"";
        AppendEscaped(out, role);
        out += '"';
    }
}

void Write(std::string& out, const SceneText& text) {
    out += "<text";
    Attribute(out, "x", text.x);
    Attribute(out, "y", text.y);
    Attribute(out, "font-size", text.size);
    if (text.bold) {
        out += " font-weight=\"bold\"";
    }
    // Start is the default of SVG and is not written.
    if (text.anchor == TextAnchor::Middle) {
        out += " text-anchor=\"middle\"";
    } else if (text.anchor == TextAnchor::End) {
        out += " text-anchor=\"end\"";
    }
    Color(out, "fill", text.color);
    // The turn is about the text's own x and y; a bare rotate would swing it around the corner of
    // the canvas.
    if (text.angle != 0) {
        out += " transform=\"rotate(";
        AppendNumber(out, text.angle);
        out += ' ';
        AppendNumber(out, text.x);
        out += ' ';
        AppendNumber(out, text.y);
        out += ")\"";
    }
    out += '>';
    AppendEscaped(out, text.text);
    out += "</text>\n";
}

void Write(std::string& out, const SceneRect& rect) {
    out += "<rect";
    Role(out, rect.role);
    Attribute(out, "x", rect.x);
    Attribute(out, "y", rect.y);
    Attribute(out, "width", rect.width);
    Attribute(out, "height", rect.height);
    Color(out, "fill", rect.fill);
    if (rect.stroked) {
        Color(out, "stroke", rect.stroke);
        Attribute(out, "stroke-width", rect.strokeWidth);
    }
    out += "/>\n";
}

void Stroke(std::string& out, Rgb color, double width, bool dashed) {
    Color(out, "stroke", color);
    Attribute(out, "stroke-width", width);
    if (dashed) {
        out += " stroke-dasharray=\"";
        // Dashes grow with the line: a width of 2 gives dashes of 8 with gaps of 6.
        AppendNumber(out, width * 4);
        out += ' ';
        AppendNumber(out, width * 3);
        out += '"';
    }
}

void Write(std::string& out, const SceneLine& line) {
    out += "<line";
    Role(out, line.role);
    Attribute(out, "x1", line.x1);
    Attribute(out, "y1", line.y1);
    Attribute(out, "x2", line.x2);
    Attribute(out, "y2", line.y2);
    Stroke(out, line.color, line.width, line.dashed);
    out += "/>\n";
}

void Write(std::string& out, const ScenePolyline& line) {
    out += "<polyline";
    Role(out, line.role);
    // SVG fills a polyline with black unless told otherwise.
    out += " fill=\"none\" points=\"";
    for (std::size_t k = 0; k < line.points.size(); ++k) {
        if (k > 0) {
            out += ' ';
        }
        AppendNumber(out, line.points[k].x);
        out += ',';
        AppendNumber(out, line.points[k].y);
    }
    out += '"';
    Stroke(out, line.color, line.width, false);
    out += " stroke-linejoin=\"round\"/>\n";
}

void Write(std::string& out, const SceneMarker& marker) {
    if (marker.shape == MarkerShape::Diamond) {
        out += "<polygon";
        Role(out, marker.role);
        out += " points=\"";
        // The factor gives the diamond nearly the area of a circle of the same radius, 3.125
        // against 3.14 times the radius squared.
        const double r = marker.radius * 1.25;
        // The corners run top, right, bottom, left: a marker at 10,10 with radius 4 gives 10,5
        // 15,10 10,15 5,10.
        const double xs[] = {marker.x, marker.x + r, marker.x, marker.x - r};
        const double ys[] = {marker.y - r, marker.y, marker.y + r, marker.y};
        for (int k = 0; k < 4; ++k) {
            if (k > 0) {
                out += ' ';
            }
            AppendNumber(out, xs[k]);
            out += ',';
            AppendNumber(out, ys[k]);
        }
        out += '"';
    } else {
        out += "<circle";
        Role(out, marker.role);
        Attribute(out, "cx", marker.x);
        Attribute(out, "cy", marker.y);
        Attribute(out, "r", marker.radius);
    }
    // A ring shares the circle element above and differs only in having no fill, so what lies
    // beneath shows through.
    if (marker.shape == MarkerShape::Ring) {
        out += " fill=\"none\"";
    } else {
        Color(out, "fill", marker.fill);
    }
    Stroke(out, marker.stroke, marker.strokeWidth, false);
    out += "/>\n";
}

} // namespace

std::string WriteSvg(const ChartScene& scene) {
    std::string out;
    // Only a guess at the final size to save reallocations; a longer text still fits.
    out.reserve(256 + scene.items.size() * 120);
    out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" "
           "version=\"1.1\"";
    Attribute(out, "width", scene.width);
    Attribute(out, "height", scene.height);
    // The viewBox equals the width and height, so one scene unit is one SVG pixel until a viewer
    // scales the picture.
    out += " viewBox=\"0 0 ";
    AppendNumber(out, scene.width);
    out += ' ';
    AppendNumber(out, scene.height);
    out += "\" font-family=\"";
    AppendEscaped(out, ChartFontFallbacks);
    out += "\">\n<title>";
    AppendEscaped(out, scene.title);
    // SVG paints in file order, so the background has to come before the items, and later items
    // cover earlier ones.
    out += "</title>\n<rect class=\"background\" x=\"0\" y=\"0\"";
    Attribute(out, "width", scene.width);
    Attribute(out, "height", scene.height);
    Color(out, "fill", scene.background);
    out += "/>\n";
    for (const SceneItem& item : scene.items) {
        // The overload is picked by the type held in the variant; a new kind of item needs a Write
        // of its own.
        std::visit([&out](const auto& value) { Write(out, value); }, item);
    }
    out += "</svg>\n";
    return out;
}

} // namespace zevo
