/*
 * Turns a render job into one string of length-prefixed fields and back. EncodeRenderJob and
 * WriteScene push values through Writer; DecodeRenderJob and ReadScene pull them through Reader in
 * the same order, so a field added on one side must be added at the same place on the other. The
 * stream carries no field names, only that order. A failure in Reader sticks: later reads give
 * zeros and empty texts, so the decoding code reads straight on and checks ok() in its loops and
 * at the end.
 */
#include "charts/RenderJob.h"

#include <charconv>
#include <cmath>
#include <cstdint>

#include "core/Messages.h"

namespace zevo {
namespace {

// The first field of every job. It is compared whole, so a job with another layout is refused at
// once only if this text differs too.
constexpr std::string_view kMagic = "zevo-render/1";

// Every field is "LENGTH:BYTES;", so texts may hold any byte.
class Writer {
public:
    // The length counts bytes, not characters: "png" becomes "3:png;", a two-byte UTF-8 letter
    // gets length 2, and an empty text is "0:;".
    void Field(std::string_view text) {
        out_ += std::to_string(text.size());
        out_ += ':';
        out_ += text;
        out_ += ';';
    }
    // to_chars writes the shortest text that reads back as the same double, whatever the locale,
    // and 40 bytes are ample for it. Infinity and NaN become 0 because Reader::Number refuses
    // them.
    void Number(double value) {
        char buffer[40];
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, std::isfinite(value) ? value : 0.0);
        Field(std::string_view(buffer, static_cast<std::size_t>(result.ptr - buffer)));
    }
    void Color(Rgb color) {
        Number(color.r);
        Number(color.g);
        Number(color.b);
    }
    // Moves the text out, so the writer is finished after this call.
    std::string Take() { return std::move(out_); }

private:
    std::string out_;
};

// Walks the bytes from front to back; `rest_` is what is still unread. Fields are views into the
// caller's bytes, which must outlive them, so the decoder copies them into strings.
class Reader {
public:
    explicit Reader(std::string_view bytes) : rest_(bytes) {}
    bool ok() const { return ok_; }
    // Also true after a failure, because Fail empties `rest_`; a complete read therefore needs
    // ok() as well.
    bool AtEnd() const { return rest_.empty(); }

