/*
 * Draws chart scenes as pixels or PDF pages through one shared routine. PaintScene lays down the
 * background, then sends the items in list order to the Paint overload of their type, so later
 * items cover earlier ones. SceneImage runs it on a 96-dpi bitmap, which ScenePng encodes;
 * ReportPdf runs it on PDF pages, under a transform that keeps the unit at 1/96 inch. Fonts and
 * their metrics depend on the device's resolution, so both are made for the device they are drawn
 * on.
 */
#include "render/ScenePainter.h"

#include <algorithm>
#include <cmath>

#include <QBuffer>
#include <QFont>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QPolygonF>

#include "charts/ReportDocument.h"
#include "charts/TextMetrics.h"

namespace zevo {
namespace {

QColor ToQColor(Rgb color) {
    return QColor(color.r, color.g, color.b);
}

// The explicit length keeps text with embedded zero bytes whole.
QString ToQString(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// A font whose em is `pixels` units of the painter's coordinates before its transform.
QFont FontOfSize(const QPainter& painter, const QString& family, double pixels, bool bold) {
    const bool mono = family.contains(u"Mono");
    QFont font(family);
    // Where the Liberation faces are missing (Windows), the faces they copy the metrics of.
    font.setFamilies({family, mono ? QStringLiteral("Courier New") : QStringLiteral("Arial")});
    font.setStyleHint(mono ? QFont::Monospace : QFont::SansSerif);
    const int dpi = painter.device() ? painter.device()->logicalDpiY() : 96;
    // Qt turns points back into dots by dpi / 72, so this cancels the device's resolution. A size
    // of 10 is 7.5 points at 96 dpi and 0.6 at 1200 dpi, where ReportPdf's scale of 12.5 brings it
    // back to 7.5 on paper. The floor of 0.5 matters because Qt rejects a point size of zero or
    // less.
    font.setPointSizeF(std::max(pixels, 0.5) * 72.0 / std::max(dpi, 1));
    font.setBold(bold);
    font.setKerning(false); // the layout's widths come from the advance table, without kerning
    return font;
}

QPen PenOf(Rgb color, double width, bool dashed) {
    QPen pen(ToQColor(color));
    pen.setWidthF(width);
    pen.setCapStyle(Qt::FlatCap);
    if (dashed) {
        pen.setDashPattern({4, 3});
    }
    return pen;
}

void Paint(QPainter& painter, const SceneText& text) {
    const QFont font = FontOfSize(painter, ToQString(std::string(ChartFontFamily)), text.size, text.bold);
    const QString string = ToQString(text.text);
    const QFontMetricsF metrics(font, painter.device());
    const double width = metrics.horizontalAdvance(string);
    double dx = 0;
    if (text.anchor == TextAnchor::Middle) {
        dx = -width / 2;
    } else if (text.anchor == TextAnchor::End) {
        dx = -width;
    }
    painter.save();
    painter.setFont(font);
    painter.setPen(ToQColor(text.color));
    // The origin moves to the anchor before the rotation, so the text turns about (x, y) and dx
    // runs along the turned baseline. A centred text 40 wide at -90 degrees starts 20 below the
    // point and ends 20 above it.
    painter.translate(text.x, text.y);
    if (text.angle != 0) {
        painter.rotate(text.angle);
    }
    painter.drawText(QPointF(dx, 0), string);
    painter.restore();
}

void Paint(QPainter& painter, const SceneRect& rect) {
    // The outline is centred on the edge, so half its width lies outside the rectangle.
    painter.setPen(rect.stroked ? PenOf(rect.stroke, rect.strokeWidth, false) : QPen(Qt::NoPen));
    painter.setBrush(ToQColor(rect.fill));
    painter.drawRect(QRectF(rect.x, rect.y, rect.width, rect.height));
}

void Paint(QPainter& painter, const SceneLine& line) {
    painter.setPen(PenOf(line.color, line.width, line.dashed));
    painter.drawLine(QPointF(line.x1, line.y1), QPointF(line.x2, line.y2));
}

void Paint(QPainter& painter, const ScenePolyline& line) {
    QPolygonF polygon;
    for (const ScenePoint& point : line.points) {
        polygon << QPointF(point.x, point.y);
    }
    QPen pen = PenOf(line.color, line.width, false);
    // Round joins fill the outer corner between wide segments, which Qt's default bevel would cut
    // off.
    pen.setJoinStyle(Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawPolyline(polygon);
}

void Paint(QPainter& painter, const SceneMarker& marker) {
    painter.setPen(PenOf(marker.stroke, marker.strokeWidth, false));
    painter.setBrush(marker.shape == MarkerShape::Ring ? QBrush(Qt::NoBrush) : QBrush(ToQColor(marker.fill)));
    if (marker.shape == MarkerShape::Diamond) {
        // With half-diagonals of 1.25 radii the diamond covers 2 * 1.25^2 = 3.125 squared radii,
        // close to the circle's 3.14, so both shapes carry about the same weight.
        const double r = marker.radius * 1.25;
        painter.drawPolygon(QPolygonF({QPointF(marker.x, marker.y - r), QPointF(marker.x + r, marker.y),
                                       QPointF(marker.x, marker.y + r), QPointF(marker.x - r, marker.y)}));
    } else {
        painter.drawEllipse(QPointF(marker.x, marker.y), marker.radius, marker.radius);
    }
}

} // namespace

void PaintScene(QPainter& painter, const ChartScene& scene) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.fillRect(QRectF(0, 0, scene.width, scene.height), ToQColor(scene.background));
    for (const SceneItem& item : scene.items) {
        // The overload is chosen at compile time: a new alternative of SceneItem needs its own
        // Paint above, or this does not build.
        std::visit([&painter](const auto& value) { Paint(painter, value); }, item);
    }
    painter.restore();
}

QImage SceneImage(const ChartScene& scene) {
    // At least one pixel each way, since a painter cannot open an empty image.
    const int width = std::max(1, static_cast<int>(std::lround(scene.width)));
    const int height = std::max(1, static_cast<int>(std::lround(scene.height)));
    QImage image(width, height, QImage::Format_RGB32);
    // Set before painting starts, because FontOfSize reads the resolution from the image.
    image.setDotsPerMeterX(3780); // 96 dpi
    image.setDotsPerMeterY(3780);
    // A new QImage is uninitialised, and with a rounded-up size (100.6 becomes 101) the scene's
    // background may not fully cover the last column.
    image.fill(Qt::white);
    QPainter painter(&image);
    PaintScene(painter, scene);
    painter.end();
    return image;
}

QByteArray ScenePng(const ChartScene& scene) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // A light zlib level: a third faster than the default for files of the same size, as charts are
    // mostly flat colour.
    constexpr int kPngQuality = 70;
    // PNG is lossless, so the quality changes the compression effort and not the pixels. On
    // failure the partly filled buffer is dropped, as the caller takes an empty result for the
    // error.
    if (!SceneImage(scene).save(&buffer, "PNG", kPngQuality)) {
        return {};
    }
    return bytes;
}

// Everything is measured before anything is drawn, because each footer prints the total number of
// pages.
QByteArray ReportPdf(const RenderJob& job) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // Starts at 1 so that a job without text does not divide by zero below. Width is counted in
    // UTF-16 units, as a Cyrillic letter takes two bytes but one column.
    std::size_t widest = 1;
    for (const std::string& line : job.reportLines) {
        widest = std::max<std::size_t>(widest, static_cast<std::size_t>(ToQString(line).size()));
    }
    const QMarginsF margins(DocumentMarginMm, DocumentMarginMm, DocumentMarginMm, DocumentMarginMm);
    const QPageLayout layout(QPageSize(QPageSize::A4),
                             job.landscape ? QPageLayout::Landscape : QPageLayout::Portrait, margins,
                             QPageLayout::Millimeter);

