// SimControl on the state folder (first outline).
#include "SimControl.h"

#include <cstdlib>

namespace corvanex::sim {

// Checked in this order, each skipped when unset or empty: the simulator's own variable, then
// XDG_RUNTIME_DIR, then XDG_STATE_HOME, then .local/state under HOME, or under the current folder
// when HOME is unset.
std::filesystem::path SimControl::defaultStateDir() {
    if (const char* dir = std::getenv("CORVANEX_SIM_STATE_DIR"); dir && *dir)
        return dir;
    if (const char* dir = std::getenv("XDG_RUNTIME_DIR"); dir && *dir)
        return std::filesystem::path(dir) / "corvanex-sim";
    if (const char* dir = std::getenv("XDG_STATE_HOME"); dir && *dir)
        return std::filesystem::path(dir) / "corvanex-sim";
    const char* home = std::getenv("HOME");
    return std::filesystem::path(home ? home : ".") / ".local/state/corvanex-sim";
}

// Only keeps the path; the folder is not touched here.
SimControl::SimControl(std::filesystem::path stateDir) : dir_(std::move(stateDir)) {}

// Every operation below throws this SimError, so their return statements are never reached.
static void notYet() { throw SimError("The simulated adapter's state store is not built yet."); }

void SimControl::reset() { notYet(); }
SimStatus SimControl::status() const { notYet(); return {}; }
void SimControl::plug() { notYet(); }
void SimControl::unplug() { notYet(); }
void SimControl::setChipType(int) { notYet(); }
void SimControl::setSwitches(uint8_t) { notYet(); }
void SimControl::setTiming(uint32_t) { notYet(); }
void SimControl::failNextTransfers(uint32_t) { notYet(); }
void SimControl::failNextOpen() { notYet(); }
void SimControl::shortenNextCount(uint32_t) { notYet(); }
void SimControl::clearFaults() { notYet(); }
std::vector<uint8_t> SimControl::readChip() const { notYet(); return {}; }
void SimControl::writeChip(const std::vector<uint8_t>&) { notYet(); }
std::vector<uint8_t> SimControl::readEppRam() const { notYet(); return {}; }

} // namespace corvanex::sim