    // For "3:png;" the colon is at 1 and the length is 3, so the ';' must be at index 5, and 6
    // bytes are taken off the front.
    std::string_view Field() {
        const std::size_t colon = rest_.find(':');
        std::size_t length = 0;
        // The colon must follow 1 to 10 characters, which caps the length's digits before any are
        // parsed.
        if (!ok_ || colon == std::string_view::npos || colon == 0 || colon > 10) {
            return Fail();
        }
        // Parsing must stop exactly at the colon, so "3x:" is refused, and a minus sign is no part
        // of an unsigned number. The length is compared with the remaining bytes first, so that
        // the next subtraction cannot wrap and the ';' is looked up inside the view.
        const auto parsed = std::from_chars(rest_.data(), rest_.data() + colon, length);
        if (parsed.ec != std::errc() || parsed.ptr != rest_.data() + colon ||
            length > rest_.size() - colon - 1 || rest_.size() - colon - 1 - length < 1 ||
            rest_[colon + 1 + length] != ';') {
            return Fail();
        }
        const std::string_view field = rest_.substr(colon + 1, length);
        rest_.remove_prefix(colon + 2 + length);
        return field;
    }
    double Number() {
        const std::string_view text = Field();
        double value = 0;
        // The number must fill the whole field, so "12px" fails. from_chars accepts "inf" and
        // "nan", hence the check for a finite value.
        const auto parsed = std::from_chars(text.data(), text.data() + text.size(), value);
        if (!ok_ || parsed.ec != std::errc() || parsed.ptr != text.data() + text.size() ||
            !std::isfinite(value)) {
            Fail();
            return 0;
        }
        return value;
    }
    // A whole number from 0 to `max`, both included. It goes through Number because the writer
    // sends counts as doubles, and the shortest form of 100000 is "1e+05", which an integer parser
    // would not read to its end. The range is checked before the cast, since casting a double
    // outside size_t's range is undefined.
    std::size_t Count(std::size_t max) {
        const double value = Number();
        if (value < 0 || value > static_cast<double>(max) || value != std::floor(value)) {
            Fail();
            return 0;
        }
        return static_cast<std::size_t>(value);
    }
    // Three separate statements fix the order red, green, blue, as Writer::Color sends it.
    Rgb Color() {
        Rgb color;
        color.r = static_cast<uint8_t>(Count(255));
        color.g = static_cast<uint8_t>(Count(255));
        color.b = static_cast<uint8_t>(Count(255));
        return color;
    }
    bool Flag() { return Count(1) == 1; }

private:
    // Dropping the rest makes every later Field fail too, so nothing is read from the middle of a
    // damaged stream.
    std::string_view Fail() {
        ok_ = false;
        rest_ = {};
        return {};
    }
    std::string_view rest_;
    bool ok_ = true;
};

// Bounds that no real job comes near, so that a damaged stream cannot ask for huge allocations.
constexpr std::size_t kMaxItems = 1'000'000;
// These bounds are applied while reading; the encoder does not check them.
constexpr std::size_t kMaxScenes = 64;
constexpr std::size_t kMaxLines = 1'000'000;

void WriteScene(Writer& w, const ChartScene& scene) {
    w.Number(scene.width);
    w.Number(scene.height);
    w.Field(scene.title);
    w.Color(scene.background);
    w.Number(static_cast<double>(scene.items.size()));
    for (const SceneItem& item : scene.items) {
        // The kind is the item's position in the SceneItem variant: 0 text, 1 rectangle, 2 line, 3
        // polyline, 4 marker. Reordering the variant changes these numbers, and the switch in
        // ReadScene must follow.
        w.Number(static_cast<double>(item.index()));
        if (const auto* text = std::get_if<SceneText>(&item)) {
            w.Number(text->x);
            w.Number(text->y);
            w.Field(text->text);
            w.Number(text->size);
            w.Number(text->bold ? 1 : 0);
            // Sent as the enumerator's number, Start 0 to End 2. The reader's Count(2) is the
            // matching upper bound and must grow with the enum; the marker's shape works the same
            // way.
            w.Number(static_cast<double>(text->anchor));
            w.Color(text->color);
            w.Number(text->angle);
        } else if (const auto* rect = std::get_if<SceneRect>(&item)) {
            w.Number(rect->x);
            w.Number(rect->y);
            w.Number(rect->width);
            w.Number(rect->height);
            w.Color(rect->fill);
            w.Number(rect->stroked ? 1 : 0);
            w.Color(rect->stroke);
            w.Number(rect->strokeWidth);
            w.Field(rect->role);
        } else if (const auto* line = std::get_if<SceneLine>(&item)) {
            w.Number(line->x1);
            w.Number(line->y1);
            w.Number(line->x2);
            w.Number(line->y2);
            w.Color(line->color);
            w.Number(line->width);
            w.Number(line->dashed ? 1 : 0);
            w.Field(line->role);
        } else if (const auto* polyline = std::get_if<ScenePolyline>(&item)) {
            // The number of points goes ahead of them, as it is the one part of an item whose
            // number of fields varies.
            w.Number(static_cast<double>(polyline->points.size()));
            for (const ScenePoint& point : polyline->points) {
                w.Number(point.x);
                w.Number(point.y);
            }
            w.Color(polyline->color);
            w.Number(polyline->width);
            w.Field(polyline->role);
        } else if (const auto* marker = std::get_if<SceneMarker>(&item)) {
            w.Number(marker->x);
            w.Number(marker->y);
            w.Number(marker->radius);
            w.Number(static_cast<double>(marker->shape));
            w.Color(marker->fill);
            w.Color(marker->stroke);
            w.Number(marker->strokeWidth);
            w.Field(marker->role);
        }
    }
}

bool ReadScene(Reader& r, ChartScene& scene) {
    scene.width = r.Number();
    scene.height = r.Number();
    scene.title = r.Field();
    scene.background = r.Color();
    const std::size_t count = r.Count(kMaxItems);
    // Items are added one by one as their fields arrive and nothing is reserved from `count`, so a
    // large count over a short stream stops at the first missing field.
    for (std::size_t k = 0; k < count && r.ok(); ++k) {
        // Count refuses anything above 4, so `default` is reached by markers alone. On a failure
        // it gives 0 and an empty text is added, but the scene is then rejected at the end.
        switch (r.Count(4)) {
        case 0: {
            SceneText text;
            text.x = r.Number();
            text.y = r.Number();
            text.text = r.Field();
            text.size = r.Number();
            text.bold = r.Flag();
            text.anchor = static_cast<TextAnchor>(r.Count(2));
            text.color = r.Color();
            text.angle = r.Number();
            scene.items.push_back(std::move(text));
            break;
        }
        case 1: {
            SceneRect rect;
            rect.x = r.Number();
            rect.y = r.Number();
            rect.width = r.Number();
            rect.height = r.Number();
            rect.fill = r.Color();
            rect.stroked = r.Flag();
            rect.stroke = r.Color();
            rect.strokeWidth = r.Number();
            rect.role = r.Field();
            scene.items.push_back(std::move(rect));
            break;
        }
        case 2: {
            SceneLine line;
            line.x1 = r.Number();
            line.y1 = r.Number();
            line.x2 = r.Number();
            line.y2 = r.Number();
            line.color = r.Color();
            line.width = r.Number();
            line.dashed = r.Flag();
            line.role = r.Field();
            scene.items.push_back(std::move(line));
            break;
        }
        case 3: {
            ScenePolyline polyline;
            const std::size_t points = r.Count(kMaxItems);
            for (std::size_t p = 0; p < points && r.ok(); ++p) {
                const double x = r.Number();
                polyline.points.push_back({x, r.Number()});
            }
            polyline.color = r.Color();
            polyline.width = r.Number();
            polyline.role = r.Field();
            scene.items.push_back(std::move(polyline));
            break;
        }
        default: {
            SceneMarker marker;
            marker.x = r.Number();
            marker.y = r.Number();
            marker.radius = r.Number();
            marker.shape = static_cast<MarkerShape>(r.Count(2));
            marker.fill = r.Color();
            marker.stroke = r.Color();
            marker.strokeWidth = r.Number();
            marker.role = r.Field();
            scene.items.push_back(std::move(marker));
            break;
        }
        }
    }
    // The single verdict on the scene. A failed read leaves sizes of 0 or items filled with zeros,
    // and ok() rejects them all; the canvas must also be above 0 and at most 20000 pixels each
    // way.
    return r.ok() && scene.width > 0 && scene.height > 0 && scene.width <= 20000 && scene.height <= 20000;
}

} // namespace

