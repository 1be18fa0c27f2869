// SPDX-License-Identifier: MIT
// Dialog templates: a window's size, caption, font and controls in dialog units, and
// the creation of the controls from them, as the resource script does for the pages.
#pragma once

#include "AfxRes.h"

#include <QFont>
#include <QHash>
#include <QRect>
#include <QSize>
#include <QString>

#include <vector>

class QWidget;

enum class ControlKind {
    Edit,       // one line, auto horizontal scroll, border, tab stop
    MultiEdit,  // several lines, vertical scroll bar, Enter starts a new line
    PushButton, // tab stop
    GroupBox,   // a frame, no input
    Label,      // static text
    AutoRadio,  // automatic radio button
};

struct ControlTemplate {
    int id; // IDC_STATIC for labels and frames
    ControlKind kind;
    const char* text;   // UTF-8
    int x, y, cx, cy;   // dialog units
    bool group = false; // starts a new group
};

struct DialogTemplate {
    int id;
    int cx, cy; // dialog units
    const char* caption;
    const char* fontFace;
    int pointSize;
    std::vector<ControlTemplate> controls;
};

// Horizontal and vertical dialog base units of a font, in pixels: a dialog unit is a
// quarter of the first horizontally and an eighth of the second vertically.
struct DialogBaseUnits {
    int x = 0;
    int y = 0;
};

// The template's font; "宋体" stands for whatever CJK font is installed.
QFont DialogFont(const DialogTemplate& tmpl);
DialogBaseUnits BaseUnitsOf(const QFont& font);
QRect MapDialogRect(const QRect& du, DialogBaseUnits units);
QSize DialogSizePx(const DialogTemplate& tmpl);

// The controls of a created window, by number and in template order.
struct DialogControls {
    struct Entry {
        const ControlTemplate* tmpl;
        QWidget* widget;
    };
    QHash<int, QWidget*> byId;
    std::vector<Entry> inOrder; // labels and frames included
};

// Creates the template's controls as children of window, sets the window's font and
// size and the tab order (the template order).
DialogControls CreateDialogControls(QWidget* window, const DialogTemplate& tmpl);
