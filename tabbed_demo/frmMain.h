// SPDX-License-Identifier: MIT
// The form frmMain: the tab container with its five tabs, the connection to the
// adapter (start-up, plug events, shut-down) and enablebtn, which follows it.
#pragma once

#include <QList>
#include <QPushButton>
#include <QWidget>

#include <cstdint>

class DigitalIoTab;
class EepromTab;
class EppTab;
class I2cStreamTab;
class MemTab;
class QTabWidget;

// The hidden button to which plug events are posted; it raises KeyUp with the event
// code as key code.
class NotifyButton : public QPushButton {
    Q_OBJECT

public:
    using QPushButton::QPushButton;

signals:
    void KeyUp(int16_t KeyCode, int16_t Shift);

protected:
    bool event(QEvent* event) override;
};

class frmMain : public QWidget {
    Q_OBJECT

public:
    explicit frmMain(QWidget* parent = nullptr);

    QTabWidget* SSTab1;
    EppTab* eppTab;             // tab 0
    MemTab* memTab;             // tab 1
    I2cStreamTab* i2cStreamTab; // tab 2
    EepromTab* eepromTab;       // tab 3
    DigitalIoTab* digitalIoTab; // tab 4
    NotifyButton* DEV_NOTIFY_ROUTINE;

    // The twenty controls enablebtn switches, in its order.
    QList<QWidget*> deviceControls() const;

    static QString openTitle();
    static QString closedTitle();

public slots:
    void Form_Load();
    void enablebtn(int16_t bEnable);
    void SSTab1_Click(int PreviousTab);
    void DEV_NOTIFY_ROUTINE_KeyUp(int16_t KeyCode, int16_t Shift);

protected:
    // Unload: closing the window always ends the program.
    void closeEvent(QCloseEvent* event) override;

private:
    void Form_Unload();
    // Out of the user's reach: neither shown nor chosen by mouse, wheel or keyboard.
    void hideTab(int index);

    bool unloaded_ = false;
};
