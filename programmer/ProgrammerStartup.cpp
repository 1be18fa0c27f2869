// SPDX-License-Identifier: MIT
// Start-up of Parvex Programmer.
#include "ProgrammerStartup.h"

#include <QApplication>
#include <QIcon>
#include <QLibraryInfo>
#include <QTranslator>

namespace ProgrammerStartup {

QString launcherId() {
    return QStringLiteral("example.corvane.Parvex.Programmer");
}

void name() {
    QCoreApplication::setOrganizationName(QStringLiteral("Parvex"));
    QCoreApplication::setApplicationName(QStringLiteral("parvex-programmer"));
    QCoreApplication::setApplicationVersion(QStringLiteral(PARVEX_VERSION));
}

void identify(QApplication& app) {
    name();
    QGuiApplication::setDesktopFileName(launcherId());
    // common/ builds every launcher's icon into the programs, so that the window has it in
    // the build tree too.
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/launcher-icons/%1-%2.png").arg(launcherId()).arg(size),
                     QSize(size, size));
    app.setWindowIcon(icon);
}

bool installTranslations(QCoreApplication& app, const QLocale& locale) {
    auto* toolkit = new QTranslator(&app);
    if (toolkit->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                      QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(toolkit);
    else
        delete toolkit;
    // The English plural forms under every language, for texts a translation lacks.
    auto* english = new QTranslator(&app);
    if (english->load(QStringLiteral(":/i18n/parvex-programmer_en.qm")))
        QCoreApplication::installTranslator(english);
    else
        delete english;
    if (locale.language() == QLocale::English || locale.language() == QLocale::C)
        return false;
    auto* own = new QTranslator(&app);
    if (own->load(locale, QStringLiteral("parvex-programmer"), QStringLiteral("_"),
                  QStringLiteral(":/i18n"))) {
        QCoreApplication::installTranslator(own);
        return true;
    }
    delete own;
    return false;
}

} // namespace ProgrammerStartup
