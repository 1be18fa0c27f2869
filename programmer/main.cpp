// SPDX-License-Identifier: MIT
// parvex-programmer: reads, edits, compares and writes whole EEPROMs on the adapter.
#include "ApiAdapter.h"
#include "DeviceConnection.h"
#include "MainWindow.h"
#include "ProgrammerStartup.h"

#include <QApplication>
#include <QCommandLineParser>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    ProgrammerStartup::identify(app);
    ProgrammerStartup::installTranslations(app);

    QCommandLineParser parser;
    parser.setApplicationDescription(QCoreApplication::translate(
        "main", "Reads, edits, compares and writes the 24-series EEPROMs on the adapter."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(
        QStringLiteral("file"),
        QCoreApplication::translate("main", "An image to open: binary, Intel HEX or S-record."),
        QStringLiteral("[file]"));
    parser.process(app);
    if (parser.positionalArguments().size() > 1) {
        std::fprintf(stderr, "%s\n",
                     qUtf8Printable(QCoreApplication::translate(
                         "main", "parvex-programmer: give at most one file to open.")));
        return 2;
    }

    ApiAdapter library(loadCorvaneLibraryByName);
    DeviceConnection connection(library, &library);
    MainWindow window(connection);
    window.show();
    window.startConnection();
    if (!parser.positionalArguments().isEmpty())
        window.openFile(parser.positionalArguments().constFirst());
    return app.exec();
}
