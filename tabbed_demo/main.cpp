// SPDX-License-Identifier: MIT
// Parvex_Tabs: the tabbed demo of the adapter.
#include "ProgramStartup.h"
#include "frmMain.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    startUpProgram(app, ProgramLauncher::Tabs);
    frmMain form;
    form.Form_Load();
    form.show();
    return app.exec();
}
