// SPDX-License-Identifier: MIT
// Parvex_Tabs: the tabbed demo of the adapter.
#include "ProgramOptions.h"
#include "ProgramStartup.h"
#include "frmMain.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    const ProgramAbout about{"Parvex_Tabs",
                             "Tabbed demonstration program for the CorvaneX USB I2C adapter."};
    // A help or version request ends the program with its own status before any window is made.
    if (const auto status = answerHelpOrVersion(argc, argv, about))
        return *status;
    beginDisplayWatch(argc, argv, about.name);
    QApplication app(argc, argv);
    endDisplayWatch();
    startUpProgram(app, ProgramLauncher::Tabs);
    frmMain form;
    // Load runs before show, so the tabs are hidden and the controls switched before the window
    // first appears.
    form.Form_Load();
    form.show();
    return app.exec();
}
