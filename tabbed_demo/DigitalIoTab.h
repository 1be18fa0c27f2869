// SPDX-License-Identifier: MIT
// Tab 4, "数字I/O": eight LEDs and eight DIP switches of the evaluation board, driven
// by one-byte MEM transfers at the chosen MEM address.
#pragma once

#include "FormLayout.h"

#include <QWidget>

#include <cstdint>

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

class DigitalIoTab : public QWidget {
    Q_OBJECT

public:
    explicit DigitalIoTab(QWidget* parent = nullptr);

    QGroupBox* Frame11;
    QGroupBox* Frame14;
    FormLayout::ControlArray<QCheckBox, 0, 8> Led;
    QLabel* Label40;
    QGroupBox* Frame12;
    FormLayout::ControlArray<QCheckBox, 0, 8> swit;
    QPushButton* evtbtrefresh;
    QLabel* Label41;
    QGroupBox* Frame13;
    FormLayout::ControlArray<QRadioButton, 0, 1> memadd0;
    FormLayout::ControlArray<QRadioButton, 1, 1> memadd1;
    QLabel* Label42;
    QLabel* Label43;
    QLabel* Label44;

public slots:
    // The LED send: writes the whole LED byte whichever box was clicked.
    void Led_Click(int16_t Index);
    // The switch refresh.
    void evtbtrefresh_Click();
};
