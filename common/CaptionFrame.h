// SPDX-License-Identifier: MIT
// A frame whose caption sits on its top line, as dialog templates and forms place group
// boxes: the line runs through the middle of the caption, and the frame's top is the top
// of the caption. The caption's height comes from the text as drawn (TextFit.h), so a
// caption in a fallback font taller than the frame's font still shows whole.
#pragma once

#include <QGroupBox>

class CaptionFrame : public QGroupBox {
public:
    explicit CaptionFrame(const QString& caption, QWidget* parent = nullptr);

    // Where the caption is drawn, its background included; empty without a caption.
    QRect captionRect() const;
    // The row of the top line.
    int topLine() const;

protected:
    void paintEvent(QPaintEvent* event) override;
};
