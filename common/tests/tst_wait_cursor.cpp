// SPDX-License-Identifier: MIT
// The wait cursor over the library calls: shown during every operation, gone after it,
// shown once when calls nest, and never touched from another thread.
#include "ApiAdapter.h"
#include "WaitCursorAdapter.h"
#include "testing/RecordingAdapter.h"
#include "testing/UiChecks.h"

#include <QGuiApplication>
#include <QtTest>

#include <array>
#include <functional>
#include <thread>

namespace {

using Operation = std::function<void(Adapter&)>;

using UiChecks::NoOverride;
using UiChecks::overrideShape;

// A library that cannot be had: every call fails at once, as the real one reports it.
ApiLoadResult noLibrary() {
    return {nullptr, "no library in this test"};
}

} // namespace

Q_DECLARE_METATYPE(Operation)

class WaitCursorTest : public QObject {
    Q_OBJECT

    ApiAdapter library_{noLibrary};
    RecordingAdapter recorder_{library_};
    WaitCursorAdapter adapter_{[this]() -> Adapter& { return recorder_; }};
    // The cursor seen inside each call, in order.
    QList<int> seen_;

private slots:
    void init() {
        seen_.clear();
        recorder_.clear();
        recorder_.setObserver([this](const AdapterCall&) { seen_ << overrideShape(); });
    }
    void cleanup() {
        recorder_.setObserver({});
        QCOMPARE(overrideShape(), NoOverride);
    }

    void everyOperation_data() {
        QTest::addColumn<Operation>("operation");
        static std::array<uint8_t, 4> bytes{};
        static uint32_t length = 4;
        QTest::newRow("open") << Operation([](Adapter& a) { a.Corvane_OpenDevice(0); });
        QTest::newRow("close") << Operation([](Adapter& a) { a.Corvane_CloseDevice(0); });
        QTest::newRow("notify") << Operation(
            [](Adapter& a) { a.Corvane_SetDeviceNotify(0, "", nullptr); });
        QTest::newRow("read I2C") << Operation(
            [](Adapter& a) { a.Corvane_ReadI2C(0, 0x50, 0, bytes.data()); });
        QTest::newRow("write I2C")
            << Operation([](Adapter& a) { a.Corvane_WriteI2C(0, 0x50, 0, 1); });
        QTest::newRow("stream I2C") << Operation(
            [](Adapter& a) { a.Corvane_StreamI2C(0, 1, bytes.data(), 1, bytes.data()); });
        QTest::newRow("read EEPROM")
            << Operation([](Adapter& a) { a.Corvane_ReadEEPROM(0, 1, 0, 4, bytes.data()); });
        QTest::newRow("write EEPROM")
            << Operation([](Adapter& a) { a.Corvane_WriteEEPROM(0, 1, 0, 4, bytes.data()); });
        // The eight parallel-port operations, reads and writes alike.
        auto addBlockRows = [](const auto& rows) {
            for (const auto& [name, op] : rows)
                QTest::newRow(name)
                    << Operation([op](Adapter& a) { (a.*op)(0, bytes.data(), &length); });
        };
        using Block = CorvaneBool (Adapter::*)(uint32_t, uint8_t*, uint32_t*);
        using ConstBlock = CorvaneBool (Adapter::*)(uint32_t, const uint8_t*, uint32_t*);
        addBlockRows(std::initializer_list<std::pair<const char*, Block>>{
            {"EPP read data", &Adapter::Corvane_EppReadData},
            {"EPP read address", &Adapter::Corvane_EppReadAddr},
            {"MEM read 0", &Adapter::Corvane_MemReadAddr0},
            {"MEM read 1", &Adapter::Corvane_MemReadAddr1}});
        addBlockRows(std::initializer_list<std::pair<const char*, ConstBlock>>{
            {"EPP write data", &Adapter::Corvane_EppWriteData},
            {"EPP write address", &Adapter::Corvane_EppWriteAddr},
            {"MEM write 0", &Adapter::Corvane_MemWriteAddr0},
            {"MEM write 1", &Adapter::Corvane_MemWriteAddr1}});
    }
    void everyOperation() {
        QFETCH(Operation, operation);
        QCOMPARE(overrideShape(), NoOverride);
        operation(adapter_);
        QCOMPARE(recorder_.calls().size(), size_t(1));
        QCOMPARE(seen_, QList<int>{Qt::WaitCursor});
        QCOMPARE(overrideShape(), NoOverride);
    }

    // A call made while another runs (as when a library lets the window's events through)
    // shows the cursor once: it stays while the outer call goes on and is gone after it.
    void nestedCallsShowItOnce() {
        bool nested = false;
        recorder_.setObserver([this, &nested](const AdapterCall& call) {
            seen_ << overrideShape();
            if (call.operation == "Corvane_ReadEEPROM" && !nested) {
                nested = true;
                adapter_.Corvane_CloseDevice(0);
                seen_ << overrideShape(); // back in the outer call
            }
        });
        std::array<uint8_t, 4> bytes{};
        adapter_.Corvane_ReadEEPROM(0, 1, 0, 4, bytes.data());
        QCOMPARE(recorder_.operations(),
                 (std::vector<std::string>{"Corvane_ReadEEPROM", "Corvane_CloseDevice"}));
        QCOMPARE(seen_, QList<int>(3, Qt::WaitCursor));
        QCOMPARE(overrideShape(), NoOverride);
        // Had the nested call stacked a second cursor, one would still be left here.
        QGuiApplication::setOverrideCursor(QCursor(Qt::IBeamCursor));
        QGuiApplication::restoreOverrideCursor();
        QCOMPARE(overrideShape(), NoOverride);
    }

    // A cursor the program set itself comes back after the call.
    void earlierOverrideComesBack() {
        QGuiApplication::setOverrideCursor(QCursor(Qt::CrossCursor));
        adapter_.Corvane_OpenDevice(0);
        QCOMPARE(seen_, QList<int>{Qt::WaitCursor});
        QCOMPARE(overrideShape(), int(Qt::CrossCursor));
        QGuiApplication::restoreOverrideCursor();
    }

    // The cursor belongs to the user-interface thread; a call from another thread leaves
    // it alone.
    void otherThreadLeavesTheCursorAlone() {
        std::thread([this] { adapter_.Corvane_OpenDevice(0); }).join();
        QCOMPARE(recorder_.operations(), std::vector<std::string>{"Corvane_OpenDevice"});
        QCOMPARE(seen_, QList<int>{NoOverride});
    }
};

QTEST_MAIN(WaitCursorTest)
#include "tst_wait_cursor.moc"
