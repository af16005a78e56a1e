// The desktop program: the main window, the hidden About box and the event loop.
#include <filesystem>
#include <iostream>
#include <memory>
#include <new>
#include <optional>
#include <system_error>

#include <QApplication>
#include <QLocale>
#include <QStandardPaths>
#include <QStringList>

#include "core/LocaleServices.h"
#include "core/Messages.h"
#include "core/Version.h"
#include "files/CipherKey.h"
#include "files/FileIO.h"
#include "files/UserFolders.h"
#include "ui/About.h"
#include "ui/ChartCommands.h"
#include "ui/CollectCommands.h"
#include "ui/PathText.h"
#include "ui/Platform.h"
#include "ui/Translations.h"
#include "ui/UnitZEVOPairCryAn.h"

namespace {

int RunWindow(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QApplication::setApplicationName("ZEVO-Pair");
    QApplication::setApplicationVersion(
        QString::fromUtf8(zevo::ProgramVersion.data(), static_cast<qsizetype>(zevo::ProgramVersion.size())));
    QApplication::setDesktopFileName("org.zevopair.ZevoPair");
    // Qt's dialogs speak the user's language; the window's own texts are Russian whatever it is.
    zevo::InstallQtTranslations(application, QLocale::system());
    zevo::InitWindowMessages(zevo::PathOf(QCoreApplication::applicationDirPath()));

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

    // Installed, the program's own folder is not the user's to write: Groups, Data and Results are then
    // the user's, below the Documents folder that Qt knows, by the rule the command line follows too.
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const zevo::Result<zevo::UserFolders> folders = zevo::UserFoldersOfThisProgram(
        documents.isEmpty() ? std::nullopt : std::optional<std::filesystem::path>(zevo::PathOf(documents)));
    if (!folders) {
        messages.ShowError(nullptr, QString::fromStdString(folders.error().message));
    }

    TForm1 form(zevo::WindowServices{.locale = *locale,
                                     .dialogs = dialogs,
                                     .messages = messages,
                                     .taskbar = taskbar,
                                     .key = key.value(),
                                     .programFolder = folders ? folders->base : std::filesystem::path()});
    zevo::CollectCommands collect(&form, *locale, dialogs, messages, key.value());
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

} // namespace

int main(int argc, char* argv[]) {
    zevo::PrepareProcessForFileWrites();
    // Under a limit on memory or threads the standard library throws: the program then says so and
    // ends with status 1 instead of aborting.
    try {
        return RunWindow(argc, argv);
    } catch (const std::bad_alloc&) {
        std::cerr << "ZEVOPAIRcryAn: недостаточно памяти.\n";
    } catch (const std::system_error& error) {
        std::cerr << "ZEVOPAIRcryAn: система отказала: " << error.what() << ".\n";
    }
    return 1;
}
