/*
 * Draws and measures menu bar items that have both an icon and a caption, and leaves everything
 * else to the base style. For drawing, the base style paints the item emptied of its content, then
 * picture and caption are centred on top as one block. Measuring asks the base style for room for
 * that same block, so both overrides must keep to one picture size and one spacing.
 */
#include "ui/MenuBarStyle.h"

#include <QPainter>
#include <QStyleOptionMenuItem>
#include <QWidget>

namespace zevo {
namespace {

constexpr int PictureTextSpacing = 4;

// Null unless the option is a menu item with both an icon and a text. The cast gives null for a
// null option or one of another type, so callers need only this one check.
const QStyleOptionMenuItem* ItemWithPicture(const QStyleOption* option) {
    const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
    return item != nullptr && !item->icon.isNull() && !item->text.isEmpty() ? item : nullptr;
}

// The '&' before a shortcut letter takes no room when drawn, so it must not count in the measured
// width.
QString WithoutMnemonic(QString text) {
    text.remove(u'&');
    return text;
}

} // namespace

MenuBarStyle::MenuBarStyle(QStyle* base) : QProxyStyle(base) {}

void MenuBarStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                               const QWidget* widget) const {
    const QStyleOptionMenuItem* item = element == CE_MenuBarItem ? ItemWithPicture(option) : nullptr;
    if (item == nullptr) {
        QProxyStyle::drawControl(element, option, painter, widget);
        return;
    }
    // The base style paints the item's background and highlight; picture and caption go on top.
    QStyleOptionMenuItem background = *item;
    background.text.clear();
    background.icon = QIcon();
    QProxyStyle::drawControl(element, &background, painter, widget);

    const bool enabled = item->state & State_Enabled;
    // Only a pressed item gets the highlighted text colour; one that is merely selected keeps the
    // ordinary one.
    const bool active = enabled && (item->state & State_Selected) && (item->state & State_Sunken);
    const int extent = proxy()->pixelMetric(PM_SmallIconSize, option, widget);
    const int textWidth = item->fontMetrics.horizontalAdvance(WithoutMnemonic(item->text));
    const int contentWidth = extent + PictureTextSpacing + textWidth;
    const QRect& r = item->rect;
    // Centres the block: in an item 100 wide, a picture of 16, the spacing of 4 and a text of 40
    // make 60, so the block starts 20 from the item's left edge.
    const int left = r.x() + (r.width() - contentWidth) / 2;

    const qreal ratio = widget != nullptr ? widget->devicePixelRatioF() : 1.0;
    const QPixmap picture =
        item->icon.pixmap(QSize(extent, extent), ratio, enabled ? QIcon::Normal : QIcon::Disabled);
    proxy()->drawItemPixmap(painter, QRect(left, r.y(), extent, r.height()), Qt::AlignCenter, picture);

    int alignment =
        Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic | Qt::TextDontClip | Qt::TextSingleLine;
    if (!proxy()->styleHint(SH_UnderlineShortcut, item, widget)) {
        alignment |= Qt::TextHideMnemonic;
    }
    const QRect textRect(left + extent + PictureTextSpacing, r.y(), textWidth + 2, r.height());
    proxy()->drawItemText(painter, textRect, alignment, item->palette, enabled, item->text,
                          active ? QPalette::HighlightedText : QPalette::ButtonText);
}

QSize MenuBarStyle::sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                                     const QWidget* widget) const {
    const QStyleOptionMenuItem* item = type == CT_MenuBarItem ? ItemWithPicture(option) : nullptr;
    if (item == nullptr) {
        return QProxyStyle::sizeFromContents(type, option, size, widget);
    }
    const int extent = proxy()->pixelMetric(PM_SmallIconSize, option, widget);
    const QSize text = item->fontMetrics.size(Qt::TextShowMnemonic, item->text);
    const QSize content(extent + PictureTextSpacing + text.width(), qMax(extent, text.height()));
    return QProxyStyle::sizeFromContents(type, option, content, widget);
}

} // namespace zevo
