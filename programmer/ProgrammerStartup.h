// SPDX-License-Identifier: MIT
// Parvex Programmer's start-up: its name and version, its launcher and icon, and its own
// texts and the toolkit's in the user's language.
#pragma once

#include <QLocale>
#include <QString>

class QApplication;
class QCoreApplication;

namespace ProgrammerStartup {

// The launcher's id: the desktop file's name without ".desktop", and the icon's name.
QString launcherId();

// Names the program (for settings and --version), with no display needed.
void name();
// Names the program, sets its launcher and icon.
void identify(QApplication& app);

// Installs the program's translation for `locale` and the toolkit's, where there is one
// (English needs only its plural forms). Returns whether the program's own texts are
// translated.
bool installTranslations(QCoreApplication& app, const QLocale& locale = QLocale());

} // namespace ProgrammerStartup
