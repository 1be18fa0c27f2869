// SPDX-License-Identifier: MIT
// The start-up integration of both programs: launcher id and window icon, the toolkit's
// standard buttons in Chinese on a real box, and the warning when no font has the
// Chinese characters.
#include "MessageBoxGate.h"
#include "ProgramStartup.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QMessageBox>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

namespace {

const QString WarningMark = QStringLiteral("no installed font has the Chinese characters");

// Debian's files of one font without and one font with Chinese characters.
const QString LatinFont = QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
const QString ChineseFont = QStringLiteral("/usr/share/fonts/truetype/wqy/wqy-microhei.ttc");

} // namespace

class ProgramStartupTest : public QObject {
    Q_OBJECT

private slots:
    void launcherAndIcon_data() {
        QTest::addColumn<ProgramLauncher>("launcher");
        QTest::addColumn<QString>("desktopFile");
        QTest::newRow("tabbed demo") << ProgramLauncher::Tabs << "example.corvane.Parvex.Tabs";
        QTest::newRow("sheet demo") << ProgramLauncher::Sheet << "example.corvane.Parvex.Sheet";
    }
    void launcherAndIcon() {
        QFETCH(ProgramLauncher, launcher);
        QFETCH(QString, desktopFile);
        auto* app = qApp;
        QApplication::setWindowIcon(QIcon());
        startUpProgram(*app, launcher);
        QCOMPARE(QGuiApplication::desktopFileName(), desktopFile);
        // The packaged launcher exists under that name.
        QVERIFY(QFile::exists(QStringLiteral(PARVEX_PACKAGING_DIR "/%1.desktop").arg(desktopFile)));

        // A window that sets no icon of its own, as the sheet's, shows the launcher's
        // once its first frame is drawn.
        QWidget window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_VERIFY(!window.windowIcon().isNull());
        const QIcon icon = window.windowIcon();
        QVERIFY(!icon.isNull());
        const QList<QSize> sizes = icon.availableSizes();
        for (int size : {16, 32, 48, 256})
            QVERIFY2(sizes.contains(QSize(size, size)), qPrintable(QString::number(size)));
        const auto format = QImage::Format_ARGB32_Premultiplied;
        const QImage shown = icon.pixmap(QSize(48, 48)).toImage().convertToFormat(format);
        const QImage packaged =
            QImage(QStringLiteral(PARVEX_PACKAGING_DIR "/icons/%1-48.png").arg(desktopFile))
                .convertToFormat(format);
        QVERIFY(!packaged.isNull());
        QCOMPARE(shown.size(), packaged.size());
        QCOMPARE(shown, packaged);
    }

    // A real box through the programs' gate: its standard buttons read 确定 and 取消
    // whatever the locale, while the program's own title and text stay as given.
    void standardButtonsInChinese_data() {
        QTest::addColumn<QString>("locale");
        QTest::newRow("C") << "C";
        QTest::newRow("English") << "en_US";
        QTest::newRow("German") << "de_DE";
        QTest::newRow("Chinese") << "zh_CN";
    }
    void standardButtonsInChinese() {
        QFETCH(QString, locale);
        QLocale::setDefault(QLocale(locale));
        startUpProgram(*qApp, ProgramLauncher::Sheet);

        QString okText, cancelText, title, text;
        bool seen = false;
        QTimer::singleShot(0, this, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            seen = true;
            okText = box->button(QMessageBox::Ok)->text();
            cancelText = box->button(QMessageBox::Cancel)->text();
            title = box->windowTitle();
            text = box->text();
            box->button(QMessageBox::Cancel)->click();
        });
        const auto answer =
            showMessageBox(nullptr, QStringLiteral("打开设备失败!"), QStringLiteral("Parvex DEMO"),
                           QMessageBox::NoIcon, QMessageBox::Ok | QMessageBox::Cancel);
        QVERIFY(seen);
        QCOMPARE(answer, QMessageBox::Cancel);
        QCOMPARE(okText, QStringLiteral("确定"));
        QCOMPARE(cancelText, QStringLiteral("取消"));
        QCOMPARE(title, QStringLiteral("Parvex DEMO"));
        QCOMPARE(text, QStringLiteral("打开设备失败!"));
    }

    // The start-up under a font configuration with only the given fonts: one warning
    // line on stderr when none has the Chinese characters, none otherwise.
    void fontWarning_data() {
        QTest::addColumn<QStringList>("fonts");
        QTest::addColumn<int>("warnings");
        QTest::newRow("no font at all") << QStringList() << 1;
        QTest::newRow("Latin font only") << QStringList{LatinFont} << 1;
        QTest::newRow("Chinese font") << QStringList{ChineseFont} << 0;
        QTest::newRow("Latin and Chinese fonts") << QStringList{LatinFont, ChineseFont} << 0;
    }
    void fontWarning() {
        QFETCH(QStringList, fonts);
        QFETCH(int, warnings);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QVERIFY(QDir(dir.path()).mkpath("fonts"));
        for (const QString& font : fonts) {
            if (!QFile::exists(font))
                QSKIP(qPrintable(font + " is not installed"));
            QVERIFY(QFile::link(font, dir.filePath("fonts/" + QFileInfo(font).fileName())));
        }
        QFile conf(dir.filePath("fonts.conf"));
        QVERIFY(conf.open(QIODevice::WriteOnly));
        conf.write(QStringLiteral("<?xml version=\"1.0\"?>\n<fontconfig><dir>%1</dir>"
                                  "<cachedir>%2</cachedir></fontconfig>\n")
                       .arg(dir.filePath("fonts"), dir.filePath("cache"))
                       .toUtf8());
        conf.close();

        QProcess probe;
        auto env = QProcessEnvironment::systemEnvironment();
        env.insert("FONTCONFIG_FILE", conf.fileName());
        env.insert("QT_QPA_PLATFORM", "offscreen");
        probe.setProcessEnvironment(env);
        probe.start(QStringLiteral(STARTUP_PROBE), {});
        QVERIFY(probe.waitForFinished(60000));
        QCOMPARE(probe.exitStatus(), QProcess::NormalExit);
        QCOMPARE(probe.exitCode(), 0);
        const QStringList lines = QString::fromUtf8(probe.readAllStandardError()).split('\n');
        const QStringList ours = lines.filter(WarningMark);
        QCOMPARE(ours.size(), warnings);
        for (const QString& line : ours) {
            QVERIFY2(line.startsWith("startup_probe: "), qPrintable(line));
            QVERIFY2(line.contains("fonts-noto-cjk"), qPrintable(line));
        }
    }
};

QTEST_MAIN(ProgramStartupTest)
#include "tst_program_startup.moc"
