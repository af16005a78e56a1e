#include "ui/About.h"

#include <QEvent>
#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <qdrawutil.h>

#include "ui/Pictures.h"

namespace {

// A panel with a lowered outer and a raised inner bevel, one pixel each.
class BevelPanel final : public QFrame {
public:
    using QFrame::QFrame;

protected:
    void paintEvent(QPaintEvent* event) override {
        QFrame::paintEvent(event);
        QPainter painter(this);
        qDrawShadePanel(&painter, rect(), palette(), true, 1);
        qDrawShadePanel(&painter, rect().adjusted(1, 1, -1, -1), palette(), false, 1);
    }
};

QLabel* CentredLabel(QWidget* parent, const QString& text, const QRect& place) {
    auto* label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    label->setGeometry(place);
    return label;
}

} // namespace

TAboutBox::TAboutBox(QWidget* parent) : QDialog(parent) {
    setObjectName("AboutBox");
    setWindowTitle("About");
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(298, 225);
    setModal(false);
    QFont font("MS Sans Serif");
    font.setPointSize(8);
    setFont(font);

    OKButton = new QPushButton("OK", this);
    OKButton->setObjectName("OKButton");
    OKButton->setGeometry(111, 196, 75, 25);
    OKButton->setDefault(true);
    connect(OKButton, &QPushButton::clicked, this, &TAboutBox::OKButtonClick);

    Panel2 = new BevelPanel(this);
    Panel2->setObjectName("Panel2");
    Panel2->setGeometry(8, 8, 281, 185);

    AppIcon = new QLabel(Panel2);
    AppIcon->setObjectName("AppIcon");
    AppIcon->setGeometry(12, 8, 32, 32);
    AppIcon->setPixmap(zevo::ProgramPicture(32));

    WebLabel = CentredLabel(Panel2, "ZEVO-Pair Analysis", QRect(56, 10, 185, 15));
    WebLabel->setObjectName("WebLabel");
    WebLabel->setWordWrap(true);
    QFont bold = font;
    bold.setBold(true);
    WebLabel->setFont(bold);
    auto* shadow = new QGraphicsDropShadowEffect(WebLabel);
    shadow->setOffset(1, 1);
    shadow->setBlurRadius(0);
    shadow->setColor(Qt::gray);
    WebLabel->setGraphicsEffect(shadow);

    Label3 = CentredLabel(Panel2, "Анализ результатов\nпарных сравнений экспертов", QRect(80, 26, 150, 30));
    Label3->setObjectName("Label3");

    Label1 = new QLabel(" Version 2.01", Panel2);
    Label1->setObjectName("Label1");
    Label1->move(13, 76);
    Label1->adjustSize();

    Label2 = CentredLabel(Panel2, "До 15 экспертов и 15 объектов в группе", QRect(15, 98, 250, 16));
    Label2->setObjectName("Label2");

    Bevel1 = new QFrame(Panel2);
    Bevel1->setObjectName("Bevel1");
    Bevel1->setFrameShape(QFrame::HLine);
    Bevel1->setFrameShadow(QFrame::Sunken);
    Bevel1->setGeometry(5, 120, 271, 2);

    Label4 = CentredLabel(Panel2,
                          "Папки программы:\nGroups - группы экспертов,\n"
                          "Data - файлы данных групп, Results - отчеты",
                          QRect(15, 128, 250, 52));
    Label4->setObjectName("Label4");
}

void TAboutBox::ShowWithoutWaiting() {
    if (isVisible()) {
        return;
    }
    Centre();
    show();
    centrePending_ = true;
    CentreOnceTheFrameIsKnown();
}

void TAboutBox::Centre() {
    const QScreen* screen = parentWidget() != nullptr ? parentWidget()->screen() : this->screen();
    if (screen != nullptr) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}

void TAboutBox::CentreOnceTheFrameIsKnown() {
    if (centrePending_ && isVisible() && frameGeometry() != geometry()) {
        centrePending_ = false;
        Centre();
    }
}

bool TAboutBox::event(QEvent* event) {
    const bool handled = QDialog::event(event);
    if (event->type() == QEvent::Move || event->type() == QEvent::Show) {
        CentreOnceTheFrameIsKnown();
    }
    return handled;
}

void TAboutBox::OKButtonClick() {
    hide();
}
