// SPDX-License-Identifier: MIT
// Accessible interfaces for a tab strip and a page stack that hold only the tabs on
// show, installed through an accessibility factory for the containers marked for it.
#include "TabsOnShowAccess.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHash>
#include <QPointer>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>

namespace {

// limitTo sets this property on a tab bar and on its page stack. The factory returns null for any
// object without it, so Qt's default interfaces serve every other widget.
const char* const OnShowOnly = "accessibleTabsOnShowOnly";

// One tab of the strip: its caption, place and state, and a Press action that chooses
// it only while it is on show and enabled, as a click does.
class TabOnShow : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    // index_ is the tab's position in the whole strip, not among the shown tabs. If that tab is
    // hidden later, the interface turns invalid instead of moving to another tab.
    TabOnShow(QTabBar* strip, int index) : strip_(strip), index_(index) {}

    // The action interface is the only extra interface this exposes.
    void* interface_cast(QAccessible::InterfaceType type) override {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this)
                                                    : nullptr;
    }
    bool isValid() const override {
        return strip_ && index_ < strip_->count() && strip_->isTabVisible(index_);
    }
    // A tab has no QObject of its own, so Qt reaches it through the strip's interface as its
    // parent.
    QObject* object() const override { return nullptr; }
    QAccessible::Role role() const override { return QAccessible::PageTab; }
    QAccessible::State state() const override {
        QAccessible::State s;
        if (!isValid()) {
            s.invalid = true;
            return s;
        }
        s.selectable = true;
        s.focusable = true;
        s.selected = strip_->currentIndex() == index_;
        // A tab counts as focused only when it is the current tab and the strip itself holds
        // focus.
        s.focused = s.selected && strip_->hasFocus();
        s.disabled = !strip_->isTabEnabled(index_);
        return s;
    }
    QRect rect() const override {
        if (!isValid())
            return {};
        const QRect r = strip_->tabRect(index_);
        // Accessibility clients work in screen coordinates, so the tab's rect is mapped to global
        // coordinates.
        return QRect(strip_->mapToGlobal(r.topLeft()), r.size());
    }
    QString text(QAccessible::Text t) const override {
        if (!isValid())
            return {};
        // Removing the mnemonic marker turns "&Read" into "Read".
        if (t == QAccessible::Name)
            return QString(strip_->tabText(index_)).remove(QLatin1Char('&'));
        if (t == QAccessible::Description)
            return strip_->tabToolTip(index_);
        return {};
    }
    void setText(QAccessible::Text, const QString&) override {}
    QAccessibleInterface* parent() const override {
        return QAccessible::queryAccessibleInterface(strip_);
    }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QWindow* window() const override { return strip_ ? strip_->window()->windowHandle() : nullptr; }

    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& name) override {
        if (name == pressAction() && isValid() && strip_->isTabEnabled(index_))
            strip_->setCurrentIndex(index_);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    QPointer<QTabBar> strip_;
    int index_;
};

// The indexes of the tabs on show, in order.
QList<int> tabsOnShow(const QTabBar* strip) {
    QList<int> shown;
    for (int i = 0; i < strip->count(); ++i) {
        if (strip->isTabVisible(i))
            shown << i;
    }
    return shown;
}

// Child i is the i-th shown tab. For example, with tabs 0, 1 and 2 where tab 1 is hidden, there
// are two children, and child(1) is tab 2.
class StripOnShow : public QAccessibleWidget {
public:
    explicit StripOnShow(QTabBar* strip) : QAccessibleWidget(strip, QAccessible::PageTabList) {}
    // Only the tab interfaces this strip registered in tab() are deleted here.
    ~StripOnShow() override {
        for (const QAccessible::Id id : std::as_const(tabs_))
            QAccessible::deleteAccessibleInterface(id);
    }

