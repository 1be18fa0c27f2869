// SPDX-License-Identifier: MIT
// Parvex: the property-sheet demo of the adapter.
#include "DemoApp.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    if (!AnsiTextReady())
        return 1;
    theApp.InitInstance();
    return 0;
}
