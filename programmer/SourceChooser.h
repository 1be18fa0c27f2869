// SPDX-License-Identifier: MIT
// The chooser of what the chip work runs on: an adapter by its index, or a Linux I2C bus
// (/dev/i2c-N). The choice is kept in the settings. The buses are looked for again when
// /dev changes and on a timer (a USB bridge comes and goes); the chosen bus going and
// coming reaches the connection as the adapter's pulled-out and plugged-in events do.
#pragma once

#include <QComboBox>
#include <QFileSystemWatcher>
#include <QTimer>

#include <optional>
#include <vector>

class DeviceConnection;

namespace parvex::i2cdev {
class LinuxCalls;
}

class SourceChooser : public QComboBox {
    Q_OBJECT
public:
    // Adapter indexes offered: more adapters than this on one bench are not met.
    static constexpr int adapterCount = 4;

    // `system` is where the buses are found and opened (a fake i2c-dev in the tests).
    SourceChooser(DeviceConnection& connection, parvex::i2cdev::LinuxCalls& system,
                  QWidget* parent = nullptr);

    // The choice as the settings keep it: "adapter:0", "bus:1".
    QString chosenKey() const { return chosen_; }
    // How often the buses are looked for again without a change in /dev.
    void setPollInterval(int milliseconds) { poll_.setInterval(milliseconds); }
    // Looks at the buses again: the list, and whether the chosen bus is there.
    void refresh();

signals:
    // The connection moved to the choice; `problem` says why it could not be opened.
    void switched(const QString& problem);

private:
    struct Bus {
        int number;
        QString name;
        bool operator==(const Bus&) const = default;
    };
    std::vector<Bus> presentBuses() const;
    void rebuild();
    void chooseAt(int index);
    void applyChoice();
    std::optional<int> chosenBus() const;

    DeviceConnection& connection_;
    parvex::i2cdev::LinuxCalls& system_;
    QString chosen_;
    std::vector<Bus> buses_;
    bool busPresent_ = false; // the chosen bus's device file, when last looked at
    QTimer poll_;
    QFileSystemWatcher devWatch_;
};
