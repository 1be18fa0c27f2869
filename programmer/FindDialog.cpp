// SPDX-License-Identifier: MIT
// The Find dialog.
#include "FindDialog.h"

#include "HexText.h"
#include "HexView.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

// Each widget gets an object name, so it can be found by name, and an accessible name. Hex mode
// starts checked, and Find Next is the default button, so Enter searches forwards.
FindDialog::FindDialog(HexView* view, QWidget* parent) : QDialog(parent), view_(view) {
    setObjectName("findDialog");
    setWindowTitle(tr("Find"));
    pattern_ = new QLineEdit(this);
    pattern_->setObjectName("findPattern");
    pattern_->setAccessibleName(tr("Bytes or text to find"));
    hex_ = new QRadioButton(tr("&Hex bytes"), this);
    hex_->setObjectName("findHex");
    hex_->setAccessibleName(tr("Find hex bytes"));
    hex_->setChecked(true);
    text_ = new QRadioButton(tr("&Text"), this);
    text_->setObjectName("findText");
    text_->setAccessibleName(tr("Find text"));
    // Alt+I is the pattern's, by "F&ind:".
    ignoreCase_ = new QCheckBox(tr("I&gnore case"), this);
    ignoreCase_->setObjectName("findIgnoreCase");
    ignoreCase_->setAccessibleName(tr("Ignore case"));
    result_ = new QLabel(this);
    result_->setObjectName("findResult");
    result_->setAccessibleDescription(tr("Find result"));

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* next = buttons->addButton(tr("Find &Next"), QDialogButtonBox::ActionRole);
    next->setObjectName("findNextButton");
    next->setAccessibleName(tr("Find next"));
    next->setDefault(true);
    QPushButton* previous = buttons->addButton(tr("Find &Previous"), QDialogButtonBox::ActionRole);
    previous->setObjectName("findPreviousButton");
    previous->setAccessibleName(tr("Find previous"));
    QPushButton* close = buttons->addButton(QDialogButtonBox::Close);
    close->setObjectName("findCloseButton");
    close->setAccessibleName(tr("Close"));

    auto* modes = new QHBoxLayout;
    modes->addWidget(hex_);
    modes->addWidget(text_);
    modes->addWidget(ignoreCase_);
    auto* layout = new QFormLayout(this);
    layout->addRow(tr("F&ind:"), pattern_);
    layout->addRow(modes);
    layout->addRow(result_);
    layout->addRow(buttons);
    // Both buttons run the same search with a direction, and the dialog stays open. The outcome
    // appears in the result label rather than closing the dialog.
    connect(next, &QPushButton::clicked, this, [this] { find(true); });
    connect(previous, &QPushButton::clicked, this, [this] { find(false); });
    // Escape (the box's rejected signal) and the Close button both end in reject.
    connect(buttons, &QDialogButtonBox::rejected, this, &FindDialog::reject);
    connect(close, &QPushButton::clicked, this, &FindDialog::reject);
}

bool FindDialog::hasPattern() const {
    return !pattern_->text().isEmpty();
}

// The empty check comes before the mode check, so an empty field gets the same prompt in either
// mode.
QByteArray FindDialog::pattern() {
    const QString typed = pattern_->text();
    if (typed.isEmpty()) {
        result_->setText(tr("Type the bytes or the text to find."));
        return {};
    }
    // In text mode each character is one byte: "Ab" searches for 41H 62H.
    if (text_->isChecked()) {
        // The image is bytes: a character outside Latin-1 cannot be among them.
        for (QChar c : typed)
            if (c.unicode() > 0xFF) {
                result_->setText(tr("\"%1\" cannot be in the image: only Latin-1 characters "
                                    "are bytes of one.")
                                     .arg(c));
                return {};
            }
        return typed.toLatin1();
    }
    const auto bytes = HexText::parseHex(typed);
    // A parse that fails and one that yields no bytes are refused alike, with the typed text
    // quoted back.
    if (!bytes || bytes->isEmpty()) {
        result_->setText(
            tr("\"%1\" is not hex bytes: type pairs of digits, e.g. A1 B2 C3.").arg(typed));
        return {};
    }
    return *bytes;
}

bool FindDialog::find(bool forward) {
    const QByteArray bytes = pattern();
    if (bytes.isEmpty())
        return false;
    // FindWraps is passed on every search. Ignore-case is added only in text mode, so a checked
    // box has no effect on a hex search.
    HexView::FindFlags flags = HexView::FindWraps;
    if (text_->isChecked() && ignoreCase_->isChecked())
        flags |= HexView::FindIgnoresCase;
    const bool found = forward ? view_->findNext(bytes, flags) : view_->findPrevious(bytes, flags);
    // The view's selection start is shown unpadded in uppercase hex: 1F0 gives "Found at 1F0H."
    result_->setText(
        found ? tr("Found at %1H.").arg(QString::number(view_->selectionStart(), 16).toUpper())
              : tr("Not found."));
    return found;
}
