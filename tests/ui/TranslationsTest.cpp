// Qt's own dialog texts in the user's language.
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QTranslator>

#include <gtest/gtest.h>

#include "ui/Translations.h"

namespace zevo {
namespace {

// Qt's translations installed for one test, removed at its end.
class QtTranslations {
public:
    // Needs a running application object, since the translator is installed on it. A null
    // translator means that nothing was installed for this locale.
    explicit QtTranslations(const char* locale)
        : translator_(InstallQtTranslations(*QCoreApplication::instance(), QLocale(locale))) {}
    // The translator is taken off the application before it is deleted, so later tests see Qt's
    // own texts again.
    ~QtTranslations() {
        if (translator_ != nullptr) {
            QCoreApplication::removeTranslator(translator_);
            delete translator_;
        }
    }
    // A copy would delete the same translator a second time.
    QtTranslations(const QtTranslations&) = delete;
    QtTranslations& operator=(const QtTranslations&) = delete;

    bool installed() const { return translator_ != nullptr; }

private:
    QTranslator* translator_;
};

QString CancelOfFileDialog() {
    QFileDialog dialog;
    // Qt's own dialog is built from widgets, so its button box can be found as a child; a native
    // one offers no such child. Without a box the result is empty and the comparison fails instead
    // of crashing.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    const auto* buttons = dialog.findChild<QDialogButtonBox*>();
    return buttons == nullptr ? QString() : buttons->button(QDialogButtonBox::Cancel)->text();
}

// The text is fixed when the button is made, so the translator must be installed before this call.
QString YesOfMessageBox() {
    QMessageBox box;
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    return box.button(QMessageBox::Yes)->text();
}

TEST(QtTranslations, RussianSettingsGiveQtsDialogsInRussian) {
    const QtTranslations russian("ru_RU");
    ASSERT_TRUE(russian.installed()) << "qtbase_ru.qm of qt6-translations-l10n";
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Look in:").toStdString(), "Перейти к:");
    // The ampersand only marks the shortcut letter and is removed before comparing.
    EXPECT_EQ(CancelOfFileDialog().remove(u'&').toStdString(), "Отмена");
    EXPECT_EQ(YesOfMessageBox().remove(u'&').toStdString(), "Да");
    EXPECT_TRUE(QCoreApplication::translate("QFileDialog", "%1 already exists.\nDo you want to replace it?")
                    .contains("уже существует"));
}

TEST(QtTranslations, EnglishAndUnknownSettingsKeepQtsOwnTexts) {
    // A plain English locale, the C locale and an unknown one take the same path: no translator is
    // installed.
    for (const char* locale : {"en_US", "C", "xx_YY"}) {
        const QtTranslations none(locale);
        EXPECT_FALSE(none.installed()) << locale;
        EXPECT_EQ(CancelOfFileDialog().remove(u'&'), "Cancel") << locale;
    }
}

} // namespace
} // namespace zevo
