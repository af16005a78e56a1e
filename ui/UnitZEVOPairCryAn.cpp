/*
 * Runs the main window: loads a group of experts' answers, analyses it and shows the report as
 * text that can be edited and saved. Both loaders put the experts into the row fields and the
 * counts and objects into state_; RunAnalysis and the data export read the experts back from those
 * fields, which are therefore the working copy of the rows. A load marks the group as failed
 * before it starts and as loaded at its end, and the analysis runs only on a loaded group. Menu
 * commands finish with SettleFocus, which derives the focus from what is visible.
 */
#include "ui/UnitZEVOPairCryAn.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <string>

#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QStyle>
#include <QStyleFactory>
#include <QTextCursor>

#ifdef _WIN32
#ifndef NOMINMAX // the standard library may have defined it already
#define NOMINMAX
#endif
#include <windows.h>
#endif

#include "analysis/AnalysisRun.h"
#include "analysis/ReportFrame.h"
#include "core/Defaults.h"
#include "core/Windows1251.h"
#include "files/AnswerFileWriter.h"
#include "files/AnswerFiles.h"
#include "files/FileIO.h"
#include "files/GroupDataFile.h"
#include "ui/About.h"
#include "ui/DecimalSpinEdit.h"
#include "ui/MenuBarStyle.h"
#include "ui/OutlierFactorDialog.h"
#include "ui/PathText.h"
#include "ui/Pictures.h"

namespace {

const QString WindowCaption = "ZEVO.Pair - Анализ экспертных оценок (парные сравнения)";
const QString InstructionText = "Для просмотра Ф.И.О. экспертов кликните \"мышкой\" по соответсвующему полю.";
const QString NameLengthText = "Длина имен экспертов в таблицах - 9 символов.";
const QString RunRefusedText = "Анализ не выполнен: ";
const QString NoGroupToSaveText = "Нет загруженной группы: записывать нечего. Откройте группу или загрузите "
                                  "файл данных группы.";
// After a group data load the report area stays empty until F9; it says so while it is empty.
const QString RunHintText = "Нажмите F9 — анализ";
const QString IncompleteGroupText = "Анализ не выполнен: последняя загрузка группы не удалась.";
const QString AnswerFieldHint = "Поле ввода ответов экспертов ([1]-выбор первого в паре, [0]-выбор второго)";
// A factor typed as no number counts as 1, as the field's rules say; the status bar says so.
QString FactorNotANumberText(const QString& typed) {
    return "Коэффициент выбросов: «" + typed + "» — не число, взято 1";
}
const QString CryFilter = "CRY Files (*.cry)|*.cry";
const QString ReportFilter = "RTF-файлы (*.rtf)|*.rtf";
const QString GroupDataFilter = "CRY-файлы (*.cry)|*.cry";
const QColor Maroon(128, 0, 0);
// One dynamic property with two uses: on a name field it holds the expert's code, on the report
// area it is 0 for the short height and 1 for the tall one.
constexpr const char* TagProperty = "tag";
constexpr int StartReportFontSize = 11;
// Row r starts at RowTop + RowPitch * r: the second row at 173, the fifteenth at 667. An answer
// field 27 pixels high in that fifteenth row ends at 694, still inside ClientHeight.
constexpr int RowTop = 135;
constexpr int RowPitch = 38;
// The narrow name field ends at x = 145, left of the report area that starts at 152, so it stays
// in view beside the report. The wide one ends at 345, just before the answer fields at 352, and
// shares its right part with the report area.
constexpr int NameFieldWidth = 137;
constexpr int GroupDataNameFieldWidth = 337;
// The room the controls take: the report area and the answer fields end at x = 1017, the tall report
// area at y = 708; a margin of 8 and 4 pixels as on their other sides.
constexpr int ClientWidth = 1025;
constexpr int ClientHeight = 712;

// The window's side of the group-opening loop: each step goes straight into the expert rows.
class RowFilling final : public zevo::GroupOpeningSteps {
public:
    zevo::ExpertRow RowBefore(std::size_t k) override { return before(k); }
    void NameRead(std::size_t k, const zevo::ExpertRow& row) override { nameRead(k, row); }
    // The read status is left unused: the row goes into its fields whatever the reading gave.
    void RowRead(std::size_t k, const zevo::ExpertRow& row, const zevo::Status& /*read*/) override {
        read(k, row);
    }

    // All three functions have to be assigned before the object is handed to the opening loop,
    // because calling an empty std::function throws std::bad_function_call.
    std::function<zevo::ExpertRow(std::size_t)> before;
    std::function<void(std::size_t, const zevo::ExpertRow&)> nameRead;
    std::function<void(std::size_t, const zevo::ExpertRow&)> read;
};

// The busy cursor for the whole of a command, restored on every way out.
class BusyCursor {
public:
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { Restore(); }
    // A copy would restore the cursor a second time for a single override.
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;

    // Qt keeps override cursors on a stack, so one setOverrideCursor needs exactly one restore.
    // The flag lets a command restore early, before it shows an error box, and turns the
    // destructor's later call into a no-op.
    void Restore() {
        if (active_) {
            active_ = false;
            QApplication::restoreOverrideCursor();
        }
    }

private:
    bool active_ = true;
};

// The window asks for MS Sans Serif, Arial, Courier New and Times New Roman by name; where they are not
// installed (Linux; Wine), the Liberation fonts of the same metrics stand in, so the layout's sizes
// still fit. Qt uses a substitute only for a family it lacks, so Windows' own faces win there.
void InstallFontStandIns() {
    // The substitution table belongs to the whole process; the static initialiser fills it once,
    // however many windows are constructed.
    static const bool installed = [] {
        QFont::insertSubstitution("MS Sans Serif", "Liberation Sans");
        QFont::insertSubstitution("Arial", "Liberation Sans");
        QFont::insertSubstitution("Courier New", "Liberation Mono");
        QFont::insertSubstitution("Times New Roman", "Liberation Serif");
        return true;
    }();
    (void)installed;
}

QFont PixelFont(const char* family, int pixels, bool bold = false) {
    QFont font(family);
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

QFont PointFont(const char* family, int points) {
    QFont font(family);
    font.setPointSize(points);
    return font;
}

// Sets the three roles that labels, buttons and text fields draw their text with, so one helper
// serves them all. Child widgets inherit the palette of their box, which is why the fields inside
// a maroon box are set to black after they are created, while the captions there stay maroon.
void SetTextColour(QWidget* widget, const QColor& colour) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    palette.setColor(QPalette::ButtonText, colour);
    palette.setColor(QPalette::Text, colour);
    widget->setPalette(palette);
}

// The three boxes lie on the same spot and end at y = 125, above the first expert row at 135. They
// start hidden; the load commands show them, and the stacking order decides which one is seen.
QGroupBox* Box(QWidget* parent, const char* name) {
    auto* box = new QGroupBox(parent);
    box->setObjectName(name);
    box->setGeometry(8, -4, 137, 129);
    // The boxes share one place; the one in front must hide the others completely.
    box->setAutoFillBackground(true);
    box->setFont(PixelFont("MS Sans Serif", 16, true));
    SetTextColour(box, Maroon);
    box->hide();
    return box;
}

QLabel* Label(QWidget* parent, const char* name, const QString& text, int x, int y) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->move(x, y);
    // Fits the label to the font it has now. A caller that changes the font afterwards has to call
    // adjustSize again, or the caption is cut off or leaves a gap.
    label->adjustSize();
    return label;
}

