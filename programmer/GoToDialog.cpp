// SPDX-License-Identifier: MIT
// The Go to address dialog.
#include "GoToDialog.h"

#include "Numbers.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>

// The image size is kept so that accept can check the typed address against it. The edit's minimum
// width is the placeholder's advance plus four average characters.
GoToDialog::GoToDialog(qsizetype imageSize, QWidget* parent) : QDialog(parent), size_(imageSize) {
    setObjectName("goToDialog");
    setWindowTitle(tr("Go to Address"));
    edit_ = new QLineEdit(this);
    edit_->setObjectName("addressEdit");
    edit_->setAccessibleName(tr("Address"));
    edit_->setPlaceholderText(tr("hexadecimal, e.g. 1F0 or 0x1F0"));
    // Wide enough for the whole placeholder, in every language.
    edit_->setMinimumWidth(edit_->fontMetrics().horizontalAdvance(edit_->placeholderText()) +
                           4 * edit_->fontMetrics().averageCharWidth());
    problem_ = new QLabel(this);
    problem_->setObjectName("addressProblem");
    problem_->setAccessibleDescription(tr("Address problem"));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setObjectName("goToButtons");
    auto* layout = new QFormLayout(this);
    layout->addRow(tr("&Address:"), edit_);
    layout->addRow(problem_);
    layout->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &GoToDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &GoToDialog::reject);
}

// The text is trimmed before parsing, and the quoted text in the message is trimmed too. With size
// 200H, "1F0" returns 1F0H, while "200" is refused as "200H is past the image's end, 1FFH."
qsizetype GoToDialog::parse(const QString& text, qsizetype size, QString* problem) {
    const std::string typed = text.trimmed().toStdString();
    const auto parsed = parvex::toolbox::readNumber(typed);
    if (!parsed) {
        *problem = tr("\"%1\" is not an address: addresses are hexadecimal (1F0, 0x1F0 or 1F0H).")
                       .arg(text.trimmed());
        return -1;
    }
    // An empty image is tested first, so the message never shows size - 1 as -1.
    if (size == 0 || parsed.value >= uint64_t(size)) {
        *problem = size == 0 ? tr("The image is empty.")
                             : tr("%1H is past the image's end, %2H.")
                                   .arg(QString::number(parsed.value, 16).toUpper(),
                                        QString::number(size - 1, 16).toUpper());
        return -1;
    }
    return static_cast<qsizetype>(parsed.value);
}

// The dialog closes only on a valid address. Otherwise the problem is shown and the text is
// selected for retyping, and address() keeps returning -1.
void GoToDialog::accept() {
    QString problem;
    address_ = parse(edit_->text(), size_, &problem);
    if (address_ < 0) {
        problem_->setText(problem);
        edit_->setFocus();
        edit_->selectAll();
        return;
    }
    QDialog::accept();
}
