// SPDX-License-Identifier: MIT
// Tab 2, "I2C读写": one I2C stream transaction per click, a write then a read in a
// single library call.
#pragma once

#include <QWidget>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class I2cStreamTab : public QWidget {
    Q_OBJECT

public:
    explicit I2cStreamTab(QWidget* parent = nullptr);

    QGroupBox* Frame5;

    QGroupBox* Frame7;
    QLineEdit* I2CWRLen;
    QLabel* Label24;
    QLabel* Label25;
    QPlainTextEdit* I2CWRBuf;
    QLabel* Label17;
    QPushButton* StreamICRW;

    QGroupBox* Frame6;
    QLineEdit* I2CRDLen;
    QLabel* Label26;
    QLabel* Label30;
    QPlainTextEdit* I2CRDBuf;
    QLabel* Label27;

public slots:
    void StreamICRW_Click();
};
