/*
 * Runs the real main window over a temporary program folder and fake services, and drives it
 * through actions and mouse events as a user would. The fixture writes answer files, queues the
 * path that the fake open dialog will return, triggers the action and then reads the report area.
 * Modal dialogs block the test while they are open, so a timer object answers the factor dialog
 * from inside its event loop. Queued answers and that timer object must therefore be in place
 * before the action that needs them is triggered.
 */
#include "WindowFixture.h"

#include <chrono>

#include <QApplication>
#include <QDialogButtonBox>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include "core/ReportLines.h"
#include "ui/DecimalSpinEdit.h"
#include "ui/OutlierFactorDialog.h"
#include "ui/PathText.h"

namespace zevo::fakes {

// Four objects make 4 * 3 / 2 = 6 pairs, which is why the answers of the test group are six
// characters long.
const std::vector<std::string> TestObjects = {"Первый объект с длинным именем", "Второй", "Третий",
                                              "Четвёртый"};

// 12 November 2012, 10:20:30 UTC.
const std::chrono::system_clock::time_point FixedMoment{std::chrono::seconds(1352715630)};

WindowTest::WindowTest() : locale_(CreateLocaleServices("ru_RU", FixedMoment)) {
    // The folders are in place before the first window is built over them.
    for (const char* folder : {"Groups", "Data", "Results"}) {
        std::filesystem::create_directories(program_ / folder);
    }
    RecreateWindow();
}

WindowTest::~WindowTest() {
    // The window goes first, while the locale and the fakes handed to it are still alive.
    form_.reset();
}

void WindowTest::RecreateWindow() {
    // Without this reset, make_unique would build the new window while the old one still existed.
    form_.reset();
    form_ = std::make_unique<TForm1>(WindowServices{.locale = *locale_,
                                                    .dialogs = dialogs_,
                                                    .messages = messages_,
                                                    .taskbar = taskbar_,
                                                    .key = CipherKey(),
                                                    .programFolder = program_.path()});
    // The fixture keeps only a plain pointer to the box, so one fetched before RecreateWindow must
    // not be used after it.
    about_ = new TAboutBox(form_.get());
    form_->SetAboutBox(about_);
    form_->show();
}

void WindowTest::WriteAnswerFiles(const std::filesystem::path& folder, const std::vector<std::string>& names,
                                  const std::vector<fixtures::AnswerFileLines>& files) {
    std::filesystem::create_directories(folder);
    // Names and contents belong together by index, so `files` needs at least as many entries as
    // `names`.
    for (std::size_t k = 0; k < names.size(); ++k) {
        fixtures::WriteAnswerFile(folder / names[k], files[k]);
    }
}

std::filesystem::path WindowTest::WriteTestGroup(const std::string& code) {
    const std::filesystem::path folder = program_ / "Groups" / code;
    fixtures::AnswerFileLines first = fixtures::AnswerFile("Иванов И.И.", TestObjects, "111111");
    first.code = "17";
    first.date = "05.11.2012";
    fixtures::AnswerFileLines second = fixtures::AnswerFile("Петров П.П.", TestObjects, "101101");
    second.code = "23";
    second.date = "06.11.2012";
    fixtures::AnswerFileLines third = fixtures::AnswerFile("Сидорова А.Б.", TestObjects, "011110");
    third.code = "5";
    third.date = "07.11.2012";
    // The files are deliberately not written in sorted order: b1 gets the second expert and A2 the
    // first, so the order in the window has to come from sorting the names.
    WriteAnswerFiles(folder, {"b1Pair.cry", "A2Pair.cry", "c3Pair.cry"}, {second, first, third});
    return folder;
}

void WindowTest::OpenThroughDialog(const std::filesystem::path& chosenFile) {
    dialogs_.answers.push_back(TextOf(chosenFile));
    Action("mmOpen")->trigger();
}

// Looks only at the direct entries of the bar's menus. An action found nowhere is recorded as a
// failure and also gives null, the same result as an action on the bar itself.
QMenu* WindowTest::MenuOf(const QAction* action) const {
    for (QAction* item : form_->menuBar()->actions()) {
        if (item == action) {
            return nullptr;
        }
        if (QMenu* menu = item->menu(); menu != nullptr && menu->actions().contains(action)) {
            return menu;
        }
    }
    ADD_FAILURE() << action->objectName().toStdString() << " is on no menu";
    return nullptr;
}

void WindowTest::ClickThroughMenu(QAction* action) {
    QMenuBar* bar = form_->menuBar();
    QMenu* menu = MenuOf(action);
    QAction* onBar = menu != nullptr ? menu->menuAction() : action;
    // The first click opens the menu; only then can the item be clicked at its place in it.
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(onBar).center());
    if (menu != nullptr) {
        // A failed assertion leaves this helper only; the calling test goes on.
        ASSERT_TRUE(menu->isVisible()) << menu->objectName().toStdString();
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
    }
}

std::vector<std::string> WindowTest::ReportText() const {
    return SplitReportText(ReportArea()->toPlainText().toStdString());
}

FactorDialogAnswer::FactorDialogAnswer(QString typed, bool accept)
    : typed_(std::move(typed)), accept_(accept), timer_(new QTimer) {
    // The timer keeps repeating, so one helper can answer several dialogs in a row.
    timer_->setInterval(5);
    QObject::connect(timer_, &QTimer::timeout, [this] { Answer(); });
    timer_->start();
}

FactorDialogAnswer::~FactorDialogAnswer() {
    // Deleting the timer ends its calls, which use this object.
    delete timer_;
}

void FactorDialogAnswer::Answer() {
    auto* dialog = qobject_cast<TOutlierFactorDialog*>(QApplication::activeModalWidget());
    // Ticks without a visible factor dialog do nothing; the next tick looks again.
    if (dialog == nullptr || !dialog->isVisible()) {
        return;
    }
    // Read before typing, so this is the factor the dialog came up with.
    offered.push_back(dialog->seFactor->value());
    if (!typed_.isEmpty()) {
        // The old text is cleared first, or the typed characters would be added to it.
        dialog->seFactor->selectAll();
        QTest::keyClick(dialog->seFactor, Qt::Key_Delete);
        QTest::keyClicks(dialog->seFactor, typed_);
    }
    QPushButton* button =
        dialog->bbButtons->button(accept_ ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel);
    QTest::mouseClick(button, Qt::LeftButton);
}

qsizetype StackPosition(const QWidget* widget) {
    // Qt keeps sibling widgets in stacking order within the parent's child list. The widget must
    // have a parent, and positions compare only between siblings.
    return widget->parentWidget()->children().indexOf(widget);
}

} // namespace zevo::fakes
