// SPDX-License-Identifier: MIT
// Chip work over the EEPROM engine.
#include "ChipWorks.h"

#include "ChipList.h"
#include "Detect.h"
#include "Eeprom.h"
#include "EngineMessages.h"
#include "ProgressText.h"
#include "TypePolicy.h"

#include <QCoreApplication>

#include <optional>

namespace ChipWorks {

namespace ee = parvex::eeprom;

namespace {

// Translates under the "ChipWorks" context, the one the plural messages below also use.
QString tr(const char* text) {
    return QCoreApplication::translate("ChipWorks", text);
}

// Uppercase hex with H after, zero-padded to `width`: hex(0x1F) gives "001FH", and hex(v, 2) is
// used for byte values.
QString hex(uint64_t value, int width = 4) {
    return QStringLiteral("%1H").arg(value, width, 16, QLatin1Char('0')).toUpper();
}

// Ties the engine's callbacks to the job's atomics: each phase becomes `stage`, which the runner's
// poll turns into stageChanged. The lambdas hold `control` by reference, so the Progress must be
// used only inside the work's call.
ee::Progress progressOf(ChipJobControl& control) {
    ee::Progress progress;
    progress.phase = [&control](ee::Phase phase) { control.stage.store(int(phase)); };
    progress.report = [&control](uint64_t done, uint64_t total) { control.progress(done, total); };
    progress.cancelled = [&control] { return control.cancelled(); };
    return progress;
}

// Clamps like ChipList, so an index out of range picks the first or last type.
const ee::ChipType& chipType(int type) {
    return ee::chipTypes()[size_t(qBound(0, type, ChipList::count() - 1))];
}

// How a cancel is worded: by default how far the work got; writes say what the chip holds.
using CancelText = std::function<QString(const ee::EepromError&)>;

// Words a cancel by the error's done and total byte counts, for work that changes nothing on the
// chip.
QString cancelledAfter(const ee::EepromError& e) {
    return tr("cancelled after %1 of %2")
        .arg(ProgressText::size(e.done()), ProgressText::size(e.total()));
}

// Runs `body` on a chip of `type` (null while detecting); an engine error becomes a
// cancelled or failed outcome in the window's words.
ChipJobOutcome guarded(const ee::ChipType* type, const std::function<ChipJobOutcome()>& body,
                       const CancelText& cancelText = cancelledAfter) {
    // VerifyError is caught first so it is worded from its comparison; each outcome below keeps
    // the default status Failed unless set.
    try {
        return body();
    } catch (const ee::VerifyError& e) {
        const ee::Comparison& c = e.comparison();
        ChipJobOutcome outcome;
        // The count of differing bytes goes to `value`; with no differences recorded the engine's
        // own failure text is used instead.
        outcome.value = int64_t(c.differences.size());
        outcome.result =
            c.differences.empty()
                ? EngineMessages::failure(e, type)
                : QCoreApplication::translate(
                      "ChipWorks",
                      "written, but the verify found %n byte(s) that differ, the first at %1 "
                      "(written %2, read back %3).",
                      nullptr, int(c.differences.size()))
                      .arg(hex(c.differences[0].address), hex(c.differences[0].expected, 2),
                           hex(c.differences[0].found, 2));
        return outcome;
    } catch (const ee::EepromError& e) {
        ChipJobOutcome outcome;
        // Only a Cancelled cause becomes a Cancelled outcome, worded by the caller's cancelText;
        // every other cause stays Failed.
        if (e.cause() == ee::Cause::Cancelled) {
            outcome.status = ChipJobStatus::Cancelled;
            outcome.result = cancelText(e);
        } else {
            outcome.result = EngineMessages::failure(e, type);
        }
        return outcome;
    } catch (const std::exception& e) {
        // Ranges outside the chip: the window checks them first, so this is a fault of ours.
        return {ChipJobStatus::Failed, QString::fromStdString(e.what()), {}, -1};
    }
}

// One segment at address 0 holding all the bytes, so the image always starts at the chip's first
// byte.
ee::Image imageOf(const QByteArray& bytes) {
    return {ee::Segment{0, std::vector<uint8_t>(bytes.begin(), bytes.end())}};
}

// What a write stopped by Cancel left on the chip. The engine stops between chunks of whole
// pages and writes in address order, so the chip holds the new bytes up to a page boundary.
QString cancelledWrite(const ee::EepromError& e, bool changedOnly, const QString& newBytes) {
    // Checked in this order: a cancel during verify means every byte was written; one outside the
    // write phase or before any byte means the chip is untouched; otherwise `done` says how far
    // the write got.
    if (e.phase() == ee::Phase::Verify)
        return tr("cancelled while verifying: the chip holds %1, but it is not checked")
            .arg(newBytes);
    if (e.phase() != ee::Phase::Write || e.done() == 0)
        return tr("cancelled before the first page was written: the chip is as it was");
    // Writing only changed pages skips unchanged ones, so only counts can be given, not one
    // address range.
    if (changedOnly)
        return tr("cancelled after writing %1 of the %2 that differ: the chip holds %3 up to "
                  "there, in address order; the pages after still hold what they held before")
            .arg(ProgressText::size(e.done()), ProgressText::size(e.total()), newBytes);
    // For a full write cancelled after 0x100 of 0x800 bytes: new bytes at 0000H-00FFH, old ones
    // from 0100H on.
    return tr("cancelled after writing %1 of %2: the chip holds %3 at %4-%5; from %6 on it "
              "holds what it held before")
        .arg(ProgressText::size(e.done()), ProgressText::size(e.total()), newBytes, hex(0),
             hex(e.done() - 1), hex(e.done()));
}

// Needs at least one difference, since front() is read; callers call it only after matches() is
// false.
QString differences(const ee::Comparison& c, const QString& against) {
    const ee::Difference& first = c.differences.front();
    return QCoreApplication::translate(
               "ChipWorks",
               "the chip differs from %1 in %n byte(s), the first at %2 (%1 %3, chip %4).", nullptr,
               int(c.differences.size()))
        .arg(against, hex(first.address), hex(first.expected, 2), hex(first.found, 2));
}

} // namespace

// The adapter is held by reference and must outlive the work, which runs on the runner's thread;
// the Eeprom is built inside the work, on that thread.
ChipWork read(Adapter& adapter, uint32_t device, int type, uint32_t start, uint32_t length) {
    return [&adapter, device, type, start, length](ChipJobControl& control) {
        return guarded(&chipType(type), [&] {
            ee::Eeprom chip(adapter, device, chipType(type));
            const std::vector<uint8_t> bytes = chip.read(start, length, progressOf(control));
            return ChipJobOutcome{
                ChipJobStatus::Done, tr("done, %1").arg(ProgressText::size(bytes.size())),
                QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size())),
                -1};
        });
    };
}

