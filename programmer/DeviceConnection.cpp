// SPDX-License-Identifier: MIT
// Opening the adapter and following its plug events.
#include "DeviceConnection.h"

#include "Adapter.h"
#include "ApiAdapter.h"
#include "BusDiagnostics.h"
#include "LinuxCalls.h"

#include <QCoreApplication>
#include <QPointer>

#include <atomic>

namespace {

// Receives the codes the library posts from its own thread. It is never deleted, since
// the library's thread may hold its address after the window is gone; a code that
// arrives when no connection is current is dropped.
class PlugRelay : public QObject {
public:
    QPointer<DeviceConnection> target;
};

PlugRelay* relay = nullptr; // user-interface thread only
std::atomic<QObject*> postTarget{nullptr};

void notifyRoutine(uint32_t code) {
    QObject* to = postTarget.load(std::memory_order_acquire);
    if (!to)
        return;
    // Queued: the code is handled on the relay's thread, the user-interface thread.
    QMetaObject::invokeMethod(
        to,
        [to, code] {
            if (auto* r = static_cast<PlugRelay*>(to); r->target)
                r->target->handlePlugEvent(code);
        },
        Qt::QueuedConnection);
}

void setRelayTarget(DeviceConnection* connection) {
    if (!relay) {
        relay = new PlugRelay;
        postTarget.store(relay, std::memory_order_release);
    }
    relay->target = connection;
}

} // namespace

DeviceConnection::DeviceConnection(Adapter& adapter, ApiAdapter* library, uint32_t deviceIndex,
                                   QObject* parent)
    : QObject(parent), libraryAdapter_(adapter), adapter_(&adapter), library_(library),
      index_(deviceIndex) {}

DeviceConnection::~DeviceConnection() {
    if (registered_)
        libraryAdapter_.Corvane_SetDeviceNotify(index_, "", nullptr);
    if (relay && relay->target == this)
        relay->target = nullptr;
    if (open_)
        adapter_->Corvane_CloseDevice(index_);
}

parvex::i2cdev::LinuxCalls& DeviceConnection::system() const {
    return system_ ? *system_ : parvex::i2cdev::linuxCalls();
}

QString DeviceConnection::useAdapter(uint32_t index) {
    return moveTo(nullptr, index);
}

QString DeviceConnection::useBus(std::unique_ptr<Adapter> bus) {
    return moveTo(std::move(bus), 0);
}

QString DeviceConnection::moveTo(std::unique_ptr<Adapter> bus, uint32_t index) {
    if (registered_)
        libraryAdapter_.Corvane_SetDeviceNotify(index_, "", nullptr);
    registered_ = false;
    if (open_)
        adapter_->Corvane_CloseDevice(index_);
    pendingEvent_ = -1;
    bus_ = std::move(bus);
    adapter_ = bus_ ? bus_.get() : &libraryAdapter_;
    index_ = index;
    if (!started_) {
        open_ = false;
        return {};
    }
    return start();
}

QString DeviceConnection::start() {
    started_ = true;
    if (bus_) {
        const bool opened = bus_->Corvane_OpenDevice(0) != CORVANE_INVALID_HANDLE;
        setOpen(opened);
        // A bus that is not there is as an adapter pulled out: the state says it. What
        // keeps one that is there closed (no permission) is said.
        const auto* said = dynamic_cast<const BusDiagnostics*>(bus_.get());
        if (opened || !said || said->lastFailure().fault == BusFault::NoBus ||
            said->lastFailure().fault == BusFault::Gone)
            return {};
        return QString::fromStdString(said->lastFailure().message);
    }
    if (library_) {
        const std::string error = library_->loadError();
        if (!error.empty()) {
            setOpen(false);
            return tr("The adapter library %1 could not be loaded: %2")
                .arg(QStringLiteral(CORVANEX_LIBRARY_NAME), QString::fromStdString(error));
        }
    }
    setRelayTarget(this);
    registered_ = adapter_->Corvane_SetDeviceNotify(index_, "", notifyRoutine) != 0;
    setOpen(adapter_->Corvane_OpenDevice(index_) != CORVANE_INVALID_HANDLE);
    const QString reason = open_ ? QString() : lastCallFailure();
    const QString notFollowed =
        registered_ ? QString()
                    : tr("The adapter library does not report plugging in and pulling out; "
                         "the window may not follow the adapter.");
    if (reason.isEmpty())
        return notFollowed;
    const QString cannotOpen = tr("The adapter could not be opened: %1").arg(reason);
    return notFollowed.isEmpty() ? cannotOpen : cannotOpen + QStringLiteral("\n\n") + notFollowed;
}

void DeviceConnection::setBusy(bool busy) {
    busy_ = busy;
    emit busyChanged(busy);
    if (!busy)
        applyPending();
}

void DeviceConnection::handlePlugEvent(uint32_t code) {
    if (code != CORVANE_EVENT_ATTACHED && code != CORVANE_EVENT_REMOVED)
        return;
    pendingEvent_ = code;
    if (code == CORVANE_EVENT_REMOVED && open_) {
        // The window greys out at once; the library is closed when no call is in flight.
        open_ = false;
        emit stateChanged(false);
    }
    if (!busy_)
        applyPending();
}

void DeviceConnection::applyPending() {
    if (pendingEvent_ < 0)
        return;
    const auto code = static_cast<uint32_t>(pendingEvent_);
    pendingEvent_ = -1;
    // Whatever state the window shows, the library's is brought to match the event.
    adapter_->Corvane_CloseDevice(index_);
    if (code == CORVANE_EVENT_REMOVED) {
        setOpen(false);
        return;
    }
    const bool opened = adapter_->Corvane_OpenDevice(index_) != CORVANE_INVALID_HANDLE;
    setOpen(opened);
    if (!opened)
        emit openFailed(lastCallFailure());
}

// Read right after the failed call, on the same thread: the library keeps it per thread.
// A bus has its own words (BusDiagnostics); the library's are for the library's adapter.
QString DeviceConnection::lastCallFailure() const {
    return library_ && !bus_ ? QString::fromStdString(library_->lastCallFailure()) : QString();
}

void DeviceConnection::setOpen(bool open) {
    const bool changed = open != open_;
    open_ = open;
    if (changed)
        emit stateChanged(open);
}
