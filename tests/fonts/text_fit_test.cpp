// SPDX-License-Identifier: MIT
// Every fixed text of both programs' windows shows whole with the fonts installed, and
// the sheet's frames keep clear of its labels with their captions on the frame line.
// CTest runs it once per accepted CJK font and locale, with fontconfig pointed at that
// font alone (fonts.conf beside this file).
//
// Pixel checks, independent of how the windows place their texts: each text is painted
// red in the real window, and the red it leaves must be as high and as wide as the same
// text painted red with nothing around it. A text clipped by its own rectangle, cut by
// the window's edge or covered by another control leaves less.
#include "CtrlSheet.h"
#include "EeprPage.h"
#include "HostDlg.h"
#include "I2CSPage.h"
#include "OtherPage.h"
#include "frmMain.h"

#include <QAbstractButton>
#include <QFontInfo>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QtTest>

#include <functional>

namespace {

const QColor Ink(255, 0, 0);

bool isInk(QRgb p) {
    return qRed(p) - qGreen(p) > 100 && qRed(p) - qBlue(p) > 100;
}

// The bounding box of the red pixels of image inside area.
QRect inkBox(const QImage& image, const QRect& area) {
    QRect box;
    const QRect r = area.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y) {
        for (int x = r.left(); x <= r.right(); ++x) {
            if (isInk(image.pixel(x, y)))
                box |= QRect(x, y, 1, 1);
        }
    }
    return box;
}