ChipWork write(Adapter& adapter, uint32_t device, int type, const QByteArray& image, bool verify,
               bool changedOnly) {
    // The image is captured by value, so the work keeps its own bytes while it runs apart from the
    // window.
    return [&adapter, device, type, image, verify, changedOnly](ChipJobControl& control) {
        return guarded(
            &chipType(type),
            [&] {
                ee::Eeprom chip(adapter, device, chipType(type));
                const ee::WriteReport report =
                    chip.write(imageOf(image), {verify, changedOnly}, progressOf(control));
                // Pages written plus unchanged is the total considered, so changedOnly reports
                // e.g. "3 of 16 pages written".
                const uint64_t pages = report.pagesWritten + report.pagesUnchanged;
                QString text =
                    changedOnly ? tr("%1 of %2 pages written").arg(report.pagesWritten).arg(pages)
                                : tr("%1 written").arg(ProgressText::size(report.bytes));
                text += report.verified ? tr(", verified") : tr(" (no verify)");
                // `verified` passes on the report's word, which the window takes as the image
                // being safely on the chip.
                return ChipJobOutcome{ChipJobStatus::Done, text, {}, 0, report.verified};
            },
            [changedOnly](const ee::EepromError& e) {
                // A cancelled write is worded by what the chip holds, not by how far it got.
                return cancelledWrite(e, changedOnly, tr("the image's bytes"));
            });
    };
}

// A mismatch is Failed with the count of differing bytes in `value`; a match reports the bytes
// compared.
ChipWork verify(Adapter& adapter, uint32_t device, int type, const QByteArray& image) {
    return [&adapter, device, type, image](ChipJobControl& control) {
        return guarded(&chipType(type), [&] {
            ee::Eeprom chip(adapter, device, chipType(type));
            const ee::Comparison c = chip.verify(imageOf(image), progressOf(control));
            if (c.matches())
                return ChipJobOutcome{
                    ChipJobStatus::Done,
                    tr("the chip matches the image, %1").arg(ProgressText::size(c.compared)),
                    {},
                    0};
            return ChipJobOutcome{ChipJobStatus::Failed,
                                  differences(c, tr("the image")),
                                  {},
                                  int64_t(c.differences.size())};
        });
    };
}

ChipWork erase(Adapter& adapter, uint32_t device, int type) {
    return [&adapter, device, type](ChipJobControl& control) {
        return guarded(
            &chipType(type),
            [&] {
                ee::Eeprom chip(adapter, device, chipType(type));
                // Passes `ee::erased` as the value to fill with and default options.
                const ee::WriteReport report = chip.erase(ee::erased, {}, progressOf(control));
                return ChipJobOutcome{
                    ChipJobStatus::Done,
                    tr("%1 set to FFH, verified").arg(ProgressText::size(report.bytes)),
                    {},
                    0};
            },
            [](const ee::EepromError& e) { return cancelledWrite(e, false, tr("FFH")); });
    };
}

