#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <string>

#include <QObject>

#include "analysis/AnalysisResults.h"
#include "charts/ChartData.h"

class QAction;
class QMenu;
class TForm1;

namespace zevo {

class ChartWindow;
class FileDialogs;
class LocaleServices;
class MessageBoxes;

// The menu "Диаграммы" of the main window: one window per chart kind, the Excel workbook and the PDF of
// the last analysis. Every run that ends well refreshes the figures and every open chart window.
class ChartCommands final : public QObject {
    Q_OBJECT

public:
    // Adds the menu to the form's menu bar before Справка. The form, the seams and the locale must outlive
    // the commands (which the form does not own); the chart windows belong to the form.
    ChartCommands(TForm1& form, const LocaleServices& locale, FileDialogs& dialogs, MessageBoxes& messages);

    QMenu* Menu = nullptr;
    std::array<QAction*, AllChartKinds.size()> ChartActions{};
    QAction* ExcelAction = nullptr;
    QAction* PdfAction = nullptr;
    QAction* RtfAction = nullptr;

    // The chart window of a kind once it has been opened.
    ChartWindow* Window(ChartKind kind) const;
    // A copy of the results of the form's last run that ended well (the charts follow the form's runs).
    const std::optional<AnalysisResults>& Results() const { return results_; }

public slots:
    void Refresh();
    // Forgets the results and hides the windows until the next run, which shows them again (a group is
    // loading).
    void Clear();
    void ShowChart(ChartKind kind);
    // "Экспорт в Excel…" and "Сохранить PDF…": the results (and for the PDF the report area's text) into
    // a file chosen in the save dialog.
    void ExportExcel();
    void SavePdf();
    // "Сохранить как документ RTF…": the report area's text as an RTF document for word processors.
    void SaveRtf();

private:
    ChartData Data() const;
    std::filesystem::path ResultsFolder() const;

    TForm1& form_;
    const LocaleServices& locale_;
    FileDialogs& dialogs_;
    MessageBoxes& messages_;
    std::optional<AnalysisResults> results_;
    std::string analysedAt_; // the date and time of the run the results come from, as the report's header
    std::array<ChartWindow*, AllChartKinds.size()> windows_{};
    std::array<bool, AllChartKinds.size()> hiddenByLoad_{};
};

} // namespace zevo
