// SPDX-License-Identifier: MIT
// Parvex: the property-sheet demo of the adapter.
#include "DemoApp.h"
#include "ProgramStartup.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    startUpProgram(app, ProgramLauncher::Sheet);
    if (!AnsiTextReady())
        return 1;
    theApp.InitInstance();
    return 0;
}