// `value` carries the count of bytes that are not FFH, and the first one is shown with its value.
ChipWork blank(Adapter& adapter, uint32_t device, int type) {
    return [&adapter, device, type](ChipJobControl& control) {
        return guarded(&chipType(type), [&] {
            ee::Eeprom chip(adapter, device, chipType(type));
            const ee::Comparison c = chip.blankCheck(ee::erased, progressOf(control));
            if (c.matches())
                return ChipJobOutcome{ChipJobStatus::Done, tr("blank: every byte is FFH"), {}, 0};
            const ee::Difference& first = c.differences.front();
            return ChipJobOutcome{
                ChipJobStatus::Failed,
                QCoreApplication::translate(
                    "ChipWorks",
                    "the chip is not blank: %n byte(s) are not FFH, the first at %1 (%2).", nullptr,
                    int(c.differences.size()))
                    .arg(hex(first.address), hex(first.found, 2)),
                {},
                int64_t(c.differences.size())};
        });
    };
}

// No type is chosen while detecting, so guarded gets null and failure messages name none.
ChipWork detect(Adapter& adapter, uint32_t device) {
    return [&adapter, device](ChipJobControl& control) {
        return guarded(nullptr, [&] {
            const ee::Detection d = ee::detect(adapter, device, {}, progressOf(control));
            QStringList candidates;
            for (const ee::ChipType* t : d.candidates)
                candidates << QString::fromLatin1(t->name.data(), qsizetype(t->name.size()));
            QString text;
            int64_t found = -1;
            // Only Certain and Probable put the detected type's libraryType in `value`; Unknown
            // leaves -1 so the window keeps its type. value(0) gives an empty string when there
            // are no candidates.
            switch (d.certainty) {
            case ee::Certainty::Certain:
                text = tr("%1, certain").arg(candidates.value(0));
                found = d.type ? int64_t(d.type->libraryType) : -1;
                break;
            case ee::Certainty::Probable:
                text = tr("probably %1: the chip's contents repeat, so its size is not sure; "
                          "reading alone cannot tell more")
                           .arg(candidates.value(0));
                found = d.type ? int64_t(d.type->libraryType) : -1;
                break;
            case ee::Certainty::Unknown:
                text = tr("not sure: one of %1 (a blank or uniform chip hides its size); the "
                          "chosen type is left as it was")
                           .arg(candidates.join(QStringLiteral(", ")));
                break;
            }
            return ChipJobOutcome{ChipJobStatus::Done, text, {}, found};
        });
    };
}

namespace {

QString typeName(const ee::ChipType* type) {
    return QString::fromLatin1(type->name.data(), qsizetype(type->name.size()));
}

// What a detection found, in the window's words: "a 24C32 (certain)", "probably a 24C32,
// or one of 24C64, 24C128", "one of 24C01, 24C02".
QString described(const ee::Detection& d) {
    QStringList names;
    QStringList others;
    for (const ee::ChipType* t : d.candidates) {
        names << typeName(t);
        if (d.type && !(*t == *d.type))
            others << typeName(t);
    }
    // A single candidate is "probably" whenever it is not Certain, Unknown included.
    if (d.candidates.size() == 1)
        return d.certainty == ee::Certainty::Certain ? tr("a %1 (certain)").arg(names[0])
                                                     : tr("probably a %1").arg(names[0]);
    if (d.certainty == ee::Certainty::Probable && d.type)
        return tr("probably a %1, or one of %2")
            .arg(typeName(d.type), others.join(QStringLiteral(", ")));
    return tr("one of %1").arg(names.join(QStringLiteral(", ")));
}

} // namespace

// Runs the type check, then the work, both on the job's thread with the same control. A check that
// failed or was cancelled is returned as it is; Contradicted stops before the work; Unproven runs
// it and adds a typeNote.
ChipWork checkedFirst(Adapter& adapter, uint32_t device, int type, ChipWork work) {
    return [&adapter, device, type, work = std::move(work)](ChipJobControl& control) {
        std::optional<ee::TypeVerdict> verdict;
        const ChipJobOutcome checked = guarded(&chipType(type), [&] {
            verdict = ee::checkType(adapter, device, chipType(type), progressOf(control));
            return ChipJobOutcome{ChipJobStatus::Done, {}, {}, -1};
        });
        // A Done outcome means the body ran to its end, so `verdict` holds a value from here on.
        if (checked.status != ChipJobStatus::Done)
            return checked;
        if (verdict->fit == ee::TypeFit::Contradicted)
            return ChipJobOutcome{
                ChipJobStatus::TypeContradicted, described(verdict->found), {}, -1};
        ChipJobOutcome outcome = work(control);
        if (verdict->fit == ee::TypeFit::Unproven)
            outcome.typeNote = tr("the chip's contents do not show whether it is a %1 (it may "
                                  "be %2); went on with the type chosen")
                                   .arg(typeName(&chipType(type)), described(verdict->found));
        return outcome;
    };
}

// Turns the stage that progressOf stored from an engine phase back into words; -1 and any other
// phase give an empty string.
QString stageText(int stage) {
    switch (ee::Phase(stage)) {
    case ee::Phase::Read:
        return tr("reading");
    case ee::Phase::Write:
        return tr("writing");
    case ee::Phase::Verify:
        return tr("verifying");
    case ee::Phase::BlankCheck:
        return tr("checking");
    case ee::Phase::Detect:
        return tr("detecting");
    default:
        return {};
    }
}

} // namespace ChipWorks
