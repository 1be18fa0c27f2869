// SPDX-License-Identifier: MIT
// Tab 3, "EEPROM读写": block reads and writes of a 24-series serial EEPROM of the
// chosen type.
#pragma once

#include "FormLayout.h"

#include <QWidget>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

// The tab page widget. Its control pointers are public and are all set by the constructor.
class EepromTab : public QWidget {
    Q_OBJECT

public:
    explicit EepromTab(QWidget* parent = nullptr);

    QGroupBox* Frame10;
    // Thirteen options, indexes 0 to 12. The checked index is the EEPROM type number the handlers
    // pass to the library.
    FormLayout::ControlArray<QRadioButton, 0, 13> eppromtype;

    QGroupBox* Frame8;
    QLabel* Label33;
    QLineEdit* WrDataAddr;
    QLabel* Label38;
    QLabel* Label37;
    QLineEdit* WrDataLen;
    QPushButton* eepromWrDate;
    QLabel* Label36;
    // Read through boxText, so line breaks reach the handler as CR LF.
    QPlainTextEdit* WrDataBuf;

    QGroupBox* Frame9;
    QLabel* Label39;
    QLineEdit* RdDataAddr;
    QLabel* Label32;
    QLabel* Label34;
    QLineEdit* RdDataLen;
    QPushButton* eepromRdDate;
    QLabel* Label35;
    QPlainTextEdit* RdDataBuf;

public slots:
    // Called only for the option that becomes checked, with that option's index.
    void eppromtype_Click(int16_t Index);
    void eepromRdDate_Click();
    void eepromWrDate_Click();
};
