// SPDX-License-Identifier: MIT
// What both programs do at start: before their first window, the toolkit's own texts in
// Chinese and the launcher they belong to; once that window has drawn its first frame,
// their icon and a word when no font can draw their texts.
#pragma once

#include <QString>

#include <functional>

class QApplication;

enum class ProgramLauncher { Tabs, Sheet };

// The launcher's id: the desktop file's name without ".desktop", and the icon's name.
QString launcherId(ProgramLauncher launcher);

// Loads the toolkit's Simplified Chinese translation, whatever the user's locale, so
// that standard buttons read 确定 and 取消 beside the programs' Chinese texts. False when
// the translation is not installed; the boxes then stay in English.
bool loadToolkitChineseTexts(QApplication& app);

// The line printed on stderr when no installed font has every character of text, or
// an empty string when one has.
QString missingFontWarning(const QString& text);

// Runs work once the program's first window has drawn its first frame (work given
// earlier runs first): for what the first frame need not wait for.
void afterFirstFrame(std::function<void()> work);

// All of the above for one program; call it right after the QApplication is built. The
// icon and the font check wait for the first frame: decoding the icon's seven sizes and
// opening the Chinese fonts took a fifth of the start-up.
void startUpProgram(QApplication& app, ProgramLauncher launcher);
