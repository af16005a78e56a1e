// The desktop program: the main window, the hidden About box and the event loop.
#include <memory>

#include <QApplication>
#include <QLocale>
#include <QStringList>

#include "core/LocaleServices.h"
#include "files/CipherKey.h"
#include "files/FileIO.h"
#include "ui/About.h"
#include "ui/CollectCommands.h"
#include "ui/Platform.h"
#include "ui/Translations.h"
#include "ui/UnitZEVOPairCryAn.h"

int main(int argc, char* argv[]) {
    zevo::PrepareProcessForFileWrites();
    QApplication application(argc, argv);
    QApplication::setApplicationName("ZEVO-Pair");
    QApplication::setApplicationVersion("2.01");
    // Qt's dialogs speak the user's language; the window's own texts are Russian whatever it is.
    zevo::InstallQtTranslations(application, QLocale::system());

    zevo::QtMessageBoxes messages;
    zevo::Result<zevo::CipherKey> key = zevo::CipherKey::FromEnvironment();
    if (!key) {
        messages.ShowError(nullptr, QString::fromStdString(key.error().message));
        return 1;
    }
    const std::unique_ptr<zevo::LocaleServices> locale =
        zevo::CreateLocaleServices(zevo::LocaleIdFromEnvironment());
    zevo::QtFileDialogs dialogs;
    zevo::SystemTaskbar taskbar;

    TForm1 form(zevo::WindowServices{.locale = *locale,
                                     .dialogs = dialogs,
                                     .messages = messages,
                                     .taskbar = taskbar,
                                     .key = key.value(),
                                     .programFolder = {}});
    zevo::CollectCommands collect(&form, *locale, dialogs, messages, key.value());
    TAboutBox aboutBox(&form);
    form.SetAboutBox(&aboutBox);
    form.show();

    // A group named on the command line opens as if it had been chosen in the open dialog.
    const QStringList arguments = QApplication::arguments();
    if (arguments.size() > 1) {
        form.OpenGroupAt(arguments.at(1));
    }
    return QApplication::exec();
}
