// SPDX-License-Identifier: MIT
// Parvex Programmer in Simplified Chinese: its own texts from the translation built with
// it, and the toolkit's standard buttons from the toolkit's translation, both chosen by
// the locale.
#include "GoToDialog.h"
#include "ProgrammerStartup.h"
#include "ProgrammerTestSupport.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QtTest>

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
        // The shortcuts do not change with the language.
        QCOMPARE(w->actions().read->shortcut(), QKeySequence(Qt::Key_F5));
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
};

QTEST_MAIN(TestProgrammerLanguage)
#include "tst_programmer_language.moc"