QLineEdit* CountField(QWidget* parent, const char* name, int x, int y) {
    auto* field = new QLineEdit(parent);
    field->setObjectName(name);
    field->setGeometry(x, y, 49, 27);
    field->setReadOnly(true);
    field->setAlignment(Qt::AlignCenter);
    field->setFont(PixelFont("Arial", 19, true));
    SetTextColour(field, Qt::black);
    return field;
}

QLabel* CountLabel(QWidget* parent, const char* name, int top) {
    constexpr int RightEdge = 132;
    constexpr int Width = 34;
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    // The right edge is what stays fixed: the label spans x = 98 to 132 and its text is aligned
    // right, so a longer number grows to the left, towards the caption.
    label->setGeometry(RightEdge - Width, top, Width, 22);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setFont(PixelFont("Arial", 19, true));
    SetTextColour(label, Qt::black);
    return label;
}

// How many characters of `utf8` Windows-1251 lacks: each of them is written as one "?".
std::size_t CharactersWindows1251Lacks(const std::string& utf8) {
    if (zevo::FitsWindows1251(utf8)) {
        return 0;
    }
    const std::string bytes = zevo::Utf8ToWindows1251(utf8);
    const auto marks = [](const std::string& text) { return std::count(text.begin(), text.end(), '?'); };
    // Question marks the text already had are no losses, so they are subtracted. With one real "?"
    // and two characters that do not fit, the converted bytes hold three marks and the result is 3
    // - 1 = 2.
    return static_cast<std::size_t>(marks(bytes) - marks(utf8));
}

// "символ", "символа" or "символов", as Russian counts them.
QString CharactersWord(std::size_t count) {
    const std::size_t lastTwo = count % 100;
    const std::size_t last = count % 10;
    // The teens have to be tested before the last digit: 11 and 112 take "символов" although they
    // end in 1 and 2, while 21 takes "символ" and 22 "символа". A count of 0 falls through to
    // "символов".
    if (lastTwo >= 11 && lastTwo <= 14) {
        return "символов";
    }
    return last == 1 ? "символ" : (last >= 2 && last <= 4 ? "символа" : "символов");
}

QString Text(const std::string& utf8) {
    return QString::fromStdString(utf8);
}
std::string Utf8(const QString& text) {
    return text.toStdString();
}

} // namespace

TForm1::TForm1(zevo::WindowServices services, QWidget* parent)
    : QMainWindow(parent), services_(std::move(services)) {
    InstallFontStandIns();
    setObjectName("Form1");
    setWindowTitle(WindowCaption);
    setWindowIcon(zevo::ProgramIcon());
    setFont(PointFont("MS Sans Serif", 8));
    resize(1032, 637);
    // The window opens maximised; the size set above is the one it returns to when the user
    // restores it.
    setWindowState(Qt::WindowMaximized);
    BuildControls();
    BuildMenu();
    BuildStatusBar();
    // Has to come last: it places the rows on client_, may add an item to MainMenu1, and its
    // SettleFocus call goes through the report area and the boxes, so all of these must exist by
    // then.
    FormCreate();
}

TForm1::~TForm1() {
    // A window that goes away without being closed still gives the taskbar back.
    if (taskbarHidden_) {
        services_.taskbar.Show();
    }
    // The menu bar is a child widget and is destroyed only after this body has run. It must let go
    // of the style first, or it would be left pointing at a deleted object; setStyle does not take
    // ownership, so the delete falls to the window.
    MainMenu1->setStyle(nullptr);
    delete menuBarStyle_;
}

