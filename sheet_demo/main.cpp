// SPDX-License-Identifier: MIT
// Parvex: the property-sheet demo of the adapter.
#include "DemoApp.h"
#include "ProgramOptions.h"
#include "ProgramStartup.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    const ProgramAbout about{
        "Parvex", "Property-sheet demonstration program for the CorvaneX USB I2C adapter."};
    // Help and version requests are answered before any QApplication exists, and the program exits
    // with their status.
    if (const auto status = answerHelpOrVersion(argc, argv, about))
        return *status;
    // The display watch brackets only the construction of QApplication.
    beginDisplayWatch(argc, argv, about.name);
    QApplication app(argc, argv);
    endDisplayWatch();
    startUpProgram(app, ProgramLauncher::Sheet);
    // Without the ANSI conversion the program exits with 1 and no sheet is shown.
    if (!AnsiTextReady())
        return 1;
    theApp.InitInstance();
    // The result is 0 whatever InitInstance does.
    return 0;
}
