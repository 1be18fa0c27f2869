// SPDX-License-Identifier: MIT
// Every message box of both programs goes through here, so that tests can see the
// text, title, icon and buttons of each box and answer it without a person.
#pragma once

#include <QMessageBox>
#include <QPointer>
#include <QString>

#include <functional>

struct MessageBoxRecord {
    QString text;
    QString title;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons = QMessageBox::Ok;
    // The window the box belongs to and is centred over; none: centred on the screen.
    QPointer<QWidget> parent = nullptr;
    // The button Enter presses; NoButton leaves the choice to the toolkit (the first
    // accepting button, Yes or Ok).
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
};

// Answers a box in place of the person; it may run events to stand for the box's
// own loop. Returns the button "pressed".
using MessageBoxHook = std::function<QMessageBox::StandardButton(const MessageBoxRecord&)>;

// Shows a modal box and returns the button pressed. Events posted meanwhile (plug
// events among them) are handled inside the box's loop, as on the desktop. A question
// whose Yes destroys something names No as `defaultButton`, so that Enter is safe.
QMessageBox::StandardButton
showMessageBox(QWidget* parent, const QString& text, const QString& title, QMessageBox::Icon icon,
               QMessageBox::StandardButtons buttons = QMessageBox::Ok,
               QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);

// Tests only: route the boxes to a hook instead of the screen; an empty hook restores
// the real boxes.
void setMessageBoxHook(MessageBoxHook hook);