    QPdfWriter writer(&buffer);
    writer.setResolution(1200);
    writer.setTitle(ToQString(job.documentTitle));
    writer.setCreator(QStringLiteral("ZEVO-Pair"));
    writer.setPageLayout(layout);
    QPainter painter(&writer);
    // Work in 96-dpi pixels, the unit of the scenes.
    const double scale = writer.resolution() / 96.0;
    // The area inside the margins, in device dots; 12.5 of them make one working unit.
    const QRect pageRect = writer.pageLayout().paintRectPixels(writer.resolution());
    const double pageWidth = pageRect.width() / scale;
    const double pageHeight = pageRect.height() / scale;
    painter.scale(scale, scale);

    const QFont headerFont = FontOfSize(painter, QStringLiteral("Liberation Sans"), 10, false);
    const QFontMetricsF headerMetrics(headerFont, painter.device());
    const double headerHeight = headerMetrics.height() * 2.2;
    const double footerHeight = headerMetrics.height() * 2.2;

    // The monospaced size at which the widest line fills the width, at most 10 points.
    const QString mono = QStringLiteral("Liberation Mono");
    QFont probe = FontOfSize(painter, mono, 100, false);
    const double advance =
        QFontMetricsF(probe, painter.device()).horizontalAdvance(QString(10, u'0')) / 10 / 100;
    // The advance is a fraction of the em. At 0.6, with 100 columns on a width of 680, the size is
    // 680 / 60 * 0.995 = 11.28 units, under the cap of 13.33. The half percent of slack keeps
    // rounding from pushing the widest line over the edge.
    const double reportSize =
        std::min(10.0 * 96 / 72, pageWidth / (static_cast<double>(widest) * advance) * 0.995);
    const QFont reportFont = FontOfSize(painter, mono, reportSize, false);
    const QFontMetricsF reportMetrics(reportFont, painter.device());
    const double lineHeight = reportMetrics.lineSpacing();
    // At least one line per page, or the division and the loop step below would be zero.
    const auto linesPerPage = static_cast<std::size_t>(
        std::max(1.0, std::floor((pageHeight - headerHeight - footerHeight) / lineHeight)));
    const std::size_t reportPages =
        job.reportLines.empty() ? 0 : (job.reportLines.size() + linesPerPage - 1) / linesPerPage;
    const std::size_t pages = reportPages + job.scenes.size();

