/*
 * Loads Qt's base catalogue for a locale and registers it with the application.
 */
#include "app/QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace TolveraUnit {

QTranslator* InstallQtTranslations(const QLocale& locale) {
    auto* catalogue = new QTranslator(QCoreApplication::instance());
    // The lookup falls back to shorter names, so ja_JP can be served by qtbase_ja.qm.
    if (catalogue->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath)) &&
        QCoreApplication::installTranslator(catalogue))
        return catalogue;
    delete catalogue;
    return nullptr;
}

} // namespace TolveraUnit