void TForm1::BuildControls() {
    // The controls keep their places and sizes; a window smaller than they need scrolls them instead of
    // cutting them off.
    auto* scroller = new QScrollArea(this);
    scroller->setObjectName("ClientScroller");
    scroller->setFrameShape(QFrame::NoFrame);
    // The client area grows with the window but not below its minimum size; from there on the
    // scroll bars take over.
    scroller->setWidgetResizable(true);
    scroller->setFocusPolicy(Qt::NoFocus);
    auto* client = new QWidget;
    client_ = client;
    client->setObjectName("ClientArea");
    client->setMinimumSize(ClientWidth, ClientHeight);
    QPalette palette = client->palette();
    palette.setColor(QPalette::Window, palette.color(QPalette::Button));
    client->setPalette(palette);
    client->setAutoFillBackground(true);
    scroller->setWidget(client);
    // The viewport gets the same palette, so any part of it the client area does not cover has the
    // same colour.
    scroller->viewport()->setPalette(palette);
    setCentralWidget(scroller);

    // Created back to front: the outlier box, the group box, the counts box.
    gbValueExtrim = Box(client, "gbValueExtrim");
    Label1 = new QLabel(" Outliers X*SD", gbValueExtrim);
    Label1->setObjectName("Label1");
    Label1->setGeometry(9, 16, 117, 20);
    seValueExtrim = new zevo::DecimalSpinEdit(gbValueExtrim);
    seValueExtrim->setObjectName("seValueExtrim");
    seValueExtrim->setGeometry(34, 45, 67, 28);
    zevo::SetOutlierFactorRules(*seValueExtrim);
    seValueExtrim->setValue(zevo::DefaultOutlierFactor);
    seValueExtrim->setAlignment(Qt::AlignCenter);
    seValueExtrim->setFont(PixelFont("MS Sans Serif", 21));
    SetTextColour(seValueExtrim, Qt::black);
    bbValueExtrim = new QPushButton("Ввод", gbValueExtrim);
    bbValueExtrim->setObjectName("bbValueExtrim");
    bbValueExtrim->setGeometry(14, 90, 109, 28);
    bbValueExtrim->setFont(PixelFont("MS Sans Serif", 19));
    bbValueExtrim->setToolTip("Ввод полей для фамилий и ответов");
    connect(bbValueExtrim, &QPushButton::clicked, this, &TForm1::bbValueExtrimClick);
    // Slots run in the order of their connection, so the focus is settled on the controls as the
    // run has left them.
    connect(bbValueExtrim, &QPushButton::clicked, this, &TForm1::SettleFocus);

    gbNum = Box(client, "gbNum");
    const QFont captionFont = PixelFont("MS Sans Serif", 15, true);
    Label2 = Label(gbNum, "Label2", " N экспертов", 6, 16);
    Label4 = Label(gbNum, "Label4", " N объектов", 6, 40);
    Label3 = new QLabel("Имя группы", gbNum);
    Label3->setObjectName("Label3");
    Label3->setGeometry(9, 68, 117, 20);
    Label3->setAlignment(Qt::AlignCenter);
    for (QLabel* label : {Label2, Label4, Label3}) {
        label->setFont(captionFont);
    }
    // The captions were measured with the inherited font when they were created and need their
    // size again now that captionFont is set. Label3 keeps its fixed width, in which it is
    // centred.
    Label2->adjustSize();
    Label4->adjustSize();
    laExNum = CountLabel(gbNum, "laExNum", 12);
    laObNum = CountLabel(gbNum, "laObNum", 36);
    edCodeGroup = new QLineEdit("Код группы", gbNum);
    edCodeGroup->setObjectName("edCodeGroup");
    edCodeGroup->setGeometry(8, 93, 121, 27);
    edCodeGroup->setFont(PixelFont("Arial", 16, true));
    SetTextColour(edCodeGroup, Qt::black);

    gbNum1 = Box(client, "gbNum1");
    Label6 = Label(gbNum1, "Label6", " N экспертов", 22, 18);
    Label8 = Label(gbNum1, "Label8", " N объектов", 22, 72);
    for (QLabel* label : {Label6, Label8}) {
        label->setFont(captionFont);
        label->adjustSize();
    }
    ceExNum = CountField(gbNum1, "ceExNum", 46, 40);
    ceObNum = CountField(gbNum1, "ceObNum", 46, 92);

    meResult = new QPlainTextEdit(client);
    meResult->setObjectName("meResult");
    meResult->setGeometry(152, 4, 865, ShortReportHeight);
    // Matches ShortReportHeight above. mmZoomClick decides by this tag which height comes next, so
    // height and tag must change together, as SetReportHeight does.
    meResult->setProperty(TagProperty, 0);
    meResult->setFont(PointFont("Courier New", StartReportFontSize));
    meResult->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Tab moves on to the next control: a tab character typed into the report would be saved with it.
    meResult->setTabChangesFocus(true);
    meResult->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The widest tables run to 163 characters: more than the area shows at the start size.
    meResult->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    meResult->hide();

    EditName = new QLineEdit(client);
    EditName->setObjectName("EditName");
    EditName->setGeometry(8, RowTop, GroupDataNameFieldWidth, 26);
    EditName->setFont(PointFont("Courier New", 12));
    EditName->hide();
    EditAnswer = new QLineEdit(client);
    EditAnswer->setObjectName("EditAnswer");
    EditAnswer->setGeometry(352, RowTop, 665, 26);
    EditAnswer->setFont(PointFont("Courier New", 12));
    EditAnswer->hide();
    // The typed keys pass through eventFilter, which lets EditAnswerKeyPress decide what reaches
    // the field.
    EditAnswer->installEventFilter(this);
}

void TForm1::BuildMenu() {
    MainMenu1 = menuBar();
    MainMenu1->setObjectName("MainMenu1");
    // A font set explicitly on the menu bar wins over the 8-point font the window hands down to
    // its children.
    MainMenu1->setFont(QApplication::font("QMenuBar"));
    // The style is built on a fresh instance of the application's current style, so the object
    // shared by the other widgets is not handed over. The window keeps the pointer and deletes it
    // in its destructor.
    menuBarStyle_ = new zevo::MenuBarStyle(QStyleFactory::create(QApplication::style()->name()));
    MainMenu1->setStyle(menuBarStyle_);

    // Creates an action, stores it in the member passed by reference and connects its handler. The
    // members are filled only by these calls, so an action can be configured only after its
    // command line has run.
    auto command = [this](QAction*& action, const char* name, const QIcon& picture, const QString& caption,
                          const QList<QKeySequence>& keys, void (TForm1::*handler)()) {
        action = new QAction(picture, caption, this);
        action->setObjectName(name);
        action->setShortcuts(keys);
        connect(action, &QAction::triggered, this, handler);
        // Connected after the handler, so it sees the layout the command has left, and no command
        // started from the menu or a shortcut has to settle the focus itself.
        connect(action, &QAction::triggered, this, &TForm1::SettleFocus);
        return action;
    };
    MainMenu1->addAction(command(mmOpen, "mmOpen", zevo::OpenFolderPicture(), "Open", {QKeySequence::Open},
                                 &TForm1::mmOpenClick));
    MainMenu1->addAction(command(mmSave, "mmSave", zevo::DiskettePicture(), "Save", {QKeySequence::Save},
                                 &TForm1::mmSaveResultClick));
    MainMenu1->addAction(command(mmFSizeMn, "mmFSizeMn", zevo::MagnifierMinusPicture(), "Font",
                                 {QKeySequence(Qt::CTRL | Qt::Key_Minus)}, &TForm1::mmFSizeMnClick));
    MainMenu1->addAction(
        command(mmFSizePl, "mmFSizePl", zevo::MagnifierPlusPicture(), "Font",
                {QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal)},
                &TForm1::mmFSizePlClick));
    mmOpen->setToolTip("Открыть группу экспертов");
    mmSave->setToolTip("Записать отчет в файл");
    mmFSizeMn->setToolTip("Уменьшить шрифт отчета");
    mmFSizePl->setToolTip("Увеличить шрифт отчета");
    // Nothing can be saved until a load has succeeded: both loaders enable this command near their
    // end.
    mmSave->setEnabled(false);
    SetFontCommandsEnabled(false);

    mmGroup = MainMenu1->addMenu("Данные");
    mmGroup->setObjectName("mmGroup");
    mmGroup->addAction(command(mmGroupData, "mmGroupData", QIcon(), "Ввод данных группы из файла...",
                               {QKeySequence(Qt::CTRL | Qt::Key_L)}, &TForm1::mmGroupDataClick));
    mmGroup->addAction(command(mmSaveData, "mmSaveData", QIcon(), "Запись данных группы в файл...",
                               {QKeySequence(Qt::CTRL | Qt::Key_D)}, &TForm1::mmSaveDataClick));

    mmReport = MainMenu1->addMenu("Анализ");
    mmReport->setObjectName("mmReport");
    mmReport->addAction(command(mmAnalysis, "mmAnalysis", QIcon(), "Выполнить анализ",
                                {QKeySequence(Qt::Key_F9)}, &TForm1::mmAnalysisClick));
    mmReport->addAction(command(mmZoom, "mmZoom", QIcon(), "Увеличить/уменьшить поле отчета",
                                {QKeySequence(Qt::Key_F8)}, &TForm1::mmZoomClick));
    mmReport->addAction(command(mmOutlierFactor, "mmOutlierFactor", QIcon(), "Коэффициент выбросов…", {},
                                &TForm1::mmOutlierFactorClick));
    mmOutlierFactor->setEnabled(false);
    mmReport->addAction(command(mmStatistics, "mmStatistics", QIcon(), "Проверка значимости", {},
                                &TForm1::mmStatisticsClick));
    // Qt switches a checkable action before it emits triggered, so RunAnalysis, called from the
    // handler, already reads the new state.
    mmStatistics->setCheckable(true);
    mmStatistics->setChecked(false);

    mmHelp = MainMenu1->addMenu("Справка");
    mmHelp->setObjectName("mmHelp");
    mmHelp->addAction(command(mmAbout, "mmAbout", QIcon(), "О программе ZEVO-Pair...",
                              {QKeySequence(Qt::Key_F1)}, &TForm1::mmAboutClick));
}

