// SPDX-License-Identifier: MIT
// --help, --version and the watch for a missing display, shared by the graphical programs.
#include "ProgramOptions.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

#ifndef PARVEX_VERSION
#error "PARVEX_VERSION must be defined by the build"
#endif

namespace {

// Writes the whole text to stdout; false, with a line on stderr, when it did not go.
bool printAll(const char* program, const QByteArray& text) {
    // errno is cleared first so that a nonzero value afterwards comes from this write or flush.
    errno = 0;
    const bool written =
        std::fwrite(text.constData(), 1, size_t(text.size()), stdout) == size_t(text.size());
    // fwrite may leave text in the buffer, so the text only counts as written once fflush succeeds
    // and the stream has no error flag.
    if (written && std::fflush(stdout) == 0 && !std::ferror(stdout))
        return true;
    // Some failures set no errno; a fixed phrase then stands in for the system's message.
    std::fprintf(stderr, "%s: cannot write to standard output: %s\n", program,
                 errno ? std::strerror(errno) : "write failed");
    return false;
}

// The program's name fills %1 in the usage line, the xvfb-run hint and the manual page line.
QByteArray helpText(const ProgramAbout& about) {
    return QStringLiteral("Usage: %1 [TOOLKIT OPTION]...\n"
                          "%2\n"
                          "\n"
                          "  --help     show this help and exit\n"
                          "  --version  show the version and exit\n"
                          "\n"
                          "Other arguments are not the program's own; the toolkit takes these:\n"
                          "  -platform NAME     display platform: xcb, wayland or offscreen\n"
                          "  -display DISPLAY   the X display to open, for example :0\n"
                          "  -style NAME        widget style, for example Fusion or Windows\n"
                          "  -reverse           lay the window out right to left\n"
                          "  -geometry +X+Y     where the window opens (its size is fixed)\n"
                          "and ignores what it does not know.\n"
                          "\n"
                          "Without a display, run it on a virtual one: xvfb-run -a %1\n"
                          "Its manual page: man %1\n")
        .arg(QString::fromUtf8(about.name), QString::fromUtf8(about.summary))
        .toUtf8();
}

// The watch's state: which program, which display it was told to open, and the
// toolkit's messages held back while the watch lasts.
struct HeldMessage {
    QtMsgType type;
    const char* file; // the toolkit's strings are static: they outlive the watch
    int line;
    const char* function;
    const char* category;
    QString text;
};
// Shared by the message handler and the begin and end calls; `on` stops endDisplayWatch from
// restoring a handler twice or without a begin.
struct Watch {
    QByteArray program;
    QByteArray display;  // -display's value, else $DISPLAY
    QByteArray platform; // -platform's value, else $QT_QPA_PLATFORM; empty: the default, X
    QList<HeldMessage> held;
    QtMessageHandler previous = nullptr;
    bool on = false;
};
Watch& watch() {
    static Watch w;
    return w;
}

// Picks one of three reasons: an X platform (none given, or one starting with xcb) with no display
// named; an X display the toolkit reported it could not connect to; or else the toolkit's own
// warnings, joined with "; ".
QByteArray noDisplayLine() {
    const Watch& w = watch();
    QByteArray reason;
    bool unanswered = false;
    QByteArray toolkitSaid;
    for (const HeldMessage& m : w.held) {
        unanswered = unanswered || m.text.contains(QLatin1String("could not connect to display"));
        // Debug and info messages are left out of the reason; warnings and worse are kept.
        if (m.type != QtDebugMsg && m.type != QtInfoMsg)
            toolkitSaid += (toolkitSaid.isEmpty() ? "" : "; ") + m.text.simplified().toUtf8();
    }
    const bool onX = w.platform.isEmpty() || w.platform.startsWith("xcb");
    if (onX && w.display.isEmpty())
        reason = "no display to open a window on: DISPLAY is not set";
    else if (onX && unanswered)
        reason = "the display " + w.display + " (DISPLAY) does not answer, so no window can open";
    else
        reason = "the toolkit could not open a window (" + toolkitSaid + ")";
    return w.program + ": " + reason +
           "; without a display, run it on a virtual one: " + "xvfb-run -a " + w.program + "\n";
}

// Installed as the toolkit's message handler while the watch lasts: it holds every message back,
// except a fatal one.
void holdOrStop(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    Watch& w = watch();
    if (type == QtFatalMsg) {
        // The toolkit found no platform it could start: it would abort next.
        const QByteArray line = noDisplayLine();
        std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
        std::fflush(stderr);
        // _exit ends the process at once, without exit handlers or static destructors; the line
        // was flushed just before.
        _exit(1);
    }
    w.held.append({type, context.file, context.line, context.function, context.category, text});
}

} // namespace

// Scans every argument, and the first --help or --version wins; nullopt tells the caller to go on
// starting, otherwise the value is the exit status (0 printed, 1 if stdout failed).
std::optional<int> answerHelpOrVersion(int argc, char** argv, const ProgramAbout& about) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0)
            return printAll(about.name, helpText(about)) ? 0 : 1;
        if (std::strcmp(argv[i], "--version") == 0)
            return printAll(about.name, QByteArray(about.name) + " (Parvex) " PARVEX_VERSION "\n")
                       ? 0
                       : 1;
    }
    return std::nullopt;
}

void beginDisplayWatch(int argc, char** argv, const char* program) {
    Watch& w = watch();
    w.program = program;
    w.display = qgetenv("DISPLAY");
    w.platform = qgetenv("QT_QPA_PLATFORM");
    // Stops one short of the end because each option needs a following value; a later -display or
    // -platform replaces an earlier one, and "--display" counts the same as "-display".
    for (int i = 1; i + 1 < argc; ++i) {
        const QByteArray option = QByteArray(argv[i]).replace("--", "-");
        if (option == "-display")
            w.display = argv[i + 1];
        else if (option == "-platform")
            w.platform = argv[i + 1];
    }
    w.held.clear();
    w.on = true;
    // Keeps the handler that was installed before, so endDisplayWatch can put it back and pass the
    // held messages on.
    w.previous = qInstallMessageHandler(holdOrStop);
}

void endDisplayWatch() {
    Watch& w = watch();
    if (!w.on)
        return;
    w.on = false;
    // The previous handler goes back first, so the messages replayed below are not held again by
    // holdOrStop.
    qInstallMessageHandler(w.previous);
    const QList<HeldMessage> held = std::move(w.held);
    // clear makes sure the list is empty after the move.
    w.held.clear();
    for (const HeldMessage& m : held) {
        const QMessageLogContext context(m.file, m.line, m.function, m.category);
        // With no earlier handler, each message is written to stderr in the toolkit's standard log
        // format.
        if (w.previous)
            w.previous(m.type, context, m.text);
        else
            std::fprintf(stderr, "%s\n",
                         qUtf8Printable(qFormatLogMessage(m.type, context, m.text)));
    }
}
