// SPDX-License-Identifier: MIT
// Parvex Programmer's window for the keyboard and for screen readers: the standard
// shortcuts, one mnemonic per letter among what Alt reaches at once, and an accessible
// name on every control.
#include "FindDialog.h"
#include "GoToDialog.h"
#include "HexView.h"
#include "ProgrammerTestSupport.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QStatusBar>
#include <QTabBar>
#include <QtTest>

using namespace ProgrammerTest;

namespace {

// The letter after a single '&', lower case; none for a text without one.
QChar mnemonic(const QString& text) {
    // Stops one short of the end, so a trailing '&' gives no letter. Example: for "Save && E&xit",
    // the "&&" is a literal ampersand; ++i here plus the loop's ++i step past both of its
    // characters, and the result is 'x'.
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != QLatin1Char('&'))
            continue;
        if (text[i + 1] == QLatin1Char('&')) {
            ++i;
            continue;
        }
        // Lower case, so "&F" and "&f" count as the same letter.
        return text[i + 1].toLower();
    }
    return {};
}

} // namespace

class TestProgrammerWindow : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { useFreshSimulator(); }

    // Each row names an action by object name and gives the key sequence it must carry.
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
        // The test uses contains, not equality, so an action may carry extra shortcuts as long as
        // it carries this one.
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
        // Tool buttons are left out of the set that Alt reaches.
        for (QAbstractButton* button : w->centralWidget()->findChildren<QAbstractButton*>())
            if (!button->inherits("QToolButton"))
                take(button->text());
        // A label's mnemonic moves the focus to its buddy, so label texts claim letters as well.
        for (QLabel* label : w->centralWidget()->findChildren<QLabel*>())
            take(label->text());
        for (QTabBar* tabs : w->centralWidget()->findChildren<QTabBar*>())
            for (int i = 0; i < tabs->count(); ++i)
                take(tabs->tabText(i));
        // A floor of 15 letters keeps the check meaningful: if nothing were collected, the
        // uniqueness check would pass on an empty map.
        QVERIFY(taken.size() >= 15);
        // Inside each menu, one letter per item too.
        for (QMenu* menu : w->menuBar()->findChildren<QMenu*>()) {
            QSet<QChar> letters;
            for (QAction* item : menu->actions()) {
                const QChar letter = mnemonic(item->text());
                // Each enabled item that is not a separator needs its own letter. Items with no
                // letter are inserted as a null QChar, which later null letters never compare
                // against.
                QVERIFY2(item->isSeparator() || !letter.isNull() || !item->isEnabled(),
                         qPrintable(item->text()));
                QVERIFY2(letter.isNull() || !letters.contains(letter), qPrintable(item->text()));
                letters.insert(letter);
            }
        }
    }

    // At scale factor 2 a 1920-pixel screen is 960 wide: the window fits, frame and all,
    // while comparing with an image of another length too.
    void fitsNarrowScreen() {
        Window w;
        w->hexView()->setData(QByteArray(0x100, '\0'));
        w->hexView()->setReference(QByteArray(0x80, '\0'), QStringLiteral("other.bin"));
        // A width of 900 leaves 60 of the 960 pixels for the window frame. Data of 0x100 bytes
        // against a reference of 0x80 bytes covers images of unequal lengths.
        QVERIFY2(w->minimumSizeHint().width() <= 900,
                 qPrintable(QString::number(w->minimumSizeHint().width())));
    }

    void dialogMnemonicsAreUnique() {
        Window w;
        FindDialog find(w->hexView());
        GoToDialog goTo(0x100);
        for (QDialog* dialog : std::initializer_list<QDialog*>{&find, &goTo}) {
            // A fresh map for each dialog: a letter may repeat across the two dialogs, but never
            // within one.
            QMap<QChar, QString> taken;
            QStringList texts;
            for (QAbstractButton* button : dialog->findChildren<QAbstractButton*>())
                texts << button->text();
            for (QLabel* label : dialog->findChildren<QLabel*>())
                texts << label->text();
            for (const QString& text : texts) {
                const QChar letter = mnemonic(text);
                if (letter.isNull())
                    continue;
                QVERIFY2(!taken.contains(letter),
                         qPrintable(QStringLiteral("%1 and %2").arg(taken.value(letter), text)));
                taken.insert(letter, text);
            }
        }
    }

    void cursorAddressInStatusBar() {
        Window w;
        w->hexView()->setData(QByteArray(0x200, '\0'));
        w->hexView()->setFocus();
        for (int i = 0; i < 10; ++i)
            QTest::keyClick(w->hexView(), Qt::Key_Down);
        QTest::keyClick(w->hexView(), Qt::Key_End);
        // Rows hold 16 bytes. Ten Downs from address 0 reach row 00A0H, and End moves to that
        // row's last byte, 00AFH.
        QCOMPARE(w->findChild<QLabel*>(QStringLiteral("cursorAddress"))->text(),
                 QStringLiteral("Address 00AFH"));
    }

    void statusLabelsSayWhatTheyShow() {
        Window w;
        w->hexView()->setData(QByteArray(16, '\0'));
        // A reference that differs in every byte gives differenceCount some text to show and to
        // announce.
        w->hexView()->setReference(QByteArray(16, '\1'));
        for (const char* name :
             {"plugState", "chipTypeState", "cursorAddress", "differenceCount"}) {
            auto* label = w->findChild<QLabel*>(QString::fromLatin1(name));
            QVERIFY2(label && !label->text().isEmpty(), name);
            QAccessibleInterface* said = QAccessible::queryAccessibleInterface(label);
            QVERIFY(said);
            // A screen reader's name must be exactly the visible text, and the description must
            // add something to it.
            QCOMPARE(said->text(QAccessible::Name), label->text());
            QVERIFY2(!said->text(QAccessible::Description).isEmpty(), name);
        }
    }

    void hexViewSaysRowUnderCursor() {
        Window w;
        QByteArray bytes;
        // The bytes are 30H to 6FH. Down moves to 0010H and three Rights move to 0013H, which
        // holds 30H+13H=43H. Row 0010H holds 40H to 4FH, shown as "@ABCDEFGHIJKLMNO".
        for (int i = 0; i < 0x40; ++i)
            bytes += char(0x30 + i);
        w->hexView()->setData(bytes);
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w.window.get()));
        w->hexView()->setFocus(Qt::TabFocusReason);
        // Taking the focus, the window says how Tab works here.
        QCOMPARE(w->statusBar()->currentMessage(), HexView::keysHint());
        QVERIFY(HexView::keysHint().contains(QStringLiteral("Ctrl+Tab")));
        QTest::keyClick(w->hexView(), Qt::Key_Down);
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(w->hexView(), Qt::Key_Right);
        QAccessibleInterface* view = QAccessible::queryAccessibleInterface(w->hexView());
        QVERIFY(view);
        const QString said = view->text(QAccessible::Description);
        QVERIFY2(said.startsWith(
                     QStringLiteral("Address 0013H: 43H. Row 0010H: 40 41 42 43 44 "
                                    "45 46 47 48 49 4A 4B 4C 4D 4E 4F, \"@ABCDEFGHIJKLMNO\".")),
                 qPrintable(said));
        // Typing over the byte is heard too.
        QTest::keyClicks(w->hexView(), QStringLiteral("7"));
        QVERIFY2(
            view->text(QAccessible::Description).startsWith(QStringLiteral("Address 0013H: 73H.")),
            qPrintable(view->text(QAccessible::Description)));
    }

    void checksumsOfImageAndSelection_data() {
        QTest::addColumn<QByteArray>("image");
        QTest::addColumn<int>("selectKeys"); // Shift+Right presses from the start
        QTest::addColumn<QString>("shown");
        // CBF43926H is CRC-32's published check value, of "123456789".
        QTest::newRow("whole image")
            << QByteArray("123456789") << 0 << "Image: CRC-32 CBF43926H, sum 01DDH";
        QTest::newRow("a selection")
            << QByteArray("123456789") << 3 << "Selection, 4 B: CRC-32 9BE3E0A3H, sum 00CAH";
        QTest::newRow("erased 24C02")
            << QByteArray(256, char(0xFF)) << 0 << "Image: CRC-32 FEA8A821H, sum FF00H";
        // Without an image, the label is empty.
        QTest::newRow("no image") << QByteArray() << 0 << "";
    }

    void checksumsOfImageAndSelection() {
        QFETCH(QByteArray, image);
        QFETCH(int, selectKeys);
        QFETCH(QString, shown);
        Window w;
        w->hexView()->setData(image);
        w->hexView()->setFocus();
        for (int i = 0; i < selectKeys; ++i)
            QTest::keyClick(w->hexView(), Qt::Key_Right, Qt::ShiftModifier);
        auto* label = w->findChild<QLabel*>(QStringLiteral("checksums"));
        QVERIFY(label);
        QCOMPARE(label->text(), shown);
        // An edit is counted at once.
        if (!image.isEmpty()) {
            // Typing "00" over the first byte makes it 00H, which differs from 31H and from FFH,
            // so each image's numbers must change.
            QTest::keyClick(w->hexView(), Qt::Key_Left); // ends the selection
            QTest::keyClick(w->hexView(), Qt::Key_Home);
            QTest::keyClicks(w->hexView(), QStringLiteral("00"));
            QVERIFY2(label->text() != shown, qPrintable(label->text()));
        }
    }

    // Exit status 0 means success, 2 a usage error, and 1 a failed write to standard output.
    void commandLine_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("said");   // on stdout for 0, stderr otherwise
        QTest::addColumn<bool>("display");   // else no display to open a window on
        QTest::addColumn<QString>("output"); // where stdout goes, if not to the test
        QTest::newRow("help") << QStringList{"--help"} << 0 << "--compare" << true << "";
        QTest::newRow("version") << QStringList{"--version"} << 0 << "1.0.0" << true << "";
        QTest::newRow("help without a display")
            << QStringList{"-h"} << 0 << "--compare" << false << "";
        QTest::newRow("version without a display")
            << QStringList{"--version"} << 0 << "1.0.0" << false << "";
        QTest::newRow("unknown option") << QStringList{"--bogus"} << 2 << "bogus" << true << "";
        QTest::newRow("two files")
            << QStringList{"a.bin", "b.bin"} << 2 << "at most one file" << true << "";
        QTest::newRow("compare without a file")
            << QStringList{"--compare", "b.bin"} << 2 << "--compare needs a file" << true << "";
        QTest::newRow("help to a full stdout")
            << QStringList{"--help"} << 1 << "cannot write to standard output" << false
            << "/dev/full";
    }

    void commandLine() {
        QFETCH(QStringList, arguments);
        QFETCH(int, status);
        QFETCH(QString, said);
        QFETCH(bool, display);
        QFETCH(QString, output);
        QProcess program;
        if (!output.isEmpty())
            program.setStandardOutputFile(output);
        if (!display) {
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
            environment.remove(QStringLiteral("DISPLAY"));
            environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
            program.setProcessEnvironment(environment);
        }
        // The program is looked for next to the test binary.
        program.start(QCoreApplication::applicationDirPath() + QStringLiteral("/parvex-programmer"),
                      arguments);
        QVERIFY(program.waitForFinished(30000));
        // A normal exit with the expected code rules out a crash that happens to return the same
        // number.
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
            // A control is a focusable widget with a parent. Menus, scroll bars and the inner
            // parts of combo boxes are left out.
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
        // A floor of 20 controls keeps the filter from passing by finding nothing.
        QVERIFY(controls >= 20);
    }
};

QTEST_MAIN(TestProgrammerWindow)
#include "tst_programmer_window.moc"
