// SPDX-License-Identifier: MIT
// Runs the programs' start-up integration, shows a window and ends once what waits for
// its first frame has run: tst_program_startup starts it under font configurations of
// its own choosing and reads what it prints.
#include "ProgramStartup.h"

#include <QApplication>
#include <QWidget>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    startUpProgram(app, ProgramLauncher::Tabs);
    QWidget window;
    window.show();
    afterFirstFrame([] { QCoreApplication::quit(); });
    return app.exec();
}
