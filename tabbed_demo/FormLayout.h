// SPDX-License-Identifier: MIT
// Building the form's controls at their design places, given in twips (15 to a pixel),
// and the control arrays whose members share one handler taking the index.
#pragma once

#include <QRect>
#include <QString>

#include <array>
#include <cassert>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QWidget;

namespace FormLayout {

inline constexpr int TwipsPerPixel = 15;

// The form's text size: 9 points at 96 dots per inch, as the design used.
inline constexpr int FontPixelSize = 12;

// A place left, top, width, height in twips as a geometry in pixels.
QRect twips(int left, int top, int width, int height);

// The same for a frame on a tab page. The design measures from the top of the whole
// tab control, while a page of QTabWidget starts below the tab strip.
QRect onTabPage(int left, int top, int width, int height);

// The control kinds of the form. Each gets its design name as object name.
// A tab container whose strip keeps the design's height whatever the font, so that the
// pages below it are as tall as the frames on them (onTabPage) need.
QTabWidget* tabContainer(QWidget* parent, const QString& name, QRect place);
QGroupBox* frame(QWidget* parent, const QString& name, const QString& caption, QRect place);
QLabel* label(QWidget* parent, const QString& name, const QString& caption, QRect place);
// A caption that breaks into lines inside exactly its design box, however short it is.
QLabel* wrappedLabel(QWidget* parent, const QString& name, const QString& caption, QRect place);
QLineEdit* textBox(QWidget* parent, const QString& name, const QString& text, QRect place);
// Several lines with a vertical scroll bar.
QPlainTextEdit* multiLineBox(QWidget* parent, const QString& name, QRect place);
QPushButton* button(QWidget* parent, const QString& name, const QString& caption, QRect place);
QCheckBox* checkBox(QWidget* parent, const QString& name, const QString& caption, QRect place);
QRadioButton* option(QWidget* parent, const QString& name, const QString& caption, QRect place);

// The text of a several-line box as the handlers see it: each line break is the two
// characters CR LF, so that a break takes exactly one pair of the hex conversion.
QString boxText(const QPlainTextEdit* box);
void setBoxText(QPlainTextEdit* box, const QString& text);

// Object name of member index of a control array, e.g. "Led(3)".
QString arrayName(const QString& name, int index);

// Members First .. First+Count-1 of a control array, reached by their design index.
template <typename Control, int First, int Count> class ControlArray {
public:
    Control*& operator[](int index) {
        assert(index >= First && index < First + Count);
        return items_[index - First];
    }
    Control* operator[](int index) const {
        assert(index >= First && index < First + Count);
        return items_[index - First];
    }
    static constexpr int first() { return First; }
    static constexpr int size() { return Count; }
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

private:
    std::array<Control*, Count> items_{};
};

} // namespace FormLayout
