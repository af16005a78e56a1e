#pragma once

#include <QProxyStyle>

namespace zevo {

// Menu bar items that carry both a picture and a caption. Qt's styles draw only the picture of a menu
// bar item that has one; the window's menu shows both, picture first.
class MenuBarStyle final : public QProxyStyle {
    Q_OBJECT

public:
    explicit MenuBarStyle(QStyle* base = nullptr);

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override;
};

} // namespace zevo