    const QString header = ToQString(job.header);
    auto frame = [&](std::size_t page) {
        painter.setFont(headerFont);
        painter.setPen(QColor(97, 97, 97));
        painter.drawText(QRectF(0, 0, pageWidth, headerHeight * 0.7), Qt::AlignLeft | Qt::AlignVCenter,
                         header);
        painter.setPen(QPen(QColor(189, 189, 189), 0.75));
        painter.drawLine(QPointF(0, headerHeight * 0.75), QPointF(pageWidth, headerHeight * 0.75));
        painter.setPen(QColor(97, 97, 97));
        painter.drawText(QRectF(0, pageHeight - footerHeight * 0.6, pageWidth, footerHeight * 0.6),
                         Qt::AlignCenter, QStringLiteral("Страница %1 из %2").arg(page + 1).arg(pages));
    };
    // The writer opens with its first page ready, so newPage is called only from the second on.
    // The count runs on into the scenes, which therefore start on the first page when there is no
    // report.
    std::size_t page = 0;
    for (std::size_t first = 0; first < job.reportLines.size(); first += linesPerPage, ++page) {
        if (page > 0) {
            writer.newPage();
        }
        frame(page);
        // frame leaves its own font and pen behind, so both are set again on every page.
        painter.setFont(reportFont);
        painter.setPen(Qt::black);
        const std::size_t last = std::min(job.reportLines.size(), first + linesPerPage);
        for (std::size_t k = first; k < last; ++k) {
            // drawText takes the baseline, hence the ascent: the first line's top then meets the
            // header's lower edge.
            const double y =
                headerHeight + reportMetrics.ascent() + lineHeight * static_cast<double>(k - first);
            painter.drawText(QPointF(0, y), ToQString(job.reportLines[k]));
        }
    }
    for (const ChartScene& scene : job.scenes) {
        if (page > 0) {
            writer.newPage();
        }
        frame(page++);
        const double available = pageHeight - headerHeight - footerHeight;
        // The smaller ratio keeps the proportions: a scene of 800 by 400 on 680 by 900 is scaled
        // by 0.85 to 680 by 340. Small scenes are enlarged the same way.
        const double fit = std::min(pageWidth / scene.width, available / scene.height);
        painter.save();
        // Translated before scaling, so the offset is in page units; the restore below returns to
        // them for the next frame.
        painter.translate((pageWidth - scene.width * fit) / 2, headerHeight);
        painter.scale(fit, fit);
        PaintScene(painter, scene);
        painter.restore();
    }
    // Ending the painter completes the PDF in the buffer, so bytes must not be used earlier.
    painter.end();
    return bytes;
}

} // namespace zevo
