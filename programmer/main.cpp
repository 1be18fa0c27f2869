// SPDX-License-Identifier: MIT
// parvex-programmer: reads, edits, compares and writes whole EEPROMs on the adapter.
#include "ApiAdapter.h"
#include "DeviceConnection.h"
#include "MainWindow.h"
#include "ProgramOptions.h"
#include "ProgrammerStartup.h"

#include <QApplication>
#include <QCommandLineParser>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Whether the arguments ask only for words on the terminal, which need no display.
bool asksHelpOrVersion(int argc, char* argv[]) {
    for (int i = 1; i < argc; ++i)
        for (const char* option : {"-h", "-?", "--help", "--help-all", "-v", "--version"})
            if (std::strcmp(argv[i], option) == 0)
                return true;
    return false;
}

// Prints `text` on stdout and exits 0, or 1 with a message when stdout does not take it.
[[noreturn]] void answer(const QString& text) {
    const QByteArray bytes = text.toLocal8Bit();
    if (std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout) != size_t(bytes.size()) ||
        std::fflush(stdout) != 0) {
        std::fprintf(stderr, "parvex-programmer: cannot write to standard output\n");
        std::exit(1);
    }
    std::exit(0);
}

// Parses the arguments; bad usage exits 2, as parvex-cli's does; --help and --version
// answer and exit 0.
void parseArguments(QCommandLineParser& parser, const QCommandLineOption& compare) {
    parser.setApplicationDescription(QCoreApplication::translate(
        "main", "Reads, edits, compares and writes the 24-series EEPROMs on the adapter."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(
        QStringLiteral("file"),
        QCoreApplication::translate("main", "An image to open: binary, Intel HEX or S-record."),
        QStringLiteral("[file]"));
    parser.addOption(compare);
    QString usageError;
    if (!parser.parse(QCoreApplication::arguments()))
        usageError = parser.errorText();
    else if (parser.positionalArguments().size() > 1)
        usageError = QCoreApplication::translate("main", "give at most one file to open");
    else if (parser.isSet(compare) && parser.positionalArguments().isEmpty())
        usageError = QCoreApplication::translate("main", "--compare needs a file to open first");
    if (!usageError.isEmpty()) {
        std::fprintf(stderr, "parvex-programmer: %s\n", qUtf8Printable(usageError));
        std::exit(2);
    }
    if (parser.isSet(QStringLiteral("help")) || parser.isSet(QStringLiteral("help-all")))
        answer(parser.helpText());
    if (parser.isSet(QStringLiteral("version")))
        answer(QStringLiteral("%1 %2\n").arg(QCoreApplication::applicationName(),
                                             QCoreApplication::applicationVersion()));
}

QCommandLineOption compareOption() {
    return QCommandLineOption(
        QStringLiteral("compare"),
        QCoreApplication::translate("main", "Compare the image with this file at once."),
        QStringLiteral("file"));
}

} // namespace

int main(int argc, char* argv[]) {
    if (asksHelpOrVersion(argc, argv)) {
        // Answered in the user's language, without a display to open a window on.
        QCoreApplication app(argc, argv);
        ProgrammerStartup::name();
        ProgrammerStartup::installTranslations(app);
        QCommandLineParser parser;
        parseArguments(parser, compareOption());
    }
    // Without a display to open a window on: one line that says so, not the toolkit's abort.
    beginDisplayWatch(argc, argv, "parvex-programmer");
    QApplication app(argc, argv);
    endDisplayWatch();
    ProgrammerStartup::identify(app);
    ProgrammerStartup::installTranslations(app);

    QCommandLineParser parser;
    const QCommandLineOption compare = compareOption();
    parseArguments(parser, compare);

    ApiAdapter library(loadCorvaneLibraryByName);
    DeviceConnection connection(library, &library);
    MainWindow window(connection);
    window.show();
    window.startConnection();
    if (!parser.positionalArguments().isEmpty() &&
        window.openFile(parser.positionalArguments().constFirst()) && parser.isSet(compare))
        window.compareWithFile(parser.value(compare));
    return app.exec();
}
