/*
 * Paints the program's icons in code instead of loading image files. The folder, diskette and
 * magnifiers are drawing functions on a small grid, which PictureIcon runs afresh for each size,
 * so that lines stay sharp instead of being stretched from one bitmap. The program's own picture
 * has a grid of 32 x 32 and is available as a single pixmap or as an icon of several sizes.
 * QPixmap needs a running QGuiApplication, so none of these may be called before there is one.
 */
#include "ui/Pictures.h"

#include <functional>

#include <QPainter>
#include <QPainterPath>

namespace zevo {
namespace {

// Drawn on a 16 x 16 grid and scaled to each size the icon is asked for.
QIcon PictureIcon(const std::function<void(QPainter&)>& draw) {
    QIcon icon;
    for (int size : {16, 20, 24, 32, 48}) {
        QPixmap pixmap(size, size);
        // A new pixmap holds undefined pixels, so it has to be cleared before anything is drawn.
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        // Pen widths scale as well: at size 24 the factor is 1.5 and a line of 2.2 becomes 3.3
        // pixels wide.
        painter.scale(size / 16.0, size / 16.0);
        draw(painter);
        // Painting must be finished before the icon takes its copy of the pixmap.
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

// The handle is drawn first, so that the lens covers its rounded inner end. The plus is the bar of
// the minus with an upright one of equal length across its middle.
void DrawMagnifier(QPainter& p, bool plus) {
    p.setPen(QPen(QColor(60, 60, 60), 2.2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(10.2, 10.2), QPointF(14.5, 14.5));
    p.setPen(QPen(QColor(40, 40, 40), 1.3));
    p.setBrush(QColor(205, 230, 250));
    p.drawEllipse(QPointF(6.5, 6.5), 5.2, 5.2);
    p.setPen(QPen(QColor(150, 0, 0), 1.6, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(QPointF(4.0, 6.5), QPointF(9.0, 6.5));
    if (plus) {
        p.drawLine(QPointF(6.5, 4.0), QPointF(6.5, 9.0));
    }
}

} // namespace

QIcon OpenFolderPicture() {
    return PictureIcon([](QPainter& p) {
        p.setPen(QPen(QColor(120, 85, 10), 0.8));
        // the back of the folder with its tab
        QPainterPath back;
        back.moveTo(1, 4);
        back.lineTo(5, 4);
        back.lineTo(6, 5);
        back.lineTo(12, 5);
        back.lineTo(12, 14);
        back.lineTo(1, 14);
        back.closeSubpath();
        p.setBrush(QColor(230, 180, 50));
        p.drawPath(back);
        // the opened front flap
        QPainterPath flap;
        flap.moveTo(1, 14);
        flap.lineTo(4, 8);
        flap.lineTo(15, 8);
        flap.lineTo(12, 14);
        flap.closeSubpath();
        p.setBrush(QColor(250, 215, 100));
        p.drawPath(flap);
        // the arrow out of the folder
        p.setPen(QPen(QColor(0, 120, 0), 1.4, Qt::SolidLine, Qt::RoundCap));
        // With a brush still set, drawPath would also fill the area between the curve and its
        // chord.
        p.setBrush(Qt::NoBrush);
        QPainterPath arc;
        arc.moveTo(8, 6);
        arc.quadTo(9, 1.5, 13.5, 2);
        p.drawPath(arc);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 120, 0));
        // The arrowhead covers the end of the curve at (13.5, 2).
        p.drawPolygon(QPolygonF({QPointF(12.5, 0.2), QPointF(15.8, 2.1), QPointF(12.7, 4.0)}));
    });
}

QIcon DiskettePicture() {
    return PictureIcon([](QPainter& p) {
        QPainterPath body;
        body.moveTo(1.5, 1.5);
        body.lineTo(13, 1.5);
        body.lineTo(14.5, 3);
        body.lineTo(14.5, 14.5);
        body.lineTo(1.5, 14.5);
        body.closeSubpath();
        p.setPen(QPen(QColor(10, 20, 60), 0.8));
        p.setBrush(QColor(40, 60, 140));
        p.drawPath(body);
        // the label
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawRect(QRectF(3.5, 2, 9, 5.5));
        p.setPen(QPen(QColor(120, 120, 120), 0.6));
        p.drawLine(QPointF(4.5, 3.8), QPointF(11.5, 3.8));
        p.drawLine(QPointF(4.5, 5.6), QPointF(11.5, 5.6));
        // the metal shutter
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(200, 200, 210));
        p.drawRect(QRectF(4.5, 9.5, 7, 5));
        // The body's colour again, so that this reads as a slot through the shutter.
        p.setBrush(QColor(40, 60, 140));
        p.drawRect(QRectF(9, 10.5, 1.6, 3));
    });
}

QIcon MagnifierMinusPicture() {
    return PictureIcon([](QPainter& p) { DrawMagnifier(p, false); });
}

QIcon MagnifierPlusPicture() {
    return PictureIcon([](QPainter& p) { DrawMagnifier(p, true); });
}

QPixmap ProgramPicture(int size) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 32.0, size / 32.0);
    p.setPen(QPen(QColor(90, 0, 0), 1));
    p.setBrush(QColor(128, 0, 0));
    p.drawRoundedRect(QRectF(1, 1, 30, 30), 5, 5);
    // the two objects of a pair
    p.setPen(QPen(QColor(60, 60, 60), 0.8));
    p.setBrush(QColor(250, 215, 100));
    p.drawRect(QRectF(4, 10, 10, 12));
    p.setBrush(QColor(205, 230, 250));
    p.drawRect(QRectF(18, 10, 10, 12));
    QFont font("Arial");
    font.setBold(true);
    // In grid units, scaled with the rest: at size 64 the digits are 20 pixels high in type size.
    font.setPixelSize(10);
    p.setFont(font);
    p.setPen(Qt::black);
    p.drawText(QRectF(4, 10, 10, 12), Qt::AlignCenter, "1");
    p.drawText(QRectF(18, 10, 10, 12), Qt::AlignCenter, "0");
    // the choice of the first
    p.setPen(QPen(Qt::white, 1.6, Qt::SolidLine, Qt::RoundCap));
    // The arrow runs from under the middle of the right box (x = 23) to under the middle of the
    // left one (x = 9), where the two short strokes form its head.
    p.drawLine(QPointF(9, 27), QPointF(23, 27));
    p.drawLine(QPointF(9, 27), QPointF(12, 24.5));
    p.drawLine(QPointF(9, 27), QPointF(12, 29.5));
    p.drawLine(QPointF(9, 5), QPointF(23, 5));
    return pixmap;
}

QIcon ProgramIcon() {
    QIcon icon;
    // Each size is painted anew on its own pixmap, and the icon chooses among them when it is
    // shown.
    for (int size : {16, 24, 32, 48, 64}) {
        icon.addPixmap(ProgramPicture(size));
    }
    return icon;
}

} // namespace zevo
