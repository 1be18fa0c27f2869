// SPDX-License-Identifier: MIT
// Find: bytes typed as hex or as text, searched forwards or backwards in the hex view.
#pragma once

#include <QByteArray>
#include <QDialog>

class HexView;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

class FindDialog : public QDialog {
    Q_OBJECT
public:
    FindDialog(HexView* view, QWidget* parent = nullptr);

    bool hasPattern() const;
    // Searches for the typed pattern; false (and a word in the dialog) when none matches
    // or the pattern cannot be read.
    bool find(bool forward);

    QLineEdit* patternEdit() const { return pattern_; }
    QRadioButton* hexMode() const { return hex_; }
    QRadioButton* textMode() const { return text_; }
    QCheckBox* ignoreCase() const { return ignoreCase_; }
    QLabel* resultLabel() const { return result_; }

private:
    // The bytes to look for, or an empty array with the reason in the result label.
    QByteArray pattern();

    HexView* view_;
    QLineEdit* pattern_;
    QRadioButton* hex_;
    QRadioButton* text_;
    QCheckBox* ignoreCase_;
    QLabel* result_;
};
