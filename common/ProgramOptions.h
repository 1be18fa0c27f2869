// SPDX-License-Identifier: MIT
// What a graphical program answers before it opens a window: --help and --version, and a
// plain line instead of the toolkit's abort when it has no display to open a window on.
#pragma once

#include <optional>

// What --help and --version say about one program.
struct ProgramAbout {
    const char* name;    // the command, as its manual page is named
    const char* summary; // one line on what it is
};

// When the arguments hold --help or --version, prints the answer on stdout and returns the
// exit status: 0, or 1 when stdout did not take it all. Otherwise returns nothing: every
// other argument is left to the toolkit, which ignores what it does not know.
std::optional<int> answerHelpOrVersion(int argc, char** argv, const ProgramAbout& about);

// Call right before the QApplication is built, and endDisplayWatch() right after. In
// between, a toolkit that finds no display it can open a window on makes the program
// print one line on stderr, saying so and how to run it on a virtual display, and exit
// with status 1 (in place of the toolkit's abort); the toolkit's own messages of that
// time are held back and, when all went well, printed at the end of the watch.
void beginDisplayWatch(int argc, char** argv, const char* program);
void endDisplayWatch();
