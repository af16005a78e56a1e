#pragma once

#include <filesystem>

class QCoreApplication;
class QLocale;
class QTranslator;

namespace zevo {

// The window speaks Russian under every locale, so the messages it shows from the layers below (the
// reasons of a refused open or run, the system's own reasons) are Russian too, whatever the environment
// asks for; only Qt's dialogs follow the locale. Called first thing, as the command line calls
// InitMessages.
void InitWindowMessages(const std::filesystem::path& programFolder);

// Installs Qt's own translations for `locale` (qtbase_<language>.qm from Qt's translations folder, on
// Debian from qt6-translations-l10n), so that the texts of Qt's dialogs ("Look in:", "Cancel", "…already
// exists. Do you want to replace it?") come in the user's language. Returns the installed translator,
// owned by `application`, or nothing when Qt has no translation for that language (English needs none).
QTranslator* InstallQtTranslations(QCoreApplication& application, const QLocale& locale);

} // namespace zevo
