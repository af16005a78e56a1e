#pragma once

#include <array>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QMainWindow>

#include "analysis/AnalysisResults.h"
#include "core/AnalysisState.h"
#include "core/ExpertRow.h"
#include "core/LocaleServices.h"
#include "core/ReportLines.h"
#include "core/Result.h"
#include "files/CipherKey.h"
#include "files/LineBuffer.h"
#include "statistics/EntropyBaseline.h"
#include "ui/Platform.h"

class QAction;
class QGroupBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QPlainTextEdit;
class QPushButton;
class QStatusBar;
class TAboutBox;

namespace zevo {
class DecimalSpinEdit;
class MenuBarStyle;

// What the main window is given instead of reaching for the desktop itself. The locale and the three
// seams must outlive the window.
struct WindowServices {
    const LocaleServices& locale;
    FileDialogs& dialogs;
    MessageBoxes& messages;
    Taskbar& taskbar;
    CipherKey key;
    // The base of "Groups", "Data" and "Results"; empty: the folder of the running executable.
    std::filesystem::path programFolder;
};
} // namespace zevo

// The program's main window: the expert rows of the loaded group, the report area, the counts and
// outlier boxes, the menu and the status bar, and every command of the program.
class TForm1 final : public QMainWindow {
    Q_OBJECT

public:
    static constexpr int RowCount = zevo::MaxExperts;
    static constexpr int ShortReportHeight = 121;
    static constexpr int TallReportHeight = 704;
    static constexpr int AboutCommand = 1025;
    static constexpr int MinReportFontSize = 2;
    static constexpr int MaxReportFontSize = 48;

    explicit TForm1(zevo::WindowServices services, QWidget* parent = nullptr);
    ~TForm1() override;

    void SetAboutBox(TAboutBox* box) { aboutBox_ = box; }

    // The program folder stored when the window was first shown.
    const std::filesystem::path& ProgramFolder() const { return programFolder_; }
    // What other windows read of the loaded group and its last run: the state's counts and names are the
    // loaded group's, its derived arrays and the report lines those of the last run that ended well
    // (analysisFinished() says when they change).
    const zevo::AnalysisState& State() const { return state_; }
    const zevo::ReportLines& LastReport() const { return report_; }
    // Every result of the last run that ended well; none before the first one.
    const zevo::AnalysisResults* LastResults() const { return results_ ? &*results_ : nullptr; }
    // The expert row r (0-based) as its two fields hold it.
    zevo::ExpertRow Row(int r) const;
    // The rows of the m experts of the loaded group, as their fields hold them now.
    std::vector<zevo::ExpertRow> LoadedRows() const;
    // Whether a group has loaded completely (by Open or from a group data file) and no load has failed
    // since; only then does an analysis run.
    bool GroupLoaded() const { return groupState_ == GroupState::Loaded; }
    QString StatusText(int panel) const;
    // Says in the status bar what a command of another window did (where it wrote).
    void ShowStatus(const QString& text) { SetStatusText(text); }

    // Opens the group of a folder or of a file in one, as if chosen in the open dialog.
    void OpenGroupAt(const QString& folderOrFile);

    // The area that holds the boxes, the report area and the rows.
    QWidget* ClientArea() const { return client_; }
    // Whether the user can see and reach `control`: shown, enabled and not covered by a control stacked
    // in front of it (the boxes share one place; the tall report area covers the answer fields).
    bool Reachable(const QWidget* control) const;

    // The menus other windows add their commands to: Данные and Справка.
    QMenu* DataMenu() const { return mmGroup; }
    QMenu* HelpMenu() const { return mmHelp; }
    // The report area's text as it stands, the user's edits included.
    QString ReportText() const;

private:
    // The window's controls, each with its member's name as object name (the rows' fields EditName1 to
    // EditName15 and EditAnswer1 to EditAnswer15): tests find them by those names. The menu bar's items,
    // left to right: Open, Save and the two Font commands as picture buttons on the bar itself, then the
    // menus Данные, Анализ and Справка.
    QMenuBar* MainMenu1 = nullptr;
    QAction* mmOpen = nullptr;
    QAction* mmSave = nullptr;
    QAction* mmFSizeMn = nullptr;
    QAction* mmFSizePl = nullptr;
    QMenu* mmGroup = nullptr;
    QAction* mmGroupData = nullptr;
    QAction* mmSaveData = nullptr;
    QMenu* mmReport = nullptr;
    QAction* mmAnalysis = nullptr;
    QAction* mmZoom = nullptr;
    QAction* mmOutlierFactor = nullptr; // enabled while a group is loaded
    QAction* mmStatistics = nullptr;    // checkable, off at start: the significance tests after the report
    QMenu* mmHelp = nullptr;
    QAction* mmAbout = nullptr;
    // Where the system menu's "О программе" lives when there is no system menu to put it in.
    QAction* mmSystemAbout = nullptr;

