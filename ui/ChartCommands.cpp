#include "ui/ChartCommands.h"

#include <algorithm>
#include <utility>

#include <QAction>
#include <QGuiApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>

#include "analysis/ExcelWorkbook.h"
#include "analysis/RtfReport.h"
#include "charts/ReportDocument.h"
#include "charts/ResultsChartData.h"
#include "core/Defaults.h"
#include "core/Messages.h"
#include "core/ReportLines.h"
#include "files/AnswerFileWriter.h"
#include "files/FileIO.h"
#include "render/ScenePainter.h"
#include "ui/ChartWindow.h"
#include "ui/PathText.h"
#include "ui/Platform.h"
#include "ui/UnitZEVOPairCryAn.h"

namespace zevo {
namespace {

// Where the k-th chart window opens: beside the main window, right or else left of it, so that it
// covers neither its menu nor its report; where the screen has no room beside it, at the screen's right
// edge below the main window's menu bar. Each further chart steps a little down and to the right.
QPoint PlaceBeside(const QMainWindow& main, QSize size, std::size_t k) {
    const QRect frame = main.frameGeometry();
    const QScreen* screen = main.screen() != nullptr ? main.screen() : QGuiApplication::primaryScreen();
    const QRect room = screen != nullptr ? screen->availableGeometry() : QRect(frame.topLeft(), size * 3);
    const int step = 24 * static_cast<int>(k);
    QPoint place(frame.right() + 1 + step, frame.top() + step);
    if (place.x() + size.width() > room.right() + 1) {
        place.setX(frame.left() - size.width() - step);
    }
    if (place.x() < room.left()) {
        const int belowMenu = main.geometry().top() + (main.menuWidget() ? main.menuWidget()->height() : 0);
        place = QPoint(room.right() + 1 - size.width() - step, belowMenu + step);
    }
    place.setY(std::clamp(place.y(), room.top(), std::max(room.top(), room.bottom() + 1 - size.height())));
    return place;
}

QString Text(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

std::size_t IndexOf(ChartKind kind) {
    return static_cast<std::size_t>(kind);
}

} // namespace

ChartCommands::ChartCommands(TForm1& form, const LocaleServices& locale, FileDialogs& dialogs,
                             MessageBoxes& messages)
    : form_(form), locale_(locale), dialogs_(dialogs), messages_(messages) {
    Menu = new QMenu(QStringLiteral("Диаграммы"), form.menuBar());
    Menu->setObjectName("mmCharts");
    for (const ChartKind kind : AllChartKinds) {
        QAction* action = Menu->addAction(Text(ChartKindCaption(kind)) + QStringLiteral("…"));
        action->setObjectName(QStringLiteral("mmChart_") + Text(ChartKindName(kind)));
        connect(action, &QAction::triggered, this, [this, kind] { ShowChart(kind); });
        ChartActions[IndexOf(kind)] = action;
    }
    Menu->addSeparator();
    ExcelAction = Menu->addAction(QStringLiteral("Экспорт в Excel…"));
    ExcelAction->setObjectName("mmExportExcel");
    connect(ExcelAction, &QAction::triggered, this, &ChartCommands::ExportExcel);
    PdfAction = Menu->addAction(QStringLiteral("Сохранить PDF…"));
    PdfAction->setObjectName("mmSavePdf");
    connect(PdfAction, &QAction::triggered, this, &ChartCommands::SavePdf);
    RtfAction = Menu->addAction(QStringLiteral("Сохранить как документ RTF…"));
    RtfAction->setObjectName("mmSaveRtf");
    connect(RtfAction, &QAction::triggered, this, &ChartCommands::SaveRtf);
    for (QAction* action : Menu->actions()) {
        action->setEnabled(false);
    }
    QAction* before = form.HelpMenu() ? form.HelpMenu()->menuAction() : nullptr;
    form.menuBar()->insertMenu(before, Menu);
    connect(&form, &TForm1::analysisFinished, this, &ChartCommands::Refresh);
    connect(&form, &TForm1::groupLoadStarted, this, &ChartCommands::Clear);
}

ChartWindow* ChartCommands::Window(ChartKind kind) const {
    return windows_[IndexOf(kind)];
}

std::filesystem::path ChartCommands::ResultsFolder() const {
    return form_.ProgramFolder() / std::string(ResultsFolderName);
}

void ChartCommands::Refresh() {
    const AnalysisResults* results = form_.LastResults();
    if (!results) {
        return;
    }
    results_ = *results;
    analysedAt_ = locale_.CurrentDateTime();
    for (QAction* action : Menu->actions()) {
        action->setEnabled(true);
    }
    const ChartData data = Data();
    for (std::size_t k = 0; k < windows_.size(); ++k) {
        if (windows_[k]) {
            windows_[k]->SetData(data);
            if (std::exchange(hiddenByLoad_[k], false)) {
                windows_[k]->show();
            }
        }
    }
}

void ChartCommands::Clear() {
    results_.reset();
    for (QAction* action : Menu->actions()) {
        action->setEnabled(false);
    }
    for (std::size_t k = 0; k < windows_.size(); ++k) {
        if (windows_[k] && windows_[k]->isVisible()) {
            hiddenByLoad_[k] = true;
            windows_[k]->hide();
        }
    }
}

ChartData ChartCommands::Data() const {
    return results_ ? ChartDataFromResults(*results_, locale_.DecimalSeparator()) : ChartData();
}

void ChartCommands::ShowChart(ChartKind kind) {
    if (!results_) {
        return;
    }
    ChartWindow*& window = windows_[IndexOf(kind)];
    if (!window) {
        window = new ChartWindow(kind, dialogs_, messages_, ResultsFolder(), &form_);
        window->SetData(Data());
        window->move(PlaceBeside(form_, window->frameGeometry().size(), IndexOf(kind)));
    }
    window->show();
    window->raise();
    window->activateWindow();
}

void ChartCommands::ExportExcel() {
    if (!results_) {
        return;
    }
    const FileDialogRequest request{
        .title = QStringLiteral("Экспорт в Excel"),
        .filter = QStringLiteral("Книга Excel (*.xlsx)|*.xlsx"),
        .startFolder = TextOf(ResultsFolder()),
        .fileName = TextOf(ResultsFolder() / PathOf(Text(FileNameOfText(results_->group.code) + ".xlsx"))),
        .confirmOverwrite = true};
    const std::optional<QString> chosen = dialogs_.ChooseFileToSave(&form_, request);
    if (!chosen) {
        return;
    }
    // With "Проверка значимости" on, the last run's results hold the tests and the workbook their sheet.
    const std::vector<std::string> report(form_.LastReport().Lines().begin(),
                                          form_.LastReport().Lines().end());
    Result<std::string> workbook =
        WriteExcelWorkbook(*results_, ReportDateTime(report).value_or(analysedAt_));
    Status written =
        workbook ? WriteFileAtomically(PathOf(*chosen), workbook.value()) : Status(workbook.error());
    if (!written) {
        messages_.ShowError(&form_, Text(written.error().message));
    }
}

void ChartCommands::SavePdf() {
    if (!results_) {
        return;
    }
    const FileDialogRequest request{
        .title = QStringLiteral("Сохранить PDF"),
        .filter = QStringLiteral("Документ PDF (*.pdf)|*.pdf"),
        .startFolder = TextOf(ResultsFolder()),
        .fileName =
            TextOf(ResultsFolder() / PathOf(Text(FileNameOfText(results_->group.code) + " Pair.pdf"))),
        .confirmOverwrite = true};
    const std::optional<QString> chosen = dialogs_.ChooseFileToSave(&form_, request);
    if (!chosen) {
        return;
    }
    // The report as the report area shows it, edits included, as Save writes it.
    const std::vector<std::string> lines = SplitReportText(form_.ReportText().toStdString());
    // The header names the analysis that wrote the report (its first line), not the moment of the export.
    const QByteArray pdf =
        ReportPdf(ReportDocumentJob(lines, Data(), ReportDateTime(lines).value_or(analysedAt_)));
    const Status written =
        pdf.isEmpty()
            ? Status(Error{Tr("the PDF could not be made")})
            : WriteFileAtomically(PathOf(*chosen),
                                  std::string_view(pdf.constData(), static_cast<std::size_t>(pdf.size())));
    if (!written) {
        messages_.ShowError(&form_, Text(written.error().message));
    }
}

void ChartCommands::SaveRtf() {
    if (!results_) {
        return;
    }
    // Beside the plain-text Save's "<code> Pair.rtf", so that neither replaces the other unasked.
    const FileDialogRequest request{
        .title = QStringLiteral("Сохранить как документ RTF"),
        .filter = QStringLiteral("Документ RTF (*.rtf)|*.rtf"),
        .startFolder = TextOf(ResultsFolder()),
        .fileName = TextOf(ResultsFolder() /
                           PathOf(Text(FileNameOfText(results_->group.code) + " Pair (документ).rtf"))),
        .confirmOverwrite = true};
    const std::optional<QString> chosen = dialogs_.ChooseFileToSave(&form_, request);
    if (!chosen) {
        return;
    }
    // The report as the report area shows it, edits included, as Save writes it; the page header names
    // the run it comes from, not the moment of saving.
    const std::vector<std::string> lines = SplitReportText(form_.ReportText().toStdString());
    const Status written =
        WriteFileAtomically(PathOf(*chosen), WriteRtfReport(lines, results_->group.code, analysedAt_));
    if (!written) {
        messages_.ShowError(&form_, Text(written.error().message));
    }
}

} // namespace zevo
