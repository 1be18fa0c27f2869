// SPDX-License-Identifier: MIT
// The main form: start-up, plug tracking, enablebtn, the tab rule and shut-down.
#include "frmMain.h"

#include "Adapter.h"
#include "DigitalIoTab.h"
#include "EepromTab.h"
#include "EppTab.h"
#include "FormLayout.h"
#include "I2cStreamTab.h"
#include "MemTab.h"
#include "MessageBoxGate.h"
#include "Module1.h"
#include "TabsOnShowAccess.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QTabBar>
#include <QTabWidget>

using namespace Module1;

namespace {

const QString WebAddress = QStringLiteral("http://www.corvane.example");

// A small adapter drawn in code: a blue board with a USB plug and two LEDs.
QIcon formIcon() {
    QIcon icon;
    for (int size : {16, 32, 48}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(size / 32.0, size / 32.0);
        p.setPen(QPen(QColor(20, 40, 90), 1.5));
        p.setBrush(QColor(40, 90, 190));
        p.drawRoundedRect(QRectF(3, 8, 20, 16), 3, 3);
        p.setBrush(QColor(190, 190, 200));
        p.drawRect(QRectF(23, 12, 7, 8));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(90, 220, 90));
        p.drawEllipse(QRectF(7, 12, 4, 4));
        p.setBrush(QColor(240, 80, 60));
        p.drawEllipse(QRectF(14, 12, 4, 4));
        p.setPen(QPen(Qt::white, 1.5));
        p.drawLine(QPointF(7, 20), QPointF(19, 20));
        p.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

} // namespace

bool NotifyButton::event(QEvent* event) {
    if (event->type() == DeviceNotifyEvent::eventType()) {
        // The key code is the low word of the event code, as a key message carries it.
        const auto code = static_cast<DeviceNotifyEvent*>(event)->code();
        emit KeyUp(static_cast<int16_t>(code & 0xFFFF), 0);
        return true;
    }
    return QPushButton::event(event);
}

frmMain::frmMain(QWidget* parent) : QWidget(parent) {
    setObjectName("frmMain");
    QFont f = font();
    f.setPixelSize(FormLayout::FontPixelSize);
    setFont(f);
    setWindowTitle(QStringLiteral("Parvex DEMO    ") + WebAddress);
    setWindowIcon(formIcon());
    // The controls sit at fixed places, so the window keeps the size they were laid out for.
    setFixedSize(FormLayout::twips(0, 0, 7515, 7230).size());

    SSTab1 = FormLayout::tabContainer(this, "SSTab1", FormLayout::twips(105, 90, 7305, 6960));
    SSTab1->setUsesScrollButtons(false);
    // Assistive tools reach the tabs that Load hides no more than keys and clicks do.
    TabsOnShowAccess::limitTo(SSTab1);
    eppTab = new EppTab;
    memTab = new MemTab;
    i2cStreamTab = new I2cStreamTab;
    eepromTab = new EepromTab;
    digitalIoTab = new DigitalIoTab;
    SSTab1->addTab(eppTab, QStringLiteral("EPP 并口"));
    SSTab1->addTab(memTab, QStringLiteral("MEM 并口"));
    SSTab1->addTab(i2cStreamTab, QStringLiteral("I2C读写"));
    SSTab1->addTab(eepromTab, QStringLiteral("EEPROM读写"));
    SSTab1->addTab(digitalIoTab, QStringLiteral("数字I/O"));
    SSTab1->setCurrentIndex(3);

    DEV_NOTIFY_ROUTINE = new NotifyButton(QStringLiteral("模拟处理设备挺拔中断事件"), this);
    DEV_NOTIFY_ROUTINE->setObjectName("DEV_NOTIFY_ROUTINE");
    DEV_NOTIFY_ROUTINE->setEnabled(false);
    DEV_NOTIFY_ROUTINE->setVisible(false);

    connect(SSTab1, &QTabWidget::currentChanged, this, &frmMain::SSTab1_Click);
    connect(DEV_NOTIFY_ROUTINE, &NotifyButton::KeyUp, this, &frmMain::DEV_NOTIFY_ROUTINE_KeyUp);
}

QString frmMain::openTitle() {
    return QStringLiteral("Parvex ") + WebAddress + QStringLiteral("  设备已插上");
}

QString frmMain::closedTitle() {
    return QStringLiteral("Parvex ") + WebAddress + QStringLiteral("  设备已拔出");
}

QList<QWidget*> frmMain::deviceControls() const {
    QList<QWidget*> controls = eppTab->deviceControls() + memTab->deviceControls();
    controls << i2cStreamTab->StreamICRW << eepromTab->eepromRdDate << eepromTab->eepromWrDate
             << digitalIoTab->evtbtrefresh;
    for (QCheckBox* led : digitalIoTab->Led)
        controls << led;
    return controls;
}

void frmMain::Form_Load() {
    DevIndex = 0;
    hideTab(0);
    hideTab(1);
    hideTab(4);

    // The library is loaded here, at the first call; without it the program can
    // only show that it is closed.
    const QString loadError = libraryLoadError();
    if (!loadError.isEmpty()) {
        showMessageBox(
            this, QStringLiteral("无法加载设备接口库 " CORVANEX_LIBRARY_NAME "：\n") + loadError,
            QStringLiteral("Parvex DEMO"), QMessageBox::Warning);
        DevOpened = False;
        enablebtn(DevOpened);
        return;
    }

    DevOpened = adapter().Corvane_OpenDevice(DevIndex) == CORVANE_INVALID_HANDLE ? False : True;

    setNotifyTarget(DEV_NOTIFY_ROUTINE);
    if (adapter().Corvane_SetDeviceNotify(DevIndex, "", NotifyRoutine) == 0) {
        showMessageBox(this, QStringLiteral("设置设备插拔通知失败"), QStringLiteral("Parvex DEMO"),
                       QMessageBox::Warning);
    }
    enablebtn(DevOpened);
}

void frmMain::hideTab(int index) {
    SSTab1->setTabVisible(index, false);
    // The strip's arrow keys and wheel, and Ctrl+Tab, pass over a hidden tab only when it
    // is disabled too. Only the tab in the strip is disabled: the page's controls keep
    // working for the code that drives them (the LED send on every open).
    SSTab1->tabBar()->setTabEnabled(index, false);
}

void frmMain::enablebtn(int16_t bEnable) {
    for (QWidget* control : deviceControls())
        control->setEnabled(bEnable != 0);
    setWindowTitle(bEnable == True ? openTitle() : closedTitle());
    if (bEnable == True) {
        // The whole LED byte goes out on each of the eight sends.
        for (int16_t i = 0; i < 8; ++i)
            digitalIoTab->Led_Click(i);
        digitalIoTab->evtbtrefresh_Click();
    }
}

void frmMain::SSTab1_Click(int /*PreviousTab*/) {
    if (DevOpened == True && SSTab1->currentIndex() == 4) {
        digitalIoTab->evtbtrefresh_Click();
        digitalIoTab->Led_Click(0);
    }
}

void frmMain::DEV_NOTIFY_ROUTINE_KeyUp(int16_t KeyCode, int16_t /*Shift*/) {
    if (KeyCode == CORVANE_EVENT_ATTACHED) {
        if (adapter().Corvane_OpenDevice(DevIndex) == CORVANE_INVALID_HANDLE) {
            // Closed before the box, so that whatever runs inside its loop sees it so.
            DevOpened = False;
            showMessageBox(this, QStringLiteral("打开设备失败!"), QStringLiteral("Parvex DEMO"),
                           QMessageBox::NoIcon, QMessageBox::Ok | QMessageBox::Cancel);
        } else {
            DevOpened = True;
        }
    } else if (KeyCode == CORVANE_EVENT_REMOVED) {
        adapter().Corvane_CloseDevice(DevIndex);
        DevOpened = False;
    }
    enablebtn(DevOpened);
}

void frmMain::closeEvent(QCloseEvent* event) {
    Form_Unload();
    event->accept();
}

void frmMain::Form_Unload() {
    if (unloaded_)
        return;
    unloaded_ = true;
    adapter().Corvane_SetDeviceNotify(DevIndex, "", nullptr);
    if (DevOpened == True)
        adapter().Corvane_CloseDevice(DevIndex);
}
