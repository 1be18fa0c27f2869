// SPDX-License-Identifier: MIT
// Shared support of the property-sheet demo's tests.
#include "SheetTestSupport.h"

#include <QClipboard>
#include <QDebug>
#include <QGuiApplication>
#include <QInputMethodEvent>

// The recorder replaces the demo adapter for exactly this object's lifetime; the destructor
// removes it.
RecordedLibrary::RecordedLibrary() : Testing::RecordedLibrary(linkedCorvaneLibrary) {
    SetDemoAdapter(&recorder);
}

RecordedLibrary::~RecordedLibrary() {
    SetDemoAdapter(nullptr);
}

bool boxesAre(const QList<MessageBoxRecord>& seen, const std::vector<ExpectedBox>& expected) {
    // The sizes are compared first, and the loop stops at the first box that differs.
    bool same = size_t(seen.size()) == expected.size();
    for (qsizetype i = 0; same && i < seen.size(); ++i) {
        // Every box must also be titled "Parvex" and offer only an OK button.
        same = seen[i].text == expected[i].text && seen[i].icon == expected[i].icon &&
               seen[i].title == QStringLiteral("Parvex") &&
               seen[i].buttons == QMessageBox::StandardButtons(QMessageBox::Ok);
    }
    // On a mismatch both lists are logged, so the failing test shows what differed.
    if (!same) {
        qWarning() << "boxes seen:";
        for (const auto& b : seen)
            qWarning() << " " << b.text << b.title << b.icon << b.buttons;
        qWarning() << "boxes expected:";
        for (const auto& b : expected)
            qWarning() << " " << b.text << b.icon;
    }
    return same;
}

QString typeInto(QLineEdit* field, const QString& before, int cursor, const QString& typed,
                 const QString& pasted) {
    field->setText(before);
    // A negative cursor means the end of the starting text.
    field->setCursorPosition(cursor < 0 ? static_cast<int>(before.size()) : cursor);
    for (const QChar c : typed) {
        // ASCII characters arrive as key clicks. Every other character is committed whole, as an
        // input method would.
        if (c.unicode() < 0x80) {
            QTest::keyClicks(field, QString(c));
        } else {
            // A Chinese character comes from the input method, committed whole.
            QInputMethodEvent commit;
            commit.setCommitString(QString(c));
            QApplication::sendEvent(field, &commit);
        }
    }
    if (!pasted.isEmpty()) {
        // The paste goes through the system clipboard and Ctrl+V, so it replaces whatever the
        // clipboard held.
        QGuiApplication::clipboard()->setText(pasted);
        QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
    }
    // The result is what the field kept after any validator cut it.
    return field->text();
}

void addTypingColumns() {
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("before");
    QTest::addColumn<int>("cursor");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("held");
}

// The row's columns must be the ones addTypingColumns adds, with the same names and types. The
// field callback maps a control number to its edit, and QVERIFY ends the test when it gives none.
void checkTypingRow(const std::function<QLineEdit*(int)>& field) {
    QFETCH(int, id);
    QFETCH(QString, before);
    QFETCH(int, cursor);
    QFETCH(QString, typed);
    QFETCH(QString, pasted);
    QFETCH(QString, held);
    QLineEdit* edit = field(id);
    QVERIFY(edit);
    QCOMPARE(typeInto(edit, before, cursor, typed, pasted), held);
}