    int childCount() const override { return static_cast<int>(tabsOnShow(strip()).size()); }
    QAccessibleInterface* child(int index) const override {
        const QList<int> shown = tabsOnShow(strip());
        return index >= 0 && index < shown.size() ? tab(shown[index]) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        const QList<int> shown = tabsOnShow(strip());
        for (int i = 0; i < shown.size(); ++i) {
            // Only tabs that already have an interface are compared; a tab never asked for cannot
            // be the child given.
            if (tabs_.contains(shown[i]) &&
                QAccessible::accessibleInterface(tabs_.value(shown[i])) == child)
                return i;
        }
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        // The incoming x and y are global coordinates, so they are mapped into the strip before
        // the tab rects are tested.
        const QPoint at = strip()->mapFromGlobal(QPoint(x, y));
        for (int i : tabsOnShow(strip())) {
            if (strip()->tabRect(i).contains(at))
                return tab(i);
        }
        return nullptr;
    }
    QAccessibleInterface* focusChild() const override {
        // Nothing has focus unless the strip does and its current tab is shown.
        if (!strip()->hasFocus() || !strip()->isTabVisible(strip()->currentIndex()))
            return nullptr;
        return tab(strip()->currentIndex());
    }

private:
    QTabBar* strip() const { return static_cast<QTabBar*>(object()); }
    // Each strip index gets one registered interface, made the first time it is asked for. If that
    // interface is deleted elsewhere, accessibleInterface finds nothing and a fresh one is made
    // and cached.
    QAccessibleInterface* tab(int index) const {
        if (QAccessibleInterface* known = QAccessible::accessibleInterface(tabs_.value(index)))
            return known;
        auto* made = new TabOnShow(strip(), index);
        tabs_.insert(index, QAccessible::registerAccessibleInterface(made));
        return made;
    }

    // Declared mutable because tab() fills it from inside const queries.
    mutable QHash<int, QAccessible::Id> tabs_;
};

// The page stack of the tab container: the pages of the tabs on show.
class PagesOnShow : public QAccessibleWidget {
public:
    // tabs is null when the stack's parent is not a QTabWidget. pages() is then empty, so the
    // stack reports no children.
    PagesOnShow(QStackedWidget* stack, QTabWidget* tabs)
        : QAccessibleWidget(stack, QAccessible::LayeredPane), tabs_(tabs) {}

    int childCount() const override { return static_cast<int>(pages().size()); }
    QAccessibleInterface* child(int index) const override {
        const QList<QWidget*> shown = pages();
        return index >= 0 && index < shown.size()
                   ? QAccessible::queryAccessibleInterface(shown[index])
                   : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        // indexOf gives -1 for a page of a hidden tab and for an object that is not a widget.
        return child ? static_cast<int>(pages().indexOf(qobject_cast<QWidget*>(child->object())))
                     : -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        for (QWidget* page : pages()) {
            // A stack shows only its current page, so the visibility test lets the hit test find
            // that page alone.
            if (page->isVisible() &&
                QRect(page->mapToGlobal(QPoint()), page->size()).contains(QPoint(x, y)))
                return QAccessible::queryAccessibleInterface(page);
        }
        return nullptr;
    }

private:
    QList<QWidget*> pages() const {
        QList<QWidget*> shown;
        if (!tabs_)
            return shown;
        for (int i : tabsOnShow(tabs_->tabBar()))
            shown << tabs_->widget(i);
        return shown;
    }

    QPointer<QTabWidget> tabs_;
};

QAccessibleInterface* onShowFactory(const QString& key, QObject* object) {
    if (!object || !object->property(OnShowOnly).toBool())
        return nullptr;
    if (key == QLatin1String("QTabBar"))
        return new StripOnShow(static_cast<QTabBar*>(object));
    if (key == QLatin1String("QStackedWidget")) {
        auto* stack = static_cast<QStackedWidget*>(object);
        // qobject_cast yields null when the stack's parent is not a QTabWidget.
        return new PagesOnShow(stack, qobject_cast<QTabWidget*>(stack->parentWidget()));
    }
    return nullptr;
}

} // namespace

namespace TabsOnShowAccess {

void limitTo(QTabWidget* tabs) {
    // The static initializer installs the factory once per process, on the first call, however
    // many containers are limited.
    static const bool installed = [] {
        QAccessible::installFactory(onShowFactory);
        return true;
    }();
    Q_UNUSED(installed);
    tabs->tabBar()->setProperty(OnShowOnly, true);
    // Only the tab widget's own direct stack is marked. A stack nested inside a page keeps Qt's
    // default interface.
    if (auto* stack = tabs->findChild<QStackedWidget*>(QString(), Qt::FindDirectChildrenOnly))
        stack->setProperty(OnShowOnly, true);
}

} // namespace TabsOnShowAccess