    QGroupBox* gbValueExtrim = nullptr;
    QLabel* Label1 = nullptr;
    zevo::DecimalSpinEdit* seValueExtrim = nullptr;
    QPushButton* bbValueExtrim = nullptr;

    QGroupBox* gbNum = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* laExNum = nullptr;
    QLabel* laObNum = nullptr;
    QLineEdit* edCodeGroup = nullptr;

    QGroupBox* gbNum1 = nullptr;
    QLabel* Label6 = nullptr;
    QLabel* Label8 = nullptr;
    QLineEdit* ceExNum = nullptr;
    QLineEdit* ceObNum = nullptr;

    QPlainTextEdit* meResult = nullptr;
    QLineEdit* EditName = nullptr;   // template of the name fields, never shown
    QLineEdit* EditAnswer = nullptr; // template of the answer fields, never shown
    std::array<QLineEdit*, RowCount> EditNames{};
    std::array<QLineEdit*, RowCount> EditAnswers{};

    QStatusBar* sbShotInstr = nullptr;
    std::array<QLabel*, 2> sbShotInstrPanels{};

public slots:
    void mmOpenClick();
    void mmSaveResultClick();
    void mmFSizeMnClick();
    void mmFSizePlClick();
    void bbValueExtrimClick();
    void mmAnalysisClick();
    void mmZoomClick();
    // Asks for the outlier factor in a dialog and, on OK, runs the analysis with it.
    void mmOutlierFactorClick();
    // The significance tests switched on or off: the next runs add their section, or not.
    void mmStatisticsClick();
    void mmAboutClick();
    void mmSaveDataClick();
    void mmGroupDataClick();
    void EditNameClick(QLineEdit* field);
    // Every system command passes here; the window's default handling follows.
    void SystemCommand(int command);

signals:
    // Emitted at the end of every analysis run that ended well, after the report area shows the report.
    void analysisFinished();
    // Emitted when a group starts to load: the last run's results no longer belong to the group held.
    void groupLoadStarted();

public:
    // The answer template's key filter: true when the key is swallowed.
    bool EditAnswerKeyPress(const QKeyEvent& event) const;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
#ifdef _WIN32
    bool nativeEvent(const QByteArray& eventType, void* message, qintptr* result) override;
#endif

private:
    // Whether the rows and the state hold one whole group: a load that failed part way leaves rows of
    // the new group beside the state of the old one, which no run may mix.
    enum class GroupState { None, Loaded, LoadFailed };

    void BuildControls();
    void BuildMenu();
    void BuildStatusBar();
    void FormCreate();
    void FormShow();
    void FormClose();

    // The analysis run and the window's part of it; a group that does not validate changes nothing.
    void RunAnalysis();
    // Open's steps around the choice of the folder, which comes from the dialog or from the command line.
    void RunOpenCommand(const std::function<std::optional<std::filesystem::path>()>& chooseFolder);
    zevo::Status LoadGroupFolder(const std::filesystem::path& folder);
    zevo::Status LoadGroupDataFile(const std::filesystem::path& file);
    void HideAllRows();
    void SetRow(int r, const zevo::ExpertRow& row);
    void SetGroupState(GroupState state);
    // After every command: hidden and covered controls take no focus, and the focus goes to the report
    // area or, while it is not seen, stays on a control that is.
    void SettleFocus();
    void ShowCounts(int32_t m, int32_t n);
    void SetFontCommandsEnabled(bool enabled);
    void SetReportHeight(int height, int tag);
    void SetReportFontSize(int points);
    void SetStatusText(const QString& text);
    void ShowError(const std::string& message);
    // Asks before `count` characters that Windows-1251 lacks are written as "?"; true to go on.
    bool ConfirmUnencodable(std::size_t count, const QString& where);
    QString FolderBelowProgram(std::string_view name) const;

    zevo::WindowServices services_;
    QWidget* client_ = nullptr;
    std::filesystem::path programFolder_;
    bool shownBefore_ = false;
    bool taskbarHidden_ = false;
    GroupState groupState_ = GroupState::None;
    TAboutBox* aboutBox_ = nullptr;
    zevo::MenuBarStyle* menuBarStyle_ = nullptr;
    zevo::AnalysisState state_;
    zevo::ReportLines report_;
    std::optional<zevo::AnalysisResults> results_;
    // The chance baselines of the entropy concordance depend only on the group's size: each is
    // simulated once per program run.
    zevo::EntropyBaselineCache baselineCache_;
    // Line 5 of each answer file of the group opened from a folder (the form numbers the statistics read
    // the question order from); empty for a group data file.
    std::vector<std::string> questionOrders_;
    zevo::LineBuffer lineBuffer_;
};