QImage shot(QWidget* window) {
    return window->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// The text painted red alone, on the window's background, with room all round.
QRect inkAlone(const QFont& font, const QString& text, int wrapWidth) {
    const QFontMetrics fm(font);
    const int width = wrapWidth > 0 ? wrapWidth : fm.horizontalAdvance(text) + 4 * fm.height();
    QImage image(width + 4 * fm.height(), 12 * fm.height() + 40, QImage::Format_RGB32);
    image.fill(QColor(239, 239, 239));
    QPainter p(&image);
    p.setFont(font);
    p.setPen(Ink);
    const int flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip |
                      (wrapWidth > 0 ? Qt::TextWordWrap : Qt::TextSingleLine);
    p.drawText(QRect(2 * fm.height(), 2 * fm.height(), width, image.height()), flags, text);
    p.end();
    return inkBox(image, image.rect());
}

// Paints w's texts red (all colour groups), leaving its children as they were.
class RedText {
public:
    explicit RedText(QWidget* w) : w_(w) {
        for (QWidget* child : w->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
            if (!child->testAttribute(Qt::WA_SetPalette)) {
                child->setPalette(child->palette());
                kept_ << child;
            }
        }
        QPalette p = w->palette();
        for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            for (auto role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
                p.setColor(group, role, Ink);
        }
        w->setPalette(p);
    }
    ~RedText() {
        w_->setPalette(QPalette());
        for (QWidget* child : std::as_const(kept_))
            child->setPalette(QPalette());
    }

private:
    QWidget* w_;
    QList<QWidget*> kept_;
};

// The text a control shows and how it is laid out, or an empty text for none.
struct Shown {
    QString text;
    int wrapWidth = 0;
};

Shown shownText(QWidget* w) {
    if (auto* label = qobject_cast<QLabel*>(w))
        return {label->text(), label->wordWrap() ? label->contentsRect().width() : 0};
    if (auto* button = qobject_cast<QAbstractButton*>(w))
        return {button->text()};
    if (auto* box = qobject_cast<QGroupBox*>(w))
        return {box->title()};
    return {};
}

QString describe(QWidget* w, const QString& text) {
    return QStringLiteral("%1 \"%2\" at %3,%4 %5x%6 in %7 (%8)")
        .arg(w->metaObject()->className(), text)
        .arg(w->x())
        .arg(w->y())
        .arg(w->width())
        .arg(w->height())
        .arg(QFontInfo(w->font()).family())
        .arg(w->font().pixelSize() > 0 ? w->font().pixelSize() : QFontInfo(w->font()).pixelSize());
}

// What is wrong with the texts of the visible controls under root, as window shows them.
QStringList textsNotWhole(QWidget* window, QWidget* root) {
    QStringList problems;
    QList<QWidget*> controls = root->findChildren<QWidget*>();
    controls.prepend(root);
    int checked = 0;
    for (QWidget* w : std::as_const(controls)) {
        const Shown shown = shownText(w);
        if (shown.text.trimmed().isEmpty() || !w->isVisibleTo(window))
            continue;
        const QString text = QString(shown.text).remove(QLatin1Char('&'));
        const QRect expected = inkAlone(w->font(), text, shown.wrapWidth);
        RedText red(w);
        const QRect area(w->mapTo(window, QPoint()), w->size());
        const QRect seen = inkBox(shot(window), area);
        const QString what = describe(w, text);
        if (seen.height() < expected.height() - 1 || seen.width() < expected.width() - 1) {
            problems << QStringLiteral("cut (%1x%2 of %3x%4 pixels): ")
                                .arg(seen.width())
                                .arg(seen.height())
                                .arg(expected.width())
                                .arg(expected.height()) +
                            what;
        }
        ++checked;
    }
    if (checked == 0)
        problems << QStringLiteral("no text found under ") + root->objectName();
    return problems;
}

// The tab captions of a strip, each painted red in turn.
QStringList tabsNotWhole(QWidget* window, QTabBar* strip) {
    QStringList problems;
    for (int i = 0; i < strip->count(); ++i) {
        if (!strip->isTabVisible(i))
            continue;
        const QRect expected = inkAlone(strip->font(), strip->tabText(i), 0);
        const QColor before = strip->tabTextColor(i);
        strip->setTabTextColor(i, Ink);
        const QRect tab(strip->mapTo(window, strip->tabRect(i).topLeft()),
                        strip->tabRect(i).size());
        const QRect seen = inkBox(shot(window), tab);
        strip->setTabTextColor(i, before);
        const QString what = QStringLiteral("tab \"%1\"").arg(strip->tabText(i));
        if (seen.height() < expected.height() - 1 || seen.width() < expected.width() - 1) {
            problems << QStringLiteral("cut (%1x%2 of %3x%4 pixels): ")
                                .arg(seen.width())
                                .arg(seen.height())
                                .arg(expected.width())
                                .arg(expected.height()) +
                            what;
        }
    }
    return problems;
}

// The pixels a frame adds to window: frame lines and caption.
QImage frameInk(QWidget* window, QGroupBox* box) {
    const QImage with = shot(window);
    box->hide();
    const QImage without = shot(window);
    box->show();
    QImage ink(with.size(), QImage::Format_Mono);
    ink.fill(0);
    for (int y = 0; y < with.height(); ++y) {
        for (int x = 0; x < with.width(); ++x) {
            const QRgb a = with.pixel(x, y);
            const QRgb b = without.pixel(x, y);
            if (qAbs(qGray(a) - qGray(b)) > 24)
                ink.setPixel(x, y, 1);
        }
    }
    return ink;
}

// Where a frame's caption is off its top line, or a label's text touches a frame.
QStringList framesAgainstLabels(QWidget* window, QWidget* page) {
    QStringList problems;
    const QList<QGroupBox*> boxes = page->findChildren<QGroupBox*>();
    const QList<QLabel*> labels = page->findChildren<QLabel*>();
    for (QGroupBox* box : boxes) {
        if (!box->isVisibleTo(window))
            continue;
        const QImage ink = frameInk(window, box);
        const QRect area(box->mapTo(window, QPoint()), box->size());
        // The top line: the highest frame pixel at the right end, away from the caption.
        int lineY = -1;
        for (int y = area.top(); y <= area.bottom() && lineY < 0; ++y) {
            if (ink.pixelIndex(area.right() - 4, y))
                lineY = y;
        }
        if (lineY < 0) {
            problems << "no top line: " + describe(box, box->title());
            continue;
        }
        if (!box->title().trimmed().isEmpty()) {
            RedText red(box);
            const QRect caption = inkBox(shot(window), area);
            if (!(caption.top() < lineY && lineY < caption.bottom())) {
                problems << QStringLiteral("caption rows %1..%2, frame line at %3: ")
                                    .arg(caption.top())
                                    .arg(caption.bottom())
                                    .arg(lineY) +
                                describe(box, box->title());
            }
        }
        for (QLabel* label : labels) {
            if (!label->isVisibleTo(window) || label->text().trimmed().isEmpty())
                continue;
            const QRect labelArea(label->mapTo(window, QPoint()), label->size());
            if (!labelArea.intersects(area))
                continue;
            // The text's own rectangle: as wide as the text, as tall as its lines.
            const QFontMetrics fm(label->font());
            const int textWidth = std::min(label->width(), fm.horizontalAdvance(label->text()));
            const QRect r =
                QRect(labelArea.topLeft(), QSize(textWidth, std::min(label->height(), fm.height())))
                    .intersected(ink.rect());
            int touching = 0;
            for (int y = r.top(); y <= r.bottom(); ++y) {
                for (int x = r.left(); x <= r.right(); ++x) {
                    if (ink.pixelIndex(x, y))
                        ++touching;
                }
            }
            if (touching > 0) {
                problems << QStringLiteral("%1 pixels of the frame \"%2\" run through ")
                                    .arg(touching)
                                    .arg(box->title()) +
                                describe(label, label->text());
            }
        }
    }
    return problems;
}

void verifyNone(const QStringList& problems) {
    for (const QString& p : problems)
        qWarning().noquote() << p;
    QVERIFY2(problems.isEmpty(), qPrintable(QString::number(problems.size()) + " problems"));
}

} // namespace

class TextFitTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        // Which fonts this run has, for whoever reads a failure.
        qInfo() << "LANG" << qgetenv("LANG") << "application font"
                << QFontInfo(QApplication::font()).family()
                << "CJK in it:" << QFontInfo(QFont(QApplication::font().family())).family();
    }

    void tabbedDemoTabs_data() {
        QTest::addColumn<int>("tab");
        for (int i = 0; i < 5; ++i)
            QTest::addRow("tab %d", i) << i;
    }
    void tabbedDemoTabs() {
        QFETCH(int, tab);
        frmMain form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.SSTab1->setCurrentIndex(tab);
        QWidget* page = form.SSTab1->widget(tab);
        qInfo() << "tab strip" << form.SSTab1->tabBar()->geometry() << "page" << page->geometry();
        QStringList problems =
            textsNotWhole(&form, page) + tabsNotWhole(&form, form.SSTab1->tabBar());
        // The page holds its frames whole.
        for (QGroupBox* box :
             page->findChildren<QGroupBox*>(QString(), Qt::FindDirectChildrenOnly)) {
            if (!page->rect().contains(box->geometry()))
                problems << "frame out of its page: " + describe(box, box->title());
        }
        verifyNone(problems);
    }

    void sheetDemoPages() {
        CHostDlg host;
        COtherPage other;
        CI2CSPage stream;
        CEeprPage eeprom;
        CCtrlSheet sheet(QStringLiteral("Parvex"));
        for (CDevicePage* page : std::initializer_list<CDevicePage*>{&other, &stream, &eeprom}) {
            page->m_pHost = &host;
            sheet.AddPage(page);
        }
        bool ran = false;
        QStringList problems;
        QTimer::singleShot(0, &sheet, [&] {
            ran = true;
            for (int i = 0; i < sheet.GetPageCount(); ++i) {
                sheet.SetActivePage(i);
                QWidget* page = sheet.GetPage(i)->GetSafeHwnd();
                problems += textsNotWhole(&sheet, page) + framesAgainstLabels(&sheet, page);
            }
            problems += tabsNotWhole(&sheet, sheet.GetTabControl()->tabBar());
            for (int id : {IDOK, IDCANCEL, ID_APPLY_NOW, IDHELP})
                problems += textsNotWhole(&sheet, sheet.GetDlgItem(id));
            sheet.reject();
        });
        sheet.DoModal();
        QVERIFY(ran);
        verifyNone(problems);
    }
};

QTEST_MAIN(TextFitTest)
#include "text_fit_test.moc"
