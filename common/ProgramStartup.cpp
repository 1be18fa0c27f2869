// SPDX-License-Identifier: MIT
// Start-up integration shared by both programs.
#include "ProgramStartup.h"

#include <QApplication>
#include <QEvent>
#include <QFont>
#include <QFontDatabase>
#include <QIcon>
#include <QLibraryInfo>
#include <QPointer>
#include <QRawFont>
#include <QTimer>
#include <QTranslator>
#include <QWindow>

#include <cstdio>
#include <vector>

namespace {

// Characters of texts both programs show; a font with all of them draws every screen
// of either (the rest are ASCII, which every font has).
const QString SampleText = QStringLiteral("设备已插上拔出打开失败确定取消读写长度地址数据器件");

// The launcher icons, built into the program from packaging/icons, so that a window
// has its icon in the build tree too and before the icon theme knows the program.
QIcon launcherIcon(const QString& id) {
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/launcher-icons/%1-%2.png").arg(id).arg(size),
                     QSize(size, size));
    return icon;
}

// Watches the application's events for the first expose of a window; the window paints
// and flushes its first frame while handling it, and the work waiting runs right after.
class FirstFrameWatch : public QObject {
public:
    static FirstFrameWatch& instance() {
        static QPointer<FirstFrameWatch> watch;
        if (!watch) {
            watch = new FirstFrameWatch(QCoreApplication::instance());
            QCoreApplication::instance()->installEventFilter(watch);
        }
        return *watch;
    }
    void add(std::function<void()> work) { waiting_.push_back(std::move(work)); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Expose && watched->isWindowType() &&
            static_cast<QWindow*>(watched)->isExposed() && !waiting_.empty()) {
            // A zero timer runs once this event, and with it the frame, is done.
            QTimer::singleShot(0, this, [this] {
                std::vector<std::function<void()>> work;
                work.swap(waiting_);
                for (auto& w : work)
                    w();
            });
        }
        return false;
    }

private:
    using QObject::QObject;
    std::vector<std::function<void()>> waiting_;
};

bool coversAll(const QRawFont& font, const QList<uint>& characters) {
    for (uint c : characters)
        if (!font.supportsCharacter(c))
            return false;
    return true;
}

} // namespace

QString launcherId(ProgramLauncher launcher) {
    return launcher == ProgramLauncher::Tabs ? QStringLiteral("example.corvane.Parvex.Tabs")
                                             : QStringLiteral("example.corvane.Parvex.Sheet");
}

bool loadToolkitChineseTexts(QApplication& app) {
    auto* translator = new QTranslator(&app);
    if (!translator->load(QStringLiteral("qtbase_zh_CN"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    QApplication::installTranslator(translator);
    return true;
}

QString missingFontWarning(const QString& text) {
    const QList<uint> characters = text.toUcs4();
    // Only fonts that claim Chinese are looked at closely: opening every font's
    // character map would cost the start-up more than the check is worth.
    for (const QString& family : QFontDatabase::families(QFontDatabase::SimplifiedChinese)) {
        if (coversAll(QRawFont::fromFont(QFont(family), QFontDatabase::SimplifiedChinese),
                      characters))
            return {};
    }
    return QStringLiteral("%1: no installed font has the Chinese characters of this program's "
                          "texts, so they show as boxes; install fonts-noto-cjk, "
                          "fonts-wqy-microhei or fonts-wqy-zenhei")
        .arg(QCoreApplication::applicationName());
}

void afterFirstFrame(std::function<void()> work) {
    FirstFrameWatch::instance().add(std::move(work));
}

void startUpProgram(QApplication& app, ProgramLauncher launcher) {
    const QString id = launcherId(launcher);
    QGuiApplication::setDesktopFileName(id);
    loadToolkitChineseTexts(app);
    afterFirstFrame([id] {
        // Windows without an icon of their own take it up now.
        QApplication::setWindowIcon(launcherIcon(id));
        const QString warning = missingFontWarning(SampleText);
        if (!warning.isEmpty())
            std::fprintf(stderr, "%s\n", qUtf8Printable(warning));
    });
}
