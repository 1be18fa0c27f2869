// SPDX-License-Identifier: MIT
// Choosing the adapter or bus, and following the chosen bus.
#include "SourceChooser.h"

#include "Adapter.h"
#include "BusList.h"
#include "DeviceConnection.h"
#include "LinuxI2cAdapter.h"

#include <QAbstractItemView>
#include <QSettings>

#include <algorithm>
#include <memory>

namespace {

const QString settingsKey = QStringLiteral("chip/source");

QString adapterKey(int index) {
    return QStringLiteral("adapter:%1").arg(index);
}

QString busKey(int number) {
    return QStringLiteral("bus:%1").arg(number);
}

// A kept choice that is no longer meaningful falls back to the first adapter.
QString validKey(const QString& key) {
    bool ok = false;
    if (key.startsWith(QLatin1String("bus:"))) {
        const int number = key.mid(4).toInt(&ok);
        if (ok && number >= 0 && number <= 0xFFFFF)
            return busKey(number);
    } else if (key.startsWith(QLatin1String("adapter:"))) {
        const int index = key.mid(8).toInt(&ok);
        if (ok && index >= 0 && index < SourceChooser::adapterCount)
            return adapterKey(index);
    }
    return adapterKey(0);
}

} // namespace

SourceChooser::SourceChooser(DeviceConnection& connection, parvex::i2cdev::LinuxCalls& system,
                             QWidget* parent)
    : QComboBox(parent), connection_(connection), system_(system) {
    setObjectName("chipSource");
    setAccessibleName(tr("Adapter or Linux I2C bus"));
    view()->setAccessibleName(tr("Adapters and Linux I2C buses"));
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    setMinimumContentsLength(12);
    chosen_ = validKey(QSettings().value(settingsKey).toString());
    buses_ = presentBuses();
    rebuild();
    applyChoice();
    connect(this, &QComboBox::activated, this, &SourceChooser::chooseAt);
    // The mouse wheel and the arrow keys change the item without "activated".
    connect(this, &QComboBox::currentIndexChanged, this, &SourceChooser::chooseAt);
    poll_.setInterval(2000);
    connect(&poll_, &QTimer::timeout, this, &SourceChooser::refresh);
    poll_.start();
    // A bus's device file appearing or going shows at once; the timer catches the rest.
    devWatch_.addPath(QStringLiteral("/dev"));
    connect(&devWatch_, &QFileSystemWatcher::directoryChanged, this, &SourceChooser::refresh);
}

std::vector<SourceChooser::Bus> SourceChooser::presentBuses() const {
    std::vector<Bus> found;
    for (const auto& bus : parvex::i2cdev::listBuses(system_))
        if (bus.deviceFile)
            found.push_back({bus.number, QString::fromStdString(bus.name)});
    return found;
}

std::optional<int> SourceChooser::chosenBus() const {
    if (!chosen_.startsWith(QLatin1String("bus:")))
        return std::nullopt;
    return chosen_.mid(4).toInt();
}

void SourceChooser::rebuild() {
    const QSignalBlocker quiet(this);
    clear();
    for (int index = 0; index < adapterCount; ++index)
        addItem(tr("Adapter %1").arg(index), adapterKey(index));
    const std::optional<int> chosenNumber = chosenBus();
    bool chosenListed = false;
    for (const Bus& bus : buses_) {
        const QString path = QStringLiteral("/dev/i2c-%1").arg(bus.number);
        addItem(bus.name.isEmpty() ? path : tr("%1 — %2").arg(path, bus.name), busKey(bus.number));
        chosenListed = chosenListed || chosenNumber == bus.number;
    }
    // A chosen bus that went away stays chosen, so that it is used again when it is back.
    if (chosenNumber && !chosenListed)
        addItem(tr("/dev/i2c-%1 — not there").arg(*chosenNumber), chosen_);
    setCurrentIndex(std::max(0, findData(chosen_)));
}

void SourceChooser::chooseAt(int index) {
    const QString key = itemData(index).toString();
    if (key.isEmpty() || key == chosen_)
        return;
    if (connection_.isBusy()) {
        // The work in flight keeps its adapter; the box shows what is in use.
        const QSignalBlocker quiet(this);
        setCurrentIndex(findData(chosen_));
        return;
    }
    chosen_ = key;
    QSettings().setValue(settingsKey, chosen_);
    rebuild(); // drops a bus that is not there and no longer chosen
    applyChoice();
}

void SourceChooser::applyChoice() {
    QString problem;
    if (const std::optional<int> number = chosenBus()) {
        busPresent_ = std::any_of(buses_.begin(), buses_.end(),
                                  [&](const Bus& bus) { return bus.number == *number; });
        problem = connection_.useBus(
            std::make_unique<parvex::i2cdev::LinuxI2cAdapter>(*number, false, system_));
    } else {
        problem = connection_.useAdapter(uint32_t(chosen_.mid(8).toInt()));
    }
    emit switched(problem);
}

void SourceChooser::refresh() {
    // A bus in use is not opened from here as well; the next look, after the work, sees it.
    if (connection_.isBusy())
        return;
    std::vector<Bus> buses = presentBuses();
    if (buses != buses_) {
        buses_ = std::move(buses);
        rebuild();
    }
    const std::optional<int> number = chosenBus();
    if (!number)
        return;
    const bool present = std::any_of(buses_.begin(), buses_.end(),
                                     [&](const Bus& bus) { return bus.number == *number; });
    if (present == busPresent_)
        return;
    busPresent_ = present;
    connection_.handlePlugEvent(present ? CORVANE_EVENT_ATTACHED : CORVANE_EVENT_REMOVED);
}
