// SPDX-License-Identifier: MIT
// What the property-sheet demo's tests share, over the toolbox of both programs' tests
// (common/testing): the recorded library in the program's place, a page made and opened
// on its own with a host that is never run, typing into fields, and the boxes expected.
#pragma once

#include "DeviceAdapter.h"
#include "HostDlg.h"
#include "LinkedLibrary.h"
#include "testing/BoxRecorder.h"
#include "testing/RecordedLibrary.h"
#include "testing/SimulatorFolder.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QWidget>

#include <functional>
#include <vector>

using Testing::BoxRecorder;

// Every test binary: its own simulated adapter, then the test class.
#define SHEET_TEST_MAIN(TestClass)                                                                 \
    int main(int argc, char** argv) {                                                              \
        Testing::useFreshSimulator();                                                              \
        QApplication app(argc, argv);                                                              \
        TestClass tc;                                                                              \
        return QTest::qExec(&tc, argc, argv);                                                      \
    }

// The linked library, as the program links it, every call recorded, in place of the
// program's own adapter while this lives.
class RecordedLibrary : public Testing::RecordedLibrary {
public:
    RecordedLibrary();
    ~RecordedLibrary();
};

// One page with a window of its own and a host that holds the connection.
template <class Page> class PageRig {
public:
    explicit PageRig(bool open = true) {
        page.m_pHost = &host;
        host.m_nDevIndex = 0;
        host.OnKeyUp(open ? CORVANE_EVENT_ATTACHED : CORVANE_EVENT_REMOVED, 0, 0);
        page.Create(&parent);
        parent.show();
        library.recorder.clear();
    }
    template <class W> W* item(int id) { return qobject_cast<W*>(page.GetDlgItem(id)); }

    RecordedLibrary library;
    BoxRecorder log;
    CHostDlg host;
    QWidget parent;
    Page page;
};

// A field as the user fills it: `before` already in it, the cursor put at `cursor`
// (-1: the end), then `typed` typed key by key (a Chinese character committed by the
// input method) and `pasted` pasted with Ctrl+V.
// Gives the text the field then holds.
QString typeInto(QLineEdit* field, const QString& before, int cursor, const QString& typed,
                 const QString& pasted);

// A table of typing into the fields: the field's number, the text before, the cursor,
// what is typed, what is pasted, and the text the field then holds.
void addTypingColumns();
// Types the current row of such a table into field(id) and checks what it holds.
void checkTypingRow(const std::function<QLineEdit*(int)>& field);

// One box as the tests expect it.
struct ExpectedBox {
    QString text;
    QMessageBox::Icon icon;
};
inline constexpr QMessageBox::Icon kMbOk = QMessageBox::NoIcon;
inline constexpr QMessageBox::Icon kMbError = QMessageBox::Critical;

// Checks the boxes seen: texts and icons in order, every one titled "Parvex" with an OK
// button alone.
bool boxesAre(const QList<MessageBoxRecord>& seen, const std::vector<ExpectedBox>& expected);
