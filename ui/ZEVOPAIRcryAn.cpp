// The desktop program: the main window, the hidden About box and the event loop.
#include <memory>

#include <QApplication>
#include <QStringList>

#include "core/LocaleServices.h"
#include "files/CipherKey.h"
#include "ui/About.h"
#include "ui/ChartCommands.h"
#include "ui/Platform.h"
#include "ui/UnitZEVOPairCryAn.h"

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QApplication::setApplicationName("ZEVO-Pair");
    QApplication::setApplicationVersion("2.01");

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
                                     .key = std::move(key).value(),
                                     .programFolder = {}});
    TAboutBox aboutBox(&form);
    form.SetAboutBox(&aboutBox);
    zevo::ChartCommands charts(form, *locale, dialogs, messages);
    form.show();

    // A group named on the command line opens as if it had been chosen in the open dialog.
    const QStringList arguments = QApplication::arguments();
    if (arguments.size() > 1) {
        form.OpenGroupAt(arguments.at(1));
    }
    return QApplication::exec();
}