// Each list is preceded by its length, which tells the reader where the next part begins.
std::string EncodeRenderJob(const RenderJob& job) {
    Writer w;
    w.Field(kMagic);
    w.Field(job.output == RenderJob::Output::Png ? "png" : "pdf");
    w.Number(job.landscape ? 1 : 0);
    w.Field(job.documentTitle);
    w.Field(job.header);
    w.Number(static_cast<double>(job.reportLines.size()));
    for (const std::string& line : job.reportLines) {
        w.Field(line);
    }
    w.Number(static_cast<double>(job.scenes.size()));
    for (const ChartScene& scene : job.scenes) {
        WriteScene(w, scene);
    }
    return w.Take();
}

Result<RenderJob> DecodeRenderJob(std::string_view bytes) {
    const Error bad{Tr("the drawing job is damaged")};
    Reader r(bytes);
    // A failed Field gives an empty view, which differs from the magic text, so an empty or broken
    // stream ends here too.
    if (r.Field() != kMagic) {
        return bad;
    }
    RenderJob job;
    const std::string_view output = r.Field();
    if (output == "png") {
        job.output = RenderJob::Output::Png;
    } else if (output == "pdf") {
        job.output = RenderJob::Output::Pdf;
    } else {
        return bad;
    }
    job.landscape = r.Flag();
    job.documentTitle = r.Field();
    job.header = r.Field();
    const std::size_t lines = r.Count(kMaxLines);
    for (std::size_t k = 0; k < lines && r.ok(); ++k) {
        job.reportLines.emplace_back(r.Field());
    }
    const std::size_t scenes = r.Count(kMaxScenes);
    for (std::size_t k = 0; k < scenes && r.ok(); ++k) {
        ChartScene scene;
        if (!ReadScene(r, scene)) {
            return bad;
        }
        job.scenes.push_back(std::move(scene));
    }
    // Bytes left after the last scene are refused as well. A PNG needs exactly one scene, while a
    // PDF may have none and hold only its report lines.
    if (!r.ok() || !r.AtEnd() || (job.output == RenderJob::Output::Png && job.scenes.size() != 1)) {
        return bad;
    }
    return job;
}

} // namespace zevo
