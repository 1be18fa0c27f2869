// SPDX-License-Identifier: MIT
// The connection to the adapter: the library loaded by name, the device opened and
// closed as it is plugged in and pulled out, and the plug events brought from the
// library's thread to the user-interface thread. The open/closed state changes here
// only, and the window follows stateChanged. Instead of an adapter it may use a Linux I2C
// bus, whose coming and going is handed in as the same plug events.
#pragma once

#include <QObject>
#include <QString>

#include <cstdint>
#include <memory>

class Adapter;
class ApiAdapter;

namespace parvex::i2cdev {
class LinuxCalls;
}

class DeviceConnection : public QObject {
    Q_OBJECT
public:
    // `adapter` is what every call goes through; `library` (when it wraps the loaded
    // library) tells why loading failed.
    DeviceConnection(Adapter& adapter, ApiAdapter* library, uint32_t deviceIndex = 0,
                     QObject* parent = nullptr);
    ~DeviceConnection() override;

    // Loads the library, opens the device and registers for plug events. Returns what
    // went wrong for the user, or an empty text. The state is known either way.
    QString start();

    bool isOpen() const { return open_; }
    uint32_t deviceIndex() const { return index_; }
    Adapter& adapter() { return *adapter_; }
    bool onBus() const { return bus_ != nullptr; }
    // Where Linux I2C buses are found and opened: Linux's own unless a test stands in.
    parvex::i2cdev::LinuxCalls& system() const;
    void setSystem(parvex::i2cdev::LinuxCalls& system) { system_ = &system; }

    // Moves to adapter `index` of the library, or to `bus` (kept here): the one in use is
    // closed, and once started the new one is opened. On a bus, plug events come from
    // whoever watches it. Not while busy. Returns what went wrong for the user, or "".
    QString useAdapter(uint32_t index);
    QString useBus(std::unique_ptr<Adapter> bus);

    // While a transfer runs on another thread, opening and closing wait for its end, so
    // that the library is never closed under a call in flight.
    void setBusy(bool busy);
    bool isBusy() const { return busy_; }

    // Called on the user-interface thread with a plug-event code; public for the relay.
    void handlePlugEvent(uint32_t code);

signals:
    void stateChanged(bool open);
    // The adapter was plugged in but could not be opened; `reason` is the library's words
    // on why and what to do, empty when it does not tell.
    void openFailed(const QString& reason);
    void busyChanged(bool busy);

private:
    void applyPending();
    void setOpen(bool open);
    QString moveTo(std::unique_ptr<Adapter> bus, uint32_t index);
    QString lastCallFailure() const;

    Adapter& libraryAdapter_;
    Adapter* adapter_; // the library's, or bus_
    std::unique_ptr<Adapter> bus_;
    bool started_ = false;
    parvex::i2cdev::LinuxCalls* system_ = nullptr;
    ApiAdapter* library_;
    uint32_t index_;
    bool open_ = false;
    bool busy_ = false;
    bool registered_ = false;
    // What the last plug event asked for while busy: -1 nothing, else the event code.
    int64_t pendingEvent_ = -1;
};
