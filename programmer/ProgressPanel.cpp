// SPDX-License-Identifier: MIT
// The progress strip.
#include "ProgressPanel.h"

#include "ProgressText.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

// Builds the strip hidden; begin shows it and end hides it again. The Cancel button only emits
// cancelClicked, and the owner decides what stops.
ProgressPanel::ProgressPanel(QWidget* parent) : QWidget(parent) {
    operation_ = new QLabel(this);
    operation_->setObjectName("progressOperation");
    operation_->setAccessibleDescription(tr("Operation"));
    bar_ = new QProgressBar(this);
    bar_->setObjectName("progressBar");
    bar_->setAccessibleName(tr("Progress"));
    // The bar counts bytes in units the int range holds for every chip (up to 512 KiB).
    bar_->setRange(0, 1);
    label_ = new QLabel(this);
    label_->setObjectName("progressText");
    label_->setAccessibleDescription(tr("Bytes, rate and time left"));
    // Reserves room for about 40 digits so the layout does not jump as the numbers grow.
    label_->setMinimumWidth(label_->fontMetrics().horizontalAdvance(QLatin1Char('0')) * 40);
    // No mnemonic: Alt+C opens the Chip menu; Escape cancels.
    cancel_ = new QPushButton(tr("Cancel"), this);
    cancel_->setObjectName("cancelButton");
    cancel_->setAccessibleName(tr("Cancel the chip operation"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(operation_);
    layout->addWidget(bar_, 1);
    layout->addWidget(label_);
    layout->addWidget(cancel_);
    connect(cancel_, &QPushButton::clicked, this, &ProgressPanel::cancelClicked);
    setVisible(false);
}

// Clears the bar and text left by any earlier run and re-enables Cancel, which end disabled.
void ProgressPanel::begin(const QString& operation) {
    operationName_ = operation;
    operation_->setText(operation);
    bar_->setRange(0, 1);
    bar_->setValue(0);
    label_->clear();
    cancel_->setEnabled(true);
    setVisible(true);
}

void ProgressPanel::setStage(const QString& stage) {
    // An empty stage returns to the plain name. For example, "Write" becomes "Write: verifying"
    // and then "Write" again.
    operation_->setText(stage.isEmpty() ? operationName_ : tr("%1: %2").arg(operationName_, stage));
}

void ProgressPanel::update(uint64_t done, uint64_t total, double seconds) {
    // Both values are clamped to INT32_MAX because QProgressBar takes int. A total of 0 gives a
    // 0..0 range, which the bar shows as busy.
    bar_->setRange(0, static_cast<int>(qMin<uint64_t>(total, INT32_MAX)));
    bar_->setValue(static_cast<int>(qMin<uint64_t>(done, INT32_MAX)));
    label_->setText(ProgressText::progress(done, total, seconds));
}

void ProgressPanel::end() {
    cancel_->setEnabled(false);
    setVisible(false);
}
