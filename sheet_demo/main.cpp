// SPDX-License-Identifier: MIT
// Parvex: the property-sheet demo of the adapter.
#include "DemoApp.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    theApp.InitInstance();
    return 0;
}
