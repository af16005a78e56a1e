#pragma once

#include <QDialog>

class QFrame;
class QLabel;
class QPushButton;

// The About box: the product's picture, label, title and version. It is shown without waiting for it
// and hidden again by OK, Enter or its close button; it lives as long as the program.
class TAboutBox final : public QDialog {
    Q_OBJECT

public:
    explicit TAboutBox(QWidget* parent = nullptr);

    // Shows the box centred on the screen; a box already shown stays as it is.
    void ShowWithoutWaiting();

    QPushButton* OKButton = nullptr;
    QFrame* Panel2 = nullptr;
    QLabel* AppIcon = nullptr;
    QLabel* WebLabel = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label1 = nullptr;
    QFrame* Bevel1 = nullptr;
    QLabel* Label2 = nullptr; // below the version label
    QLabel* Label4 = nullptr; // below the divider

public slots:
    void OKButtonClick();

protected:
    bool event(QEvent* event) override;

private:
    // Puts the middle of the box, frame included, on the middle of the screen.
    void Centre();
    // The window frame is known only once the box is shown (under some window managers a moment
    // later); a first showing centred without it would stand off by half the title bar.
    void CentreOnceTheFrameIsKnown();

    bool centrePending_ = false;
};
