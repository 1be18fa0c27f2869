// SPDX-License-Identifier: MIT
// Runs the programs' start-up integration and ends: tst_program_startup starts it under
// font configurations of its own choosing and reads what it prints.
#include "ProgramStartup.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    startUpProgram(app, ProgramLauncher::Tabs);
    return 0;
}
