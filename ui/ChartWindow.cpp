/*
 * Lays out one chart at the size of its canvas, paints it, and puts the same chart into a PNG or
 * SVG file or onto the clipboard. Figures come in through ChartWindow::SetData, which keeps the
 * group code for the title and the suggested file name and passes the data on to the canvas.
 * Painting, saving and copying each ask ChartCanvas::Scene for a scene built afresh from the
 * stored data and the current width and height. No scene is cached, so a resize has nothing to
 * invalidate, and a saved picture is laid out as the canvas shows it.
 */
#include "ui/ChartWindow.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

#include "charts/ChartBuilders.h"
#include "charts/SvgWriter.h"
#include "files/AnswerFileWriter.h"
#include "files/FileIO.h"
#include "render/ScenePainter.h"
#include "ui/PathText.h"
#include "ui/Platform.h"

namespace zevo {
namespace {

// The length travels with the pointer because a string_view need not end in a zero byte.
QString Text(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

} // namespace

ChartCanvas::ChartCanvas(ChartKind kind, QWidget* parent) : QWidget(parent), kind_(kind) {
    setObjectName("ChartCanvas");
    setMinimumSize(static_cast<int>(MinChartSide), static_cast<int>(MinChartSide));
    // Qt then skips erasing the background before paintEvent, so the painted scene has to cover
    // the whole canvas; gaps would keep old pixels.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void ChartCanvas::SetData(const ChartData& data) {
    data_ = data;
    // Only schedules a repaint, so several SetData calls in a row can end in one paintEvent with
    // the last data.
    update();
}

ChartScene ChartCanvas::Scene() const {
    return BuildChart(kind_, data_, width(), height());
}

void ChartCanvas::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    PaintScene(painter, Scene());
}

ChartWindow::ChartWindow(ChartKind kind, FileDialogs& dialogs, MessageBoxes& messages,
                         std::filesystem::path saveFolder, QWidget* parent)
    : QWidget(parent, Qt::Window), kind_(kind), dialogs_(dialogs), messages_(messages),
      saveFolder_(std::move(saveFolder)) {
    setObjectName(QStringLiteral("ChartWindow_") + Text(ChartKindName(kind)));
    setWindowTitle(Text(ChartKindCaption(kind)));
    setAttribute(Qt::WA_DeleteOnClose, false); // the commands keep the window and show it again

    SaveButton = new QPushButton(QStringLiteral("Сохранить как…"), this);
    SaveButton->setObjectName("SaveButton");
    CopyButton = new QPushButton(QStringLiteral("Копировать"), this);
    CopyButton->setObjectName("CopyButton");
    connect(SaveButton, &QPushButton::clicked, this, &ChartWindow::SaveAs);
    connect(CopyButton, &QPushButton::clicked, this, &ChartWindow::Copy);
    // Shortcuts work throughout the window by default, so the keys act whichever child has the
    // focus.
    auto* save = new QShortcut(QKeySequence::Save, this);
    connect(save, &QShortcut::activated, this, &ChartWindow::SaveAs);
    auto* copy = new QShortcut(QKeySequence::Copy, this);
    connect(copy, &QShortcut::activated, this, &ChartWindow::Copy);
    // A chart window is a view beside the main window: Escape puts it away, as it does a dialog.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    // With delete-on-close off, closing only hides the window; canvas and figures stay for the
    // next show.
    connect(escape, &QShortcut::activated, this, &QWidget::close);

    canvas_ = new ChartCanvas(kind, this);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(SaveButton);
    buttons->addWidget(CopyButton);
    buttons->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addLayout(buttons);
    // The stretch factor gives the canvas the spare height, while the buttons and the status line
    // keep theirs.
    layout->addWidget(canvas_, 1);
    // What the last command did, where a copy that shows nothing would otherwise leave the user unsure.
    laStatus = new QLabel(this);
    laStatus->setObjectName("laStatus");
    layout->addWidget(laStatus);
    // The width is the canvas's preferred 800 plus the 6-pixel margin on either side.
    resize(812, 650);
}

void ChartWindow::SetData(const ChartData& data) {
    groupCode_ = data.groupCode;
    setWindowTitle(Text(ChartKindCaption(kind_)) + QStringLiteral(" — ") + Text(data.groupCode));
    canvas_->SetData(data);
}

void ChartWindow::SaveAs() {
    // The kind's name keeps different charts of one group from being offered the same file name.
    const std::string name = FileNameOfText(groupCode_) + " " + std::string(ChartKindName(kind_)) + ".png";
    const FileDialogRequest request{.title = QStringLiteral("Сохранить диаграмму"),
                                    .filter =
                                        QStringLiteral("Рисунок PNG (*.png)|*.png|Рисунок SVG (*.svg)|*.svg"),
                                    .startFolder = TextOf(saveFolder_),
                                    .fileName = TextOf(saveFolder_ / PathOf(Text(name))),
                                    .confirmOverwrite = true};
    std::optional<QString> chosen = dialogs_.ChooseFileToSave(this, request);
    if (!chosen) {
        return;
    }
    // Built after the dialog has closed, so the picture has the size and figures the canvas holds
    // at that moment.
    const ChartScene scene = canvas_->Scene();
    std::string bytes;
    if (chosen->endsWith(QStringLiteral(".svg"), Qt::CaseInsensitive)) {
        bytes = WriteSvg(scene);
    } else {
        // "chart" becomes "chart.png" and "chart.jpg" becomes "chart.jpg.png", while "chart.PNG"
        // stays as typed.
        if (!chosen->endsWith(QStringLiteral(".png"), Qt::CaseInsensitive)) {
            *chosen += QStringLiteral(".png");
            // The dialog confirmed only the name without the extension.
            std::error_code error;
            // The error_code overload does not throw; when the check itself fails it gives false,
            // no question is asked, and the write below reports its own failure.
            if (std::filesystem::exists(PathOf(*chosen), error) &&
                !messages_.Confirm(this, QStringLiteral("Файл «%1» уже есть. Заменить его?")
                                             .arg(TextOf(PathOf(*chosen).filename())))) {
                return;
            }
        }
        const QByteArray png = ScenePng(scene);
        // Copied by size, since PNG data contains zero bytes.
        bytes.assign(png.constData(), static_cast<std::size_t>(png.size()));
    }
    if (const Status written = WriteFileAtomically(PathOf(*chosen), bytes); !written) {
        messages_.ShowError(this, Text(written.error().message));
        return;
    }
    laStatus->setText(QStringLiteral("Диаграмма записана в файл ") + *chosen);
}

void ChartWindow::Copy() {
    QGuiApplication::clipboard()->setImage(SceneImage(canvas_->Scene()));
    laStatus->setText(QStringLiteral("Диаграмма скопирована в буфер обмена как рисунок."));
}

} // namespace zevo
