// SPDX-License-Identifier: MIT
// The least a Qt Widgets program with Chinese text can do: one QTabWidget with two tabs,
// shown at once. The start-up figure of both demos is measured against this.
#include <QApplication>
#include <QLabel>
#include <QTabWidget>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QTabWidget tabs;
    tabs.setWindowTitle(QStringLiteral("基准 Qt 程序"));
    tabs.addTab(new QLabel(QStringLiteral("读写兼容I2C的两线同步串口")), QStringLiteral("I2C读写"));
    tabs.addTab(new QLabel(QStringLiteral("数据单元起始地址")), QStringLiteral("EEPROM读写"));
    tabs.resize(500, 480);
    tabs.show();
    return app.exec();
}
