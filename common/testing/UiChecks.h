// SPDX-License-Identifier: MIT
// Test support for the windows of both programs: the override cursor as a number tests
// can compare, and the check that Tab and Shift+Tab leave a several-line box.
#pragma once

#include <QApplication>
#include <QCursor>
#include <QPlainTextEdit>
#include <QtTest>

namespace UiChecks {

inline constexpr int NoOverride = -1;

// The shape of the override cursor now, or NoOverride.
inline int overrideShape() {
    const QCursor* cursor = QGuiApplication::overrideCursor();
    return cursor ? int(cursor->shape()) : NoOverride;
}

// Activates the box's window and types 01, Tab, Shift+Tab, 02 into the box. Tab must move
// on to another control (expectedNext, when given) with the box still holding 01, and
// Shift+Tab must come back, so that the box ends with 0102 and no tab character.
inline void checkTabLeaves(QPlainTextEdit* box, QWidget* expectedNext = nullptr) {
    QVERIFY(box);
    box->window()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(box->window()));
    box->setFocus();
    QCOMPARE(QApplication::focusWidget(), box);
    QTest::keyClicks(box, "01");
    QTest::keyClick(box, Qt::Key_Tab);
    QWidget* next = QApplication::focusWidget();
    QVERIFY(next && next != box);
    if (expectedNext)
        QCOMPARE(next, expectedNext);
    QCOMPARE(box->toPlainText(), QStringLiteral("01"));
    QTest::keyClick(next, Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), box);
    QTest::keyClicks(box, "02");
    QCOMPARE(box->toPlainText(), QStringLiteral("0102"));
}

} // namespace UiChecks