namespace {

// Lays the status bar's two panels out over its whole height: Qt's own layout keeps 3 pixels above the
// panels and 2 below, which in the bar's 22 pixels would leave the 17-pixel letters less than their 19
// and cut their lower parts.
class StatusPanels final : public QObject {
public:
    StatusPanels(QStatusBar* bar, QLabel* first, QLabel* second)
        : QObject(bar), first_(first), second_(second) {
        // The bar is both the parent, which deletes this helper, and the watched object. The
        // labels are children of the same bar.
        bar->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // When a resize event arrives, the widget already has its new size, so bar->height() and
        // bar->width() are current here.
        if (event->type() == QEvent::Resize || event->type() == QEvent::Show) {
            const auto* bar = static_cast<QWidget*>(watched);
            first_->setGeometry(0, 0, first_->width(), bar->height());
            // The second panel takes what the first leaves, after a gap of 2 pixels. With the
            // first 152 wide in a bar of 1025, it starts at 154 and is 871 wide; in a bar narrower
            // than the first panel the width stops at 0 instead of going negative.
            second_->setGeometry(first_->width() + 2, 0, std::max(0, bar->width() - first_->width() - 2),
                                 bar->height());
        }
        // The event is only observed; the bar still handles it as usual.
        return false;
    }

private:
    QLabel* first_;
    QLabel* second_;
};

} // namespace

void TForm1::BuildStatusBar() {
    sbShotInstr = new QStatusBar(this);
    sbShotInstr->setObjectName("sbShotInstr");
    sbShotInstr->setSizeGripEnabled(false);
    sbShotInstr->setFixedHeight(22);
    sbShotInstr->setFont(PixelFont("Times New Roman", 17));
    for (std::size_t k = 0; k < sbShotInstrPanels.size(); ++k) {
        auto* panel = new QLabel(sbShotInstr);
        panel->setObjectName(QString("sbShotInstrPanel%1").arg(k));
        panel->setAlignment(Qt::AlignCenter);
        panel->setFrameShape(QFrame::Panel);
        panel->setFrameShadow(QFrame::Sunken);
        sbShotInstrPanels[k] = panel;
    }
    sbShotInstrPanels[0]->setFixedWidth(152);
    sbShotInstrPanels[0]->setText("Max N экспер. = 15");
    // The panels are plain children of the bar and are not added with addWidget, so Qt's own
    // layout does not move them and StatusPanels places them. The bar owns the helper, which is
    // why the pointer is not kept.
    new StatusPanels(sbShotInstr, sbShotInstrPanels[0], sbShotInstrPanels[1]);
    setStatusBar(sbShotInstr);
}

// Creates the row fields, adds the About entry and hides the taskbar. The fields are created after
// the report area and so start in front of it; RunAnalysis raises the report area over the
// answers.
void TForm1::FormCreate() {
    QWidget* client = client_;
    for (int r = 0; r < RowCount; ++r) {
        const int top = RowTop + RowPitch * r;
        auto* name = new QLineEdit(client);
        name->setObjectName(QString("EditName%1").arg(r + 1));
        name->setGeometry(8, top, NameFieldWidth, 26);
        name->setFont(PointFont("Courier New", 12));
        // Code 1 is the value a row has until a load gives it another one.
        name->setProperty(TagProperty, 1);
        // Clicks on the name fields arrive through eventFilter, since QLineEdit has no clicked
        // signal.
        name->installEventFilter(this);
        name->hide();
        EditNames[static_cast<std::size_t>(r)] = name;

        auto* answer = new QLineEdit(client);
        answer->setObjectName(QString("EditAnswer%1").arg(r + 1));
        answer->setGeometry(352, top, 665, 27);
        answer->setFont(PointFont("Courier New", 12));
        answer->setReadOnly(true);
        answer->setToolTip(AnswerFieldHint);
        answer->hide();
        EditAnswers[static_cast<std::size_t>(r)] = answer;
    }

#ifdef _WIN32
    // With FALSE, Windows returns this window's own copy of the system menu, which may be changed.
    // Calling winId() makes sure that a native window exists by now. The chosen item comes back
    // through nativeEvent as a WM_SYSCOMMAND with AboutCommand as its identifier.
    const HMENU systemMenu = GetSystemMenu(reinterpret_cast<HWND>(winId()), FALSE);
    const std::wstring caption = QString("О программе").toStdWString();
    AppendMenuW(systemMenu, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(systemMenu, MF_STRING, AboutCommand, caption.c_str());
#else
    // No system menu to extend: the item goes at the end of the window's own menu instead.
    MainMenu1->addSeparator();
    mmSystemAbout = MainMenu1->addAction("О программе");
    mmSystemAbout->setObjectName("mmSystemAbout");
    connect(mmSystemAbout, &QAction::triggered, this, [this] { SystemCommand(AboutCommand); });
    connect(mmSystemAbout, &QAction::triggered, this, &TForm1::SettleFocus);
#endif

    services_.taskbar.Hide();
    // Records that the taskbar is owed back. FormClose and the destructor both look at this flag,
    // so it is shown again whether the window is closed or just destroyed, and not twice.
    taskbarHidden_ = true;
    SettleFocus();
}

void TForm1::FormShow() {
    // An empty folder in the services means the folder of the running program. The start folders
    // of the file dialogs are built from this value.
    programFolder_ = services_.programFolder.empty() ? zevo::PathOf(QCoreApplication::applicationDirPath())
                                                     : services_.programFolder;
    ceExNum->clear();
    ceObNum->clear();
}

void TForm1::FormClose() {
    if (taskbarHidden_) {
        services_.taskbar.Show();
        taskbarHidden_ = false;
    }
}

void TForm1::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // Show events come again whenever the window is hidden and shown. Running FormShow a second
    // time would wipe the counts of the group held.
    if (!shownBefore_) {
        shownBefore_ = true;
        FormShow();
    }
}

