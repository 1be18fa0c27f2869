// SPDX-License-Identifier: MIT
// Parvex Programmer in Simplified Chinese: its own texts from the translation built with
// it, and the toolkit's standard buttons from the toolkit's translation, both chosen by
// the locale; the chip's failures in its log and message boxes.
#include "GoToDialog.h"
#include "HexView.h"
#include "OperationLog.h"
#include "ProgrammerStartup.h"
#include "ProgrammerTestSupport.h"
#include "SourceChooser.h"

#include <QDialogButtonBox>
#include <QGlyphRun>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTextLayout>
#include <QtTest>

#include <sys/stat.h>

using namespace ProgrammerTest;

class TestProgrammerLanguage : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        useFreshSimulator();
        QVERIFY(ProgrammerStartup::installTranslations(*qApp, QLocale(QStringLiteral("zh_CN"))));
    }

    void windowTextsAreChinese() {
        Window w;
        QStringList menus;
        for (QAction* action : w->menuBar()->actions())
            menus << action->text();
        QCOMPARE(menus, (QStringList{"文件(&F)", "编辑(&E)", "芯片(&C)", "比较(&O)", "帮助(&H)"}));
        QCOMPARE(w->findChild<QLabel*>(QStringLiteral("plugState"))->text(),
                 QStringLiteral("设备已插上"));
        QVERIFY(w->windowTitle().endsWith(QStringLiteral("Parvex 编程器")));
        QCOMPARE(w->sourceChooser()->currentText(), QStringLiteral("设备 0"));
        QCOMPARE(w->sourceChooser()->accessibleName(), QStringLiteral("设备或 Linux I2C 总线"));
        // The shortcuts do not change with the language.
        QCOMPARE(w->actions().read->shortcut(), QKeySequence(Qt::Key_F5));
    }

    // The hex view draws bytes, not words: a fixed pitch and no ligatures in Chinese too.
    void hexViewFontIsFixedWithoutLigatures() {
        Window w;
        const QFont font = w->hexView()->font();
        QVERIFY(QFontInfo(font).fixedPitch());
        QVERIFY(font.styleStrategy() & QFont::PreferNoShaping);
        const QFontMetricsF metrics(font);
        for (QChar c : QStringLiteral("O<=>W.~"))
            QCOMPARE(metrics.horizontalAdvance(c), metrics.horizontalAdvance(QLatin1Char('0')));
        // "<=>" stays three glyphs, as the ASCII column needs.
        QTextLayout layout(QStringLiteral("<=>"), font);
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
        int glyphs = 0;
        for (const QGlyphRun& run : layout.glyphRuns())
            glyphs += int(run.glyphIndexes().size());
        QCOMPARE(glyphs, 3);
    }

    // At scale factor 2 a 1920-pixel screen is 960 wide: the window fits, frame and all,
    // while comparing with an image of another length too.
    void fitsNarrowScreen() {
        Window w;
        w->hexView()->setData(QByteArray(0x100, '\0'));
        w->hexView()->setReference(QByteArray(0x80, '\0'), QStringLiteral("other.bin"));
        QVERIFY2(w->minimumSizeHint().width() <= 900,
                 qPrintable(QString::number(w->minimumSizeHint().width())));
    }

    void toolkitButtonsAreChinese() {
        GoToDialog dialog(0x100);
        auto* buttons = dialog.findChild<QDialogButtonBox*>();
        QVERIFY(buttons);
        QCOMPARE(buttons->button(QDialogButtonBox::Cancel)->text(), QStringLiteral("取消"));
        // Its own texts too, plural ones among them.
        QString problem;
        GoToDialog::parse(QStringLiteral("zz"), 0x100, &problem);
        QVERIFY2(problem.contains(QStringLiteral("不是地址")), qPrintable(problem));
    }

    // The engine's failures come in English; the window words them from their fields.
    void engineFailuresAreChinese_data() {
        QTest::addColumn<ChipFailure>("failure");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("place"); // a pattern
        QTest::addColumn<QStringList>("fragments");
        QTest::newRow("chip missing")
            << ChipFailure::ChipMissing << "读取失败"
            << "^读取 24C16 的 0200H 处失败："
            << QStringList{"器件地址 52H 无应答（NAK）；芯片是否已装好，型号是否为 24C16？",
                           "（此前已读取 512 / 2048 字节）"};
        QTest::newRow("write-protected")
            << ChipFailure::WriteProtected << "写入失败"
            << "第一个在 0010H" << QStringList{"已写入，但校验发现", "（写入 5AH，读回 FFH）"};
        QTest::newRow("pulled out")
            << ChipFailure::PulledOut << "读取失败"
            << "^读取 24C512 的 [0-9A-F]{4}H 处失败：" << QStringList{"适配器已拔出", "字节）"};
    }

    void engineFailuresAreChinese() {
        QFETCH(ChipFailure, failure);
        QFETCH(QString, title);
        QFETCH(QString, place);
        QFETCH(QStringList, fragments);
        sim().reset();
        prepareFailure(failure);
        Window w;
        QVERIFY(runFailure(w, failure));
        QCOMPARE(w.boxes.boxes.size(), 1);
        const MessageBoxRecord box = w.boxes.boxes[0];
        QCOMPARE(box.title, title);
        QVERIFY2(box.text.contains(QRegularExpression(place)), qPrintable(box.text));
        for (const QString& fragment : fragments)
            QVERIFY2(box.text.contains(fragment), qPrintable(box.text));
        const QString line = w->log()->lines().constLast();
        QVERIFY2(line.endsWith(QStringLiteral("失败：") + box.text), qPrintable(line));
        // No English words left: only chip names, hexadecimal and NAK are Latin letters.
        const QRegularExpression english(QStringLiteral("[A-Za-z][a-z]{2,}"));
        QVERIFY2(!line.contains(english), qPrintable(line));
    }

    // The library's reason stays in its own words (English), inside a Chinese sentence:
    // the command that mends the folder reads the same in every language.
    void folderOpenToOthersSaysWhyInChinese() {
        const QByteArray folder = qgetenv("CORVANEX_SIM_STATE_DIR");
        QVERIFY(!folder.isEmpty());
        sim().reset();
        const auto restore = qScopeGuard([&] { ::chmod(folder.constData(), 0700); });
        QCOMPARE(::chmod(folder.constData(), 0755), 0);
        Window w;
        QCOMPARE(w.boxes.boxes.size(), 1);
        const MessageBoxRecord box = w.boxes.boxes[0];
        QCOMPARE(box.title, QStringLiteral("打开失败"));
        QVERIFY2(box.text.startsWith(QStringLiteral("无法打开适配器：")), qPrintable(box.text));
        QVERIFY2(box.text.contains(QStringLiteral("run \"chmod 700 %1\"")
                                       .arg(QString::fromLocal8Bit(folder))),
                 qPrintable(box.text));
    }
};

QTEST_MAIN(TestProgrammerLanguage)
#include "tst_programmer_language.moc"
