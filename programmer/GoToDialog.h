// SPDX-License-Identifier: MIT
// Go to address: one hexadecimal address within the image.
#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

class GoToDialog : public QDialog {
    Q_OBJECT
public:
    GoToDialog(qsizetype imageSize, QWidget* parent = nullptr);

    qsizetype address() const { return address_; }
    QLineEdit* addressEdit() const { return edit_; }
    QLabel* problemLabel() const { return problem_; }

    // The address in `text` under the programs' number rule (hexadecimal, 0x or H
    // allowed), or -1 with `problem` set when it is none or outside [0, size).
    static qsizetype parse(const QString& text, qsizetype size, QString* problem);

    void accept() override;

private:
    qsizetype size_;
    qsizetype address_ = -1;
    QLineEdit* edit_;
    QLabel* problem_;
};