void TForm1::closeEvent(QCloseEvent* event) {
    FormClose();
    event->accept();
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    if (watched == EditAnswer && event->type() == QEvent::KeyPress) {
        return EditAnswerKeyPress(*static_cast<QKeyEvent*>(event));
    }
    // A click counts on release, with the left button and with the pointer still inside the field,
    // so a press that is dragged off the field does nothing. The event is not consumed and the
    // field goes on to handle it.
    if (event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const auto found = std::find(EditNames.begin(), EditNames.end(), watched);
        if (found != EditNames.end() && mouse->button() == Qt::LeftButton &&
            (*found)->rect().contains(mouse->position().toPoint())) {
            EditNameClick(*found);
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

#ifdef _WIN32
bool TForm1::nativeEvent(const QByteArray& eventType, void* message, qintptr* result) {
    // Under this event type name Qt passes a Windows MSG, which is what makes the cast valid.
    if (eventType == "windows_generic_MSG") {
        const auto* msg = static_cast<const MSG*>(message);
        if (msg->message == WM_SYSCOMMAND) {
            SystemCommand(static_cast<int>(msg->wParam));
        }
    }
    // Every system command, the About item's too, then gets the default handling.
    return QMainWindow::nativeEvent(eventType, message, result);
}
#endif

void TForm1::SystemCommand(int command) {
    if (command == AboutCommand) {
        mmAboutClick();
    }
}

// Returns true to swallow the key. "0" and "1" go through and "a" is dropped. Arrow keys carry no
// text and pass, while Delete and Tab may carry a control character and are therefore excepted by
// key code.
bool TForm1::EditAnswerKeyPress(const QKeyEvent& event) const {
    const QString typed = event.text();
    if (typed == "0" || typed == "1") {
        return false;
    }
    if (event.key() == Qt::Key_Backspace) {
        return true;
    }
    // Only keys that type a character are filtered; moving the cursor is no key press of the field.
    const bool typesCharacter = !typed.isEmpty() && event.key() != Qt::Key_Delete &&
                                event.key() != Qt::Key_Tab && event.key() != Qt::Key_Backtab;
    return typesCharacter;
}

// The mapping between a row and its two fields: the code sits in the tag and the assessment date
// in the tool tip. SetRow is its mirror image and has to change with it. Name fields are editable,
// so a name changed by the user goes into the next analysis and the next save.
zevo::ExpertRow TForm1::Row(int r) const {
    const QLineEdit* name = EditNames[static_cast<std::size_t>(r)];
    zevo::ExpertRow row;
    row.name = Utf8(name->text());
    row.code = name->property(TagProperty).toInt();
    row.assessmentDate = Utf8(name->toolTip());
    row.answers = Utf8(EditAnswers[static_cast<std::size_t>(r)]->text());
    return row;
}

void TForm1::SetRow(int r, const zevo::ExpertRow& row) {
    QLineEdit* name = EditNames[static_cast<std::size_t>(r)];
    QLineEdit* answer = EditAnswers[static_cast<std::size_t>(r)];
    name->setText(Text(row.name));
    name->setProperty(TagProperty, row.code);
    name->setToolTip(Text(row.assessmentDate));
    answer->setText(Text(row.answers));
    // A text longer than its field shows from its start, not from its end.
    name->setCursorPosition(0);
    answer->setCursorPosition(0);
}

std::vector<zevo::ExpertRow> TForm1::LoadedRows() const {
    std::vector<zevo::ExpertRow> rows;
    // The clamp keeps the loop inside the field arrays whatever count state_ holds.
    const int m = std::clamp(state_.m, 0, RowCount);
    for (int r = 0; r < m; ++r) {
        rows.push_back(Row(r));
    }
    return rows;
}

QString TForm1::StatusText(int panel) const {
    return sbShotInstrPanels[static_cast<std::size_t>(panel)]->text();
}

QString TForm1::ReportText() const {
    return meResult->toPlainText();
}

// Panel 1 carries the changing messages; panel 0 keeps the text set when the bar was built.
void TForm1::SetStatusText(const QString& text) {
    sbShotInstrPanels[1]->setText(text);
}

// True means go on writing. With nothing to lose the user is not asked; a count of 3 gives "3
// символа" and the plural wording, a count of 1 the singular.
bool TForm1::ConfirmUnencodable(std::size_t count, const QString& where) {
    if (count == 0) {
        return true;
    }
    // The file is Windows-1251 text: such characters cannot be kept, and the user should know first.
    return services_.messages.Confirm(
        this, where + " " + QString::number(count) + " " + CharactersWord(count) +
                  " без места в кодировке Windows-1251: в файле " +
                  (count == 1 ? "он будет записан" : "они будут записаны") + " знаком \"?\". Записать?");
}

void TForm1::ShowError(const std::string& message) {
    services_.messages.ShowError(this, Text(message));
}

QString TForm1::FolderBelowProgram(std::string_view name) const {
    return zevo::TextOf(programFolder_ / name);
}

// Clears the dates but leaves names, codes and answers in the hidden fields. During a folder load
// RowBefore reads these leftovers back through Row, so the loop starts each row from what the
// field held before.
void TForm1::HideAllRows() {
    for (int r = 0; r < RowCount; ++r) {
        EditNames[static_cast<std::size_t>(r)]->hide();
        EditAnswers[static_cast<std::size_t>(r)]->hide();
        EditNames[static_cast<std::size_t>(r)]->setToolTip(QString());
    }
}

bool TForm1::Reachable(const QWidget* control) const {
    // isVisibleTo asks whether the control would show if client_ did, so the answer also holds
    // before the window is first displayed. The ancestor test has to precede mapTo, which requires
    // client_ to be a parent of the control.
    if (control == nullptr || !control->isVisibleTo(client_) || !control->isEnabled() ||
        !client_->isAncestorOf(control)) {
        return false;
    }
    // The control seen at its own centre is the control itself (or a part of it, as a spin field's
    // text) unless something stacked in front covers it.
    const QPoint centre = control->mapTo(client_, control->rect().center());
    const QWidget* seen = client_->childAt(centre);
    return seen == control || control->isAncestorOf(seen);
}

void TForm1::SettleFocus() {
    // The controls that can be hidden or covered, each with the focus policy it has while it is seen.
    std::vector<std::pair<QWidget*, Qt::FocusPolicy>> controls = {
        {meResult, Qt::StrongFocus},    {seValueExtrim, Qt::WheelFocus}, {bbValueExtrim, Qt::StrongFocus},
        {edCodeGroup, Qt::StrongFocus}, {ceExNum, Qt::StrongFocus},      {ceObNum, Qt::StrongFocus}};
    for (std::size_t r = 0; r < RowCount; ++r) {
        controls.emplace_back(EditNames[r], Qt::StrongFocus);
        controls.emplace_back(EditAnswers[r], Qt::StrongFocus);
    }
    for (const auto& [control, policy] : controls) {
        // Covered controls lose their focus policy, so neither Tab nor a click reaches them. Only
        // the centre counts: a narrow name field has it near x = 76 and stays reachable beside the
        // raised report area, while a wide one has it near 176, behind the area that starts at
        // 152. The policy comes back as soon as the control is seen again.
        control->setFocusPolicy(Reachable(control) ? policy : Qt::NoFocus);
    }
    if (Reachable(meResult)) {
        meResult->setFocus(Qt::OtherFocusReason);
        return;
    }
    // While the report area is not seen, a control that is seen keeps the focus; otherwise the first one
    // seen takes it, or the window itself when none is.
    const auto takesFocus = [](const auto& entry) { return entry.first->focusPolicy() != Qt::NoFocus; };
    const QWidget* focused = focusWidget();
    if (focused != nullptr && std::any_of(controls.begin(), controls.end(), [&](const auto& entry) {
            // The focus may sit in an inner part of a control, such as the text field of the spin
            // box, which counts as the control itself.
            return takesFocus(entry) && (entry.first == focused || entry.first->isAncestorOf(focused));
        })) {
        return;
    }
    // The order of the list is the order of preference.
    if (const auto seen = std::find_if(controls.begin(), controls.end(), takesFocus);
        seen != controls.end()) {
        seen->first->setFocus(Qt::OtherFocusReason);
    } else {
        setFocus(Qt::OtherFocusReason);
    }
}

// Keeps the state, the factor command and the hint in the empty report area in step, so
// groupState_ should change only through here.
void TForm1::SetGroupState(GroupState state) {
    groupState_ = state;
    mmOutlierFactor->setEnabled(state == GroupState::Loaded);
    meResult->setPlaceholderText(state == GroupState::Loaded ? RunHintText : QString());
    // Both loaders enter this state as their first step, so entering it means that a load has
    // begun, not that one has already failed.
    if (state == GroupState::LoadFailed) {
        emit groupLoadStarted();
    }
}

void TForm1::ShowCounts(int32_t m, int32_t n) {
    // Both boxes show the counts of the group now held, whichever command loaded it.
    ceExNum->setText(QString::number(m));
    ceObNum->setText(QString::number(n));
    laExNum->setText(QString::number(m));
    laObNum->setText(QString::number(n));
}

void TForm1::SetFontCommandsEnabled(bool enabled) {
    mmFSizeMn->setEnabled(enabled);
    mmFSizePl->setEnabled(enabled);
}

void TForm1::SetReportHeight(int height, int tag) {
    meResult->resize(meResult->width(), height);
    meResult->setProperty(TagProperty, tag);
}

void TForm1::SetReportFontSize(int points) {
    QFont font = meResult->font();
    font.setPointSize(points);
    meResult->setFont(font);
    QTextCursor cursor = meResult->textCursor();
    // Drops the selection but keeps the cursor where it was.
    cursor.clearSelection();
    meResult->setTextCursor(cursor);
}

// Runs the analysis on the group held and shows the report. It reads the rows, the group code and
// the factor from the controls, not from the loaded file, so edits made on screen count. Without a
// loaded group it returns before touching the report.
void TForm1::RunAnalysis() {
    if (groupState_ == GroupState::None) {
        return; // nothing to show before the first group
    }
    if (groupState_ == GroupState::LoadFailed) {
        SetStatusText(IncompleteGroupText);
        return;
    }
    // The factor as typed counts, even while the field still has the focus.
    const std::optional<QString> unreadable = seValueExtrim->TakeUnreadableText();
    seValueExtrim->interpretText();
    const std::vector<zevo::ExpertRow> rows = LoadedRows();
    const std::string groupCode = Utf8(edCodeGroup->text());
    zevo::AnalysisInput input{rows, groupCode, seValueExtrim->value()};
    input.statistics = mmStatistics->isChecked();
    input.baselineCache = &baselineCache_;
    input.questionOrders = questionOrders_;
    // A group the run refuses keeps its report area as it was; the status bar says why, as the command
    // line does on its error output.
    zevo::Result<zevo::AnalysisResults> results = zevo::ComputeAnalysis(state_, input, services_.locale);
    if (!results) {
        SetStatusText(RunRefusedText + Text(results.error().message));
        return;
    }
    results_ = std::move(results).value();
    zevo::WriteReport(*results_, services_.locale, report_);
    // Painting is held back while the text is replaced, so the area is redrawn once with the
    // finished report.
    meResult->setUpdatesEnabled(false);
    meResult->setPlainText(Text(zevo::JoinReportLines(report_.Lines())));
    meResult->setUpdatesEnabled(true);
    // Brings the report in front of the answer fields, which lie in the same place. The name
    // fields are shown again below, one for each row analysed.
    meResult->raise();
    SetReportHeight(TallReportHeight, 1);
    for (std::size_t r = 0; r < rows.size(); ++r) {
        EditNames[r]->show();
    }
    SetStatusText(unreadable ? FactorNotANumberText(*unreadable) : NameLengthText);
    // Sent last, when the report, the layout and the status text are all in place; the early
    // returns above do not send it.
    emit analysisFinished();
}

// The common course of both ways to open a group folder; they differ only in how the folder is
// found. On a failed load the font commands stay disabled and no analysis runs.
void TForm1::RunOpenCommand(const std::function<std::optional<std::filesystem::path>()>& chooseFolder) {
    SetFontCommandsEnabled(false);
    BusyCursor busy;
    if (const std::optional<std::filesystem::path> folder = chooseFolder()) {
        if (const zevo::Status loaded = LoadGroupFolder(*folder); !loaded) {
            // Restored by hand so that the error box does not appear under the wait cursor.
            busy.Restore();
            ShowError(loaded.error().message);
            return;
        }
    }
    // Reached after a cancelled choice too: the group already held is then analysed again, and
    // with no group yet the call does nothing.
    RunAnalysis();
    SetFontCommandsEnabled(true);
}

zevo::Status TForm1::LoadGroupFolder(const std::filesystem::path& folder) {
    // Set before anything is read, so an early return leaves the group marked as failed and
    // RunAnalysis refuses to work on rows that may be half replaced.
    SetGroupState(GroupState::LoadFailed);
    questionOrders_.clear();
    HideAllRows();
    // Rows are filled file by file as the loop reads them; a failure keeps the rows filled so far, the
    // failing one in part, as the user last saw them.
    RowFilling rows;
    rows.before = [this](std::size_t k) { return Row(static_cast<int>(k)); };
    rows.nameRead = [this](std::size_t k, const zevo::ExpertRow& row) {
        SetRow(static_cast<int>(k), row);
        EditNames[k]->show();
    };
    rows.read = [this](std::size_t k, const zevo::ExpertRow& row) { SetRow(static_cast<int>(k), row); };
    zevo::Result<zevo::OpenedGroup> opened =
        zevo::OpenGroupFolder(folder, services_.key, services_.locale, lineBuffer_, rows);
    // Up to here only the rows, the question orders and the group state have changed; state_, the
    // counts and the group code still belong to the group before.
    if (!opened) {
        return opened.error();
    }
    const zevo::GroupObjects& objects = opened->objects;
    const auto m = static_cast<int32_t>(opened->rows.size());
    questionOrders_ = opened->questionOrders;
    ShowCounts(m, objects.n);
    // From here on LoadedRows returns the new group, because it takes the number of rows from
    // state_.
    zevo::ApplyGroup(state_, m, objects);
    gbNum1->show();
    gbNum1->raise();
    edCodeGroup->setText(Text(opened->groupCode));
    meResult->show();
    // Emptying the area removes the previous group's report and lets the F9 hint appear.
    meResult->clear();
    mmSave->setEnabled(true);
    // gbNum is shown by a group data load alone. While it is still hidden, gbNum1 remains the box
    // in view; after such a load gbNum covers it.
    gbNum->raise();
    SetStatusText(InstructionText);
    // Only now may the analysis run, and the factor command becomes available again.
    SetGroupState(GroupState::Loaded);
    return {};
}

void TForm1::mmOpenClick() {
    RunOpenCommand([this]() -> std::optional<std::filesystem::path> {
        const zevo::FileDialogRequest request{.title = "Ввод данных группы экспертов",
                                              .filter = CryFilter,
                                              .startFolder = FolderBelowProgram(zevo::GroupsFolderName),
                                              .fileName = QString(),
                                              .confirmOverwrite = false};
        const std::optional<QString> chosen = services_.dialogs.ChooseFileToOpen(this, request);
        if (!chosen) {
            return std::nullopt;
        }
        // Any file chosen inside the group folder stands for the whole group.
        return zevo::FolderOfChosenFile(zevo::PathOf(*chosen));
    });
}

void TForm1::OpenGroupAt(const QString& folderOrFile) {
    RunOpenCommand([&folderOrFile]() -> std::optional<std::filesystem::path> {
        const QFileInfo info(folderOrFile);
        // A relative path is resolved against the current directory first.
        const std::filesystem::path path = zevo::PathOf(info.absoluteFilePath());
        return info.isDir() ? path : zevo::FolderOfChosenFile(path);
    });
    // This call does not come through a menu action, so nothing else settles the focus after it.
    SettleFocus();
}

void TForm1::mmSaveResultClick() {
    // The name follows the answer files' rule, so a code with "/" or ".." proposes a file in Results.
    const std::string fileName = zevo::FileNameOfText(state_.groupCode) + " Pair.rtf";
    const zevo::FileDialogRequest request{
        .title = "Запись экспертных оценок в rtf.файл",
        .filter = ReportFilter,
        .startFolder = FolderBelowProgram(zevo::ResultsFolderName),
        .fileName = zevo::TextOf(programFolder_ / zevo::ResultsFolderName / zevo::PathOf(Text(fileName))),
        .confirmOverwrite = true};
    const std::optional<QString> chosen = services_.dialogs.ChooseFileToSave(this, request);
    if (!chosen) {
        return;
    }
    // What is saved is the text in the area, with any edits the user made, and not the stored
    // results.
    const QString report = meResult->toPlainText();
    if (!ConfirmUnencodable(CharactersWindows1251Lacks(Utf8(report)), "В отчете")) {
        return;
    }
    const std::vector<std::string> lines = zevo::SplitReportText(Utf8(report));
    if (const zevo::Status written =
            zevo::WriteFileAtomically(zevo::PathOf(*chosen), zevo::EncodeReportFile(lines));
        !written) {
        ShowError(written.error().message);
    }
}

void TForm1::mmFSizeMnClick() {
    // The size moves by one point and stops at the limit: at MinReportFontSize the command does
    // nothing, and the enlarging command does the same at MaxReportFontSize.
    if (const int size = meResult->font().pointSize(); size > MinReportFontSize) {
        SetReportFontSize(size - 1);
    }
}

void TForm1::mmFSizePlClick() {
    if (const int size = meResult->font().pointSize(); size < MaxReportFontSize) {
        SetReportFontSize(size + 1);
    }
}

void TForm1::bbValueExtrimClick() {
    RunAnalysis();
}

void TForm1::mmAnalysisClick() {
    RunAnalysis();
    SetFontCommandsEnabled(true);
}

// Switches between the two heights by the tag. RunAnalysis leaves the tag at 1, so the first F8
// after a run shortens the area. Going tall also sends gbNum behind the other boxes, which can
// bring the outlier factor box into view after a group data load; going short puts gbNum in front
// again.
void TForm1::mmZoomClick() {
    if (meResult->property(TagProperty).toInt() == 0) {
        SetReportHeight(TallReportHeight, 1);
        gbNum->lower();
    } else {
        SetReportHeight(ShortReportHeight, 0);
        gbNum->raise();
    }
}

void TForm1::mmStatisticsClick() {
    // The switch shows at once on the group held, as a new run would.
    if (GroupLoaded()) {
        RunAnalysis();
    }
}

void TForm1::mmOutlierFactorClick() {
    // Turns half-typed text into a value first, so the dialog opens with the factor the window
    // would use.
    seValueExtrim->interpretText();
    zevo::TOutlierFactorDialog dialog(seValueExtrim->value(), this);
    if (dialog.exec() != QDialog::Accepted) {
        return;
    }
    // The window's own field takes the factor too, so that "Ввод" and F9 go on with it.
    const std::optional<QString> unreadable = dialog.seFactor->TakeUnreadableText();
    // Has to precede RunAnalysis, which takes the factor from this field.
    seValueExtrim->setValue(dialog.Factor());
    RunAnalysis();
    // RunAnalysis leaves NameLengthText only after a successful run. If the run was refused, the
    // status bar holds the reason, which must not be overwritten by the note about the factor.
    if (unreadable && StatusText(1) == NameLengthText) {
        SetStatusText(FactorNotANumberText(*unreadable));
    }
    SetFontCommandsEnabled(true);
}

void TForm1::mmAboutClick() {
    if (aboutBox_ != nullptr) {
        aboutBox_->ShowWithoutWaiting();
    }
}

void TForm1::EditNameClick(QLineEdit* field) {
    // Name, code and date all come from the field itself, where SetRow put them.
    SetStatusText(field->text() + " Код: " + QString::number(field->property(TagProperty).toInt()) +
                  " Дата: " + field->toolTip());
}

void TForm1::mmSaveDataClick() {
    if (!GroupLoaded()) {
        ShowError(Utf8(NoGroupToSaveText));
        return;
    }
    const zevo::FileDialogRequest request{.title = "Запись групповых данных в *.cry файл",
                                          .filter = GroupDataFilter,
                                          .startFolder = FolderBelowProgram(zevo::DataFolderName),
                                          .fileName =
                                              Text(zevo::FileNameOfText(Utf8(edCodeGroup->text())) + ".cry"),
                                          .confirmOverwrite = true};
    const std::optional<QString> chosen = services_.dialogs.ChooseFileToSave(this, request);
    if (!chosen) {
        return;
    }
    const std::vector<zevo::ExpertRow> rows = LoadedRows();
    // Bounds the span to at most MaxObjects names, and a negative count becomes an empty span.
    const auto n = static_cast<std::size_t>(std::clamp(state_.n, 0, zevo::MaxObjects));
    const std::span<const std::string> objectNames(state_.ObjectNames.data(), n);
    // Losses are added up over names, dates, answers and object names, so the user gets one
    // question for the whole file. It comes before the write, so a refusal leaves the chosen file
    // untouched.
    std::size_t lacking = 0;
    for (const zevo::ExpertRow& row : rows) {
        lacking += CharactersWindows1251Lacks(row.name) + CharactersWindows1251Lacks(row.assessmentDate) +
                   CharactersWindows1251Lacks(row.answers);
    }
    for (const std::string& name : objectNames) {
        lacking += CharactersWindows1251Lacks(name);
    }
    if (!ConfirmUnencodable(lacking, "В данных группы")) {
        return;
    }
    if (const zevo::Status saved =
            zevo::SaveGroupDataFile(lineBuffer_, zevo::PathOf(*chosen), services_.key, rows, objectNames);
        !saved) {
        ShowError(saved.error().message);
    }
}

void TForm1::mmGroupDataClick() {
    BusyCursor busy;
    const zevo::FileDialogRequest request{.title = "Ввод данных экспертов из файла данных по группе",
                                          .filter = CryFilter,
                                          .startFolder = FolderBelowProgram(zevo::DataFolderName),
                                          .fileName = QString(),
                                          .confirmOverwrite = false};
    const std::optional<QString> chosen = services_.dialogs.ChooseFileToOpen(this, request);
    if (!chosen) {
        // A cancelled choice keeps the group held and its report as they are.
        return;
    }
    // Unlike the folder commands, this one does not start the analysis after loading: the report
    // area stays empty until the user asks for a run.
    if (const zevo::Status loaded = LoadGroupDataFile(zevo::PathOf(*chosen)); !loaded) {
        busy.Restore();
        ShowError(loaded.error().message);
    }
}

zevo::Status TForm1::LoadGroupDataFile(const std::filesystem::path& file) {
    SetGroupState(GroupState::LoadFailed);
    HideAllRows();
    zevo::GroupDataContents contents;
    // Question orders come with a folder load. Left in place, those of the previous group would go
    // into the analysis of this one.
    questionOrders_.clear();
    // A refused file changes nothing but the hidden rows: the counts of the group held stay with it.
    if (zevo::Status read = zevo::ReadGroupDataFile(lineBuffer_, file, services_.key, contents); !read) {
        return read;
    }
    // A count the file did not yield is taken as 0, and without an expert count no row is filled.
    const int32_t m = contents.m.value_or(0);
    const int32_t n = contents.n.value_or(0);
    ShowCounts(m, n);
    // Has to follow ShowCounts, which writes the numbers into the same labels. These two show the
    // count lines from the file, while ceExNum and ceObNum keep the parsed numbers.
    laExNum->setText(Text(contents.mLine));
    laObNum->setText(Text(contents.nLine));
    // Stops at the smaller of the declared count and the rows read: with 5 declared and 3 present,
    // three rows are filled.
    for (int r = 0; r < m && static_cast<std::size_t>(r) < contents.rows.size(); ++r) {
        const zevo::ExpertRow& read = contents.rows[static_cast<std::size_t>(r)];
        // The file holds no codes: every expert gets 1, as the command line reports it, instead of the
        // code of whoever held the row before.
        SetRow(r, zevo::ExpertRow{.name = read.name,
                                  .code = 1,
                                  .assessmentDate = read.assessmentDate,
                                  .answers = read.answers});
        QLineEdit* name = EditNames[static_cast<std::size_t>(r)];
        name->show();
        // Uses the room up to the answer fields, which are shown next to the names here.
        name->resize(GroupDataNameFieldWidth, name->height());
        EditAnswers[static_cast<std::size_t>(r)]->show();
    }
    zevo::ApplyGroup(state_, m, zevo::ObjectsOfGroupData(contents));
    // The font commands come back with the next analysis started by F9.
    SetFontCommandsEnabled(false);
    gbNum->show();
    gbValueExtrim->show();
    edCodeGroup->setText(Text(zevo::GroupCodeOfDataFile(file)));
    meResult->show();
    meResult->clear();
    mmSave->setEnabled(true);
    // Both boxes were just shown on the same spot; gbNum goes in front and the factor box waits
    // behind it until mmZoomClick lowers gbNum.
    gbNum->raise();
    SetStatusText(InstructionText);
    SetGroupState(GroupState::Loaded);
    return {};
}
