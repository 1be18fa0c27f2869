// SPDX-License-Identifier: MIT
// The progress line's and the log's words: sizes, rate and time left, address ranges.
#include "ProgressText.h"

#include <QtTest>

// Each data-driven test pairs a _data function that declares columns and rows with a test function
// that fetches one row at a time through QFETCH and compares the result.
class TestProgressText : public QObject {
    Q_OBJECT

private slots:
    void size_data() {
        QTest::addColumn<quint64>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("none") << quint64(0) << "0 B";
        QTest::newRow("below a KiB") << quint64(1023) << "1023 B";
        QTest::newRow("a KiB") << quint64(1024) << "1 KiB";
        QTest::newRow("a KiB and a half") << quint64(1536) << "1.5 KiB";
        // 512 * 1024 = 524288 bytes divides evenly, so the size is written without a fraction:
        // "512 KiB", not "512.0 KiB".
        QTest::newRow("largest chip") << quint64(512 * 1024) << "512 KiB";
        // 3 * 1024 * 1024 / 2 = 1572864 bytes, computed in int before the cast, which is 1.5 MiB;
        // one decimal is kept here as it is for 1536 bytes.
        QTest::newRow("MiB") << quint64(3 * 1024 * 1024 / 2) << "1.5 MiB";
    }
    void size() {
        QFETCH(quint64, bytes);
        QFETCH(QString, text);
        QCOMPARE(ProgressText::size(bytes), text);
    }

    void progress_data() {
        QTest::addColumn<quint64>("done");
        QTest::addColumn<quint64>("total");
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("at the start") << quint64(0) << quint64(65536) << 0.0 << "0 B of 64 KiB";
        // Too soon for a rate that means anything.
        QTest::newRow("first chunk at once")
            << quint64(4096) << quint64(65536) << 0.01 << "4 KiB of 64 KiB";
        // The rate is 16384 / 0.5 = 32768 B/s (32 KiB/s); the 49152 bytes left take 1.5 s, written
        // as "2 s".
        QTest::newRow("a quarter")
            << quint64(16384) << quint64(65536) << 0.5 << "16 KiB of 64 KiB, 32 KiB/s, 2 s left";
        // The rate is 1024 B/s; the 523264 bytes left take 511 s, which is written as 8 min 31 s.
        QTest::newRow("minutes left") << quint64(1024) << quint64(524288) << 1.0
                                      << "1 KiB of 512 KiB, 1 KiB/s, 8 min 31 s left";
        // With done equal to total, the rate 2048 / 2.0 = 1 KiB/s remains but the time left is
        // left out.
        QTest::newRow("done") << quint64(2048) << quint64(2048) << 2.0 << "2 KiB of 2 KiB, 1 KiB/s";
    }
    void progress() {
        QFETCH(quint64, done);
        QFETCH(quint64, total);
        QFETCH(double, seconds);
        QFETCH(QString, text);
        QCOMPARE(ProgressText::progress(done, total, seconds), text);
    }

    void range_data() {
        QTest::addColumn<quint32>("start");
        QTest::addColumn<quint32>("length");
        QTest::addColumn<QString>("text");
        // A zero length has no last address, so it is written as "-".
        QTest::newRow("empty") << quint32(0) << quint32(0) << "-";
        // The last address is start + length - 1, so a single byte starts and ends at the same
        // address.
        QTest::newRow("one byte") << quint32(0x10) << quint32(1) << "0010H-0010H";
        QTest::newRow("24C02") << quint32(0) << quint32(256) << "0000H-00FFH";
        QTest::newRow("24C512") << quint32(0) << quint32(0x10000) << "0000H-FFFFH";
        // The last address 7FFFFH needs five hex digits, so both ends widen to five; up to length
        // 0x10000 the last address FFFFH fits in four.
        QTest::newRow("past 64 KiB") << quint32(0) << quint32(0x80000) << "00000H-7FFFFH";
    }
    void range() {
        QFETCH(quint32, start);
        QFETCH(quint32, length);
        QFETCH(QString, text);
        QCOMPARE(ProgressText::range(start, length), text);
    }

    // Each time field is zero-padded to two digits, and the four fields are separated by two
    // spaces.
    void logLine() {
        QCOMPARE(ProgressText::logLine(QTime(9, 5, 7), QStringLiteral("Read"),
                                       QStringLiteral("0000H-00FFH"), QStringLiteral("done")),
                 QStringLiteral("09:05:07  Read  0000H-00FFH  done"));
    }
};

QTEST_GUILESS_MAIN(TestProgressText)
#include "tst_progress_text.moc"
