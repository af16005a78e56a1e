/*
 * Drives the About window through the main window's menu actions and system command, checking its
 * content, placement and ways of closing. One window object is shown and hidden repeatedly, so the
 * tests also check that state survives between showings.
 */
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include "WindowFixture.h"

namespace zevo::fakes {
namespace {

using AboutBox = WindowTest;

TEST_F(AboutBox, IsHiddenAtStartAndShowsItsContent) {
    EXPECT_FALSE(about_->isVisible());
    EXPECT_EQ(about_->windowTitle(), "About");
    EXPECT_EQ(about_->size(), QSize(298, 225));
    // Equal limits fix the size, so the user cannot resize the window.
    EXPECT_EQ(about_->minimumSize(), about_->maximumSize());
    EXPECT_EQ(about_->WebLabel->text(), "ZEVO-Pair Analysis");
    EXPECT_TRUE(about_->WebLabel->font().bold());
    EXPECT_NE(about_->WebLabel->graphicsEffect(), nullptr);
    EXPECT_EQ(about_->Label3->text(), "Анализ результатов\nпарных сравнений экспертов");
    EXPECT_EQ(about_->Label1->text(), " Version 2.01");
    EXPECT_TRUE(about_->OKButton->isDefault());
    EXPECT_FALSE(about_->AppIcon->pixmap().isNull());
}

TEST_F(AboutBox, ShowsWithoutWaitingAndTwiceChangesNothing) {
    form().SystemCommand(TForm1::AboutCommand);
    ASSERT_TRUE(about_->isVisible());
    EXPECT_FALSE(about_->isModal());
    const QRect place = about_->geometry();
    // Moved off its opening place, so that a second command which centred it again would be
    // noticed.
    about_->move(place.topLeft() + QPoint(7, 5));
    const QRect moved = about_->geometry();

    Action("mmAbout")->trigger();
    EXPECT_TRUE(about_->isVisible());
    EXPECT_EQ(about_->geometry(), moved);
    // The main window stays usable meanwhile.
    Action("mmZoom")->trigger();
    EXPECT_EQ(ReportArea()->property("tag").toInt(), 1);
}

TEST_F(AboutBox, ShowsCentredOnTheScreenFromTheFirstShowOn) {
    for (int showing = 0; showing < 2; ++showing) {
        Action("mmAbout")->trigger();
        ASSERT_TRUE(about_->isVisible());
        // Lets pending window events run before the frame geometry is read.
        QApplication::processEvents();
        const QPoint centre = about_->screen()->availableGeometry().center();
        const QPoint shown = about_->frameGeometry().center();
        // Centres are whole pixels, so an odd and an even size can differ by one.
        EXPECT_LE((shown - centre).manhattanLength(), 1) << showing;
        about_->hide();
    }
}

TEST_F(AboutBox, OtherSystemCommandsDoNotShowIt) {
    form().SystemCommand(TForm1::AboutCommand + 1);
    EXPECT_FALSE(about_->isVisible());
}

TEST_F(AboutBox, OkEnterAndCloseHideIt) {
    Action("mmAbout")->trigger();
    QTest::mouseClick(about_->OKButton, Qt::LeftButton);
    EXPECT_FALSE(about_->isVisible());

    Action("mmAbout")->trigger();
    QTest::keyClick(about_, Qt::Key_Return);
    EXPECT_FALSE(about_->isVisible());

    Action("mmAbout")->trigger();
    about_->close();
    EXPECT_FALSE(about_->isVisible());

    // Closing must only hide the window; if it were deleted on close, about_ would dangle here.
    Action("mmAbout")->trigger();
    EXPECT_TRUE(about_->isVisible());
    EXPECT_EQ(about_->Label1->text(), " Version 2.01");
}

TEST_F(AboutBox, MenuEntriesReachIt) {
#ifndef _WIN32
    // The following lines dereference the action, so a missing one must stop the test.
    ASSERT_NE(Action("mmSystemAbout"), nullptr);
    EXPECT_EQ(Action("mmSystemAbout")->text(), "О программе");
    EXPECT_EQ(form().menuBar()->actions().back(), Action("mmSystemAbout"));
    Action("mmSystemAbout")->trigger();
    EXPECT_TRUE(about_->isVisible());
    // Hidden again so that the check after the other entry proves that entry works.
    about_->hide();
#endif
    Action("mmAbout")->trigger();
    EXPECT_TRUE(about_->isVisible());
}

} // namespace
} // namespace zevo::fakes
