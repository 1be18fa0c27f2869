// SPDX-License-Identifier: MIT
// Parvex Programmer's window for the keyboard and for screen readers: the standard
// shortcuts, one mnemonic per letter among what Alt reaches at once, and an accessible
// name on every control.
#include "ProgrammerTestSupport.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QTabBar>
#include <QtTest>

using namespace ProgrammerTest;

namespace {

// The letter after a single '&', lower case; none for a text without one.
QChar mnemonic(const QString& text) {
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != QLatin1Char('&'))
            continue;
        if (text[i + 1] == QLatin1Char('&')) {
            ++i;
            continue;
        }
        return text[i + 1].toLower();
    }
    return {};
}

} // namespace

class TestProgrammerWindow : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { useFreshSimulator(); }

    void standardShortcuts_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QKeySequence>("keys");
        QTest::newRow("open") << "openAction" << QKeySequence(Qt::CTRL | Qt::Key_O);
        QTest::newRow("save") << "saveAction" << QKeySequence(Qt::CTRL | Qt::Key_S);
        QTest::newRow("save as") << "saveAsAction"
                                 << QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S);
        QTest::newRow("quit") << "quitAction" << QKeySequence(Qt::CTRL | Qt::Key_Q);
        QTest::newRow("undo") << "undoAction" << QKeySequence(Qt::CTRL | Qt::Key_Z);
        QTest::newRow("find") << "findAction" << QKeySequence(Qt::CTRL | Qt::Key_F);
        QTest::newRow("go to") << "goToAction" << QKeySequence(Qt::CTRL | Qt::Key_G);
        QTest::newRow("read") << "readAction" << QKeySequence(Qt::Key_F5);
        QTest::newRow("next difference") << "nextDifferenceAction" << QKeySequence(Qt::Key_F8);
        QTest::newRow("cancel") << "cancelAction" << QKeySequence(Qt::Key_Escape);
    }

    void standardShortcuts() {
        QFETCH(QString, action);
        QFETCH(QKeySequence, keys);
        Window w;
        auto* found = w->findChild<QAction*>(action);
        QVERIFY(found);
        QVERIFY2(found->shortcuts().contains(keys), qPrintable(found->shortcut().toString()));
        // No other action of the window takes the same keys.
        for (QAction* other : w->findChildren<QAction*>())
            if (other != found)
                QVERIFY2(!other->shortcuts().contains(keys), qPrintable(other->objectName()));
    }

    void mnemonicsAreUnique() {
        Window w;
        // What Alt reaches in the window itself: the menus, the buttons, the labelled
        // boxes and the pane tabs.
        QMap<QChar, QString> taken;
        auto take = [&taken](const QString& text) {
            const QChar letter = mnemonic(text);
            if (letter.isNull())
                return;
            QVERIFY2(!taken.contains(letter),
                     qPrintable(QStringLiteral("%1 and %2").arg(taken.value(letter), text)));
            taken.insert(letter, text);
        };
        for (QAction* menu : w->menuBar()->actions())
            take(menu->text());
        for (QAbstractButton* button : w->centralWidget()->findChildren<QAbstractButton*>())
            if (!button->inherits("QToolButton"))
                take(button->text());
        for (QLabel* label : w->centralWidget()->findChildren<QLabel*>())
            take(label->text());
        for (QTabBar* tabs : w->centralWidget()->findChildren<QTabBar*>())
            for (int i = 0; i < tabs->count(); ++i)
                take(tabs->tabText(i));
        QVERIFY(taken.size() >= 15);
        // Inside each menu, one letter per item too.
        for (QMenu* menu : w->menuBar()->findChildren<QMenu*>()) {
            QSet<QChar> letters;
            for (QAction* item : menu->actions()) {
                const QChar letter = mnemonic(item->text());
                QVERIFY2(item->isSeparator() || !letter.isNull() || !item->isEnabled(),
                         qPrintable(item->text()));
                QVERIFY2(letter.isNull() || !letters.contains(letter), qPrintable(item->text()));
                letters.insert(letter);
            }
        }
    }

    void commandLine_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("said"); // on stdout for 0, stderr otherwise
        QTest::newRow("help") << QStringList{"--help"} << 0 << "--compare";
        QTest::newRow("version") << QStringList{"--version"} << 0 << "1.0.0";
        QTest::newRow("unknown option") << QStringList{"--bogus"} << 2 << "bogus";
        QTest::newRow("two files") << QStringList{"a.bin", "b.bin"} << 2 << "at most one file";
        QTest::newRow("compare without a file")
            << QStringList{"--compare", "b.bin"} << 2 << "--compare needs a file";
    }

    void commandLine() {
        QFETCH(QStringList, arguments);
        QFETCH(int, status);
        QFETCH(QString, said);
        QProcess program;
        program.start(QCoreApplication::applicationDirPath() + QStringLiteral("/parvex-programmer"),
                      arguments);
        QVERIFY(program.waitForFinished(30000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), status);
        const QString out = QString::fromUtf8(status == 0 ? program.readAllStandardOutput()
                                                          : program.readAllStandardError());
        QVERIFY2(out.contains(said), qPrintable(out));
    }

    void everyControlHasAnAccessibleName() {
        Window w;
        int controls = 0;
        for (QWidget* widget : w->findChildren<QWidget*>()) {
            const bool control = widget->focusPolicy() != Qt::NoFocus &&
                                 !widget->inherits("QMenu") && !widget->inherits("QScrollBar") &&
                                 widget->parentWidget() &&
                                 !widget->parentWidget()->inherits("QComboBox");
            if (!control)
                continue;
            ++controls;
            QString name = widget->accessibleName();
            // A tab bar's tabs, a button's text and a label's buddy name a control as well.
            if (name.isEmpty())
                if (auto* button = qobject_cast<QAbstractButton*>(widget))
                    name = button->text();
            QVERIFY2(!name.isEmpty(),
                     qPrintable(QStringLiteral("%1 (%2) has no name")
                                    .arg(widget->objectName(), widget->metaObject()->className())));
        }
        QVERIFY(controls >= 20);
    }
};

QTEST_MAIN(TestProgrammerWindow)
#include "tst_programmer_window.moc"
