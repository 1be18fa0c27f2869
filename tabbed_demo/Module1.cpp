// SPDX-License-Identifier: MIT
// The connection state, the adapter the handlers call, and the path of plug events
// from the library's thread to the user-interface thread.
#include "Module1.h"

#include "ApiAdapter.h"
#include "MessageBoxGate.h"
#include "WaitCursorAdapter.h"

#include <QCoreApplication>
#include <QObject>
#include <QPointer>

#include <atomic>

namespace Module1 {

int32_t DevIndex = 0;
int16_t DevOpened = False;
int32_t EepromType = 0;

namespace {

Adapter* replacement = nullptr;
ApiAdapter* replacementLibrary = nullptr;

ApiAdapter& library() {
    static ApiAdapter loaded(loadCorvaneLibraryByName);
    return loaded;
}

// Receives the codes posted from the library's thread and hands them on to the
// current target. It is never deleted, since the library's thread may hold its address
// after every form is gone; a code posted after its target was deleted is dropped.
class NotifyRelay : public QObject {
public:
    QPointer<QObject> target;

protected:
    void customEvent(QEvent* event) override {
        if (event->type() == DeviceNotifyEvent::eventType() && target)
            QCoreApplication::sendEvent(target, event);
    }
};

NotifyRelay* relayObject = nullptr; // user-interface thread only
std::atomic<QObject*> postTarget{nullptr};

} // namespace

Adapter& adapter() {
    static WaitCursorAdapter busyWhileCalling(
        []() -> Adapter& { return replacement ? *replacement : library(); });
    return busyWhileCalling;
}

void setAdapter(Adapter* adapter, ApiAdapter* library) {
    replacement = adapter;
    replacementLibrary = adapter ? library : nullptr;
}

QString libraryLoadError() {
    ApiAdapter* lib = &library();
    if (replacement)
        lib = replacementLibrary ? replacementLibrary : dynamic_cast<ApiAdapter*>(replacement);
    return lib ? QString::fromStdString(lib->loadError()) : QString();
}

QString LengthLimitMessage() {
    return QStringLiteral("长度超出范围，最大为1000H！");
}

QString AddressLimitMessage() {
    return QStringLiteral("地址超出范围，最大为7FFFFFFFH！");
}

bool LengthOutOfRange(int32_t length, bool tooLarge) {
    return tooLarge || length > TransferBufferSize;
}

bool Succeeded(int32_t result) {
    return static_cast<int16_t>(result & 0xFFFF) != 0;
}

void Warn(QWidget* parent, const QString& text, const QString& title) {
    showMessageBox(parent, text, title, QMessageBox::Warning, QMessageBox::Ok);
}

QEvent::Type DeviceNotifyEvent::eventType() {
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

void NotifyRoutine(uint32_t eventCode) {
    if (QObject* relay = postTarget.load(std::memory_order_acquire))
        QCoreApplication::postEvent(relay, new DeviceNotifyEvent(eventCode));
}

void setNotifyTarget(QObject* target) {
    DeviceNotifyEvent::eventType(); // registered here, not first on the library's thread
    if (!relayObject) {
        relayObject = new NotifyRelay;
        postTarget.store(relayObject, std::memory_order_release);
    }
    // Codes still queued for an earlier target are not this one's.
    if (relayObject->target != target)
        QCoreApplication::removePostedEvents(relayObject, DeviceNotifyEvent::eventType());
    relayObject->target = target;
}

} // namespace Module1
