/*
 * Fixes the language of the program's messages to Russian and loads Qt's own dialog texts for a
 * locale.
 */
#include "ui/Translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include "core/Messages.h"

namespace zevo {

void InitWindowMessages(const std::filesystem::path& programFolder) {
    InitMessages(programFolder, MessageLanguage::Russian);
}

QTranslator* InstallQtTranslations(QCoreApplication& application, const QLocale& locale) {
    auto* translator = new QTranslator(&application);
    if (!translator->load(locale, "qtbase", "_", QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ||
        !QCoreApplication::installTranslator(translator)) {
        // The application is the parent and would keep the unused translator until exit, so it is
        // deleted here.
        delete translator;
        return nullptr;
    }
    return translator;
}

} // namespace zevo
