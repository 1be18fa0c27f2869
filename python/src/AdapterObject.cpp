// SPDX-License-Identifier: MIT
// The Adapter class as Python sees it.
#include "AdapterObject.h"

#include "Arguments.h"
#include "Bus.h"
#include "BusList.h"
#include "Errors.h"
#include "PlugEvents.h"

#include <cerrno>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace parvex::py {

namespace pb = pybind11;

namespace {

// bus=1 or bus="/dev/i2c-1", as i2c-tools and smbus2 take it.
int busArgument(pb::handle bus) {
    // A string goes through i2cdev::parseBusArgument; text it does not accept raises a ValueError
    // that quotes the text.
    if (pb::isinstance<pb::str>(bus)) {
        const std::string text = bus.cast<std::string>();
        if (const auto number = i2cdev::parseBusArgument(text))
            return *number;
        throw pb::value_error("bus \"" + text + "\" is not /dev/i2c-N");
    }
    // Any other object must be an int from 0 to 0xFFFFF, so a bool or a negative number is refused
    // by unsignedArgument.
    return static_cast<int>(unsignedArgument(IntArg{bus}, "bus", 0xFFFFF));
}

// Every Adapter alive, for closeAll(); the GIL guards it. Never destroyed (see
// PlugEvents.cpp: nothing of ours may go away before Python does).
std::set<AdapterObject*>& alive() {
    // The set is made on the first call and reached only through this pointer.
    static auto* all = new std::set<AdapterObject*>;
    return *all;
}
} // namespace

void closeAllAdapters() {
    // The set is copied first because close() drops a plug callback, and releasing the last
    // reference to a callback that holds another Adapter can destroy that Adapter, whose
    // destructor erases it from the set while the loop runs.
    const std::vector<AdapterObject*> all(alive().begin(), alive().end());
    for (AdapterObject* adapter : all)
        adapter->close();
}

// The Connection constructor opens the adapter, so a failure there raises before the object is
// registered in alive().
AdapterObject::AdapterObject(uint32_t index) : connection_(std::make_shared<Connection>(index)) {
    makeObjects();
}

AdapterObject::AdapterObject(int bus, bool force)
    : connection_(std::make_shared<Connection>(bus, force)) {
    makeObjects();
}

// i2c, mem and epp each get the same shared Connection, so they can keep it alive after the
// Adapter is gone. Registration in alive() comes last, so a cast that throws leaves nothing
// registered.
void AdapterObject::makeObjects() {
    i2c = pb::cast(I2c(connection_));
    mem = pb::cast(Mem(connection_));
    epp = pb::cast(Epp(connection_));
    alive().insert(this);
}

// The Adapter leaves alive() first, so closeAllAdapters cannot reach an object being destroyed;
// any exception from close() is swallowed because it must not leave a destructor.
AdapterObject::~AdapterObject() {
    alive().erase(this);
    try {
        close();
    } catch (...) {
        // Raised only when the library cannot be had, and then nothing is open.
    }
}

// Every check comes before dropPlugCallback: checkOpen on a closed adapter, the refusal for a
// Linux bus, the index range and the callable test. So a refused call leaves the callback already
// registered in place.
void AdapterObject::onPlug(pb::object callback) {
    const uint32_t index = connection_->index();
    connection_->checkOpen();
    if (connection_->bus())
        raiseError(connection_->name() + " is a Linux I2C bus, which sends no plug events",
                   EOPNOTSUPP);
    if (index > maxNotifyIndex)
        throw pb::value_error("plug events are followed for adapters 0 ... " +
                              std::to_string(maxNotifyIndex));
    if (!callback.is_none() && !PyCallable_Check(callback.ptr()))
        throw pb::type_error("the plug callback must be callable, or None to stop");
    // The old registration is removed first, so an Adapter has at most one callback registered;
    // passing None ends here with none.
    dropPlugCallback();
    if (callback.is_none())
        return;
    // The object is stored before addPlugCallback is called, so the reference handed over stays
    // held by the Adapter for as long as it is registered.
    plugCallback_ = std::move(callback);
    addPlugCallback(index, this, plugCallback_);
}

void AdapterObject::dropPlugCallback() {
    // A bus never registers a callback (onPlug refuses it), so there is nothing to remove.
    if (connection_->bus())
        return;
    removePlugCallbacks(connection_->index(), this);
    // Resetting the member drops the Python reference, which can free a closure that refers to
    // this Adapter.
    plugCallback_ = pb::object();
}

void AdapterObject::close() {
    // Unregistered before the connection closes: no callback of a closed adapter runs.
    dropPlugCallback();
    connection_->close();
}

namespace {

// The Adapter of a Python object, or null while it is not made (its __init__ failed).
AdapterObject* adapterOf(PyObject* self) {
    // This reads pybind11's internal instance layout; holder_constructed is false while __init__
    // has not succeeded, so there is no AdapterObject to reach.
    auto holder = reinterpret_cast<pb::detail::instance*>(self)->get_value_and_holder();
    return holder.holder_constructed()
               ? holder.template holder<std::unique_ptr<AdapterObject>>().get()
               : nullptr;
}

// The plug callback may refer to its Adapter (a closure, a bound method): the type takes
// part in garbage collection, so that such a cycle goes once the user lets the Adapter go.
void collectable(PyHeapTypeObject* heapType) {
    PyTypeObject* type = &heapType->ht_type;
    // The GC flag lets the collector find an Adapter → callback → Adapter cycle, which reference
    // counting alone never frees.
    type->tp_flags |= Py_TPFLAGS_HAVE_GC;
    type->tp_traverse = [](PyObject* self, visitproc visit, void* arg) {
        // A heap type's instances must visit their own type in tp_traverse.
        Py_VISIT(Py_TYPE(self));
        if (auto* adapter = adapterOf(self))
            Py_VISIT(adapter->plugCallback().ptr());
        return 0;
    };
    type->tp_clear = [](PyObject* self) {
        // Clearing breaks the cycle by unregistering and releasing the callback; the Adapter
        // itself is freed once its count then reaches zero.
        if (auto* adapter = adapterOf(self))
            adapter->dropPlugCallback();
        return 0;
    };
}

} // namespace

void bindAdapter(pb::module_& m) {
    using namespace pybind11::literals;
    // pb::custom_type_setup calls collectable on the type object as pybind11 creates it.
    pb::class_<AdapterObject>(m, "Adapter", pb::custom_type_setup(collectable),
                              R"(An adapter, opened for as long as the object lives.

Adapter(index=0) opens adapter ``index`` (0 is the first plugged in) through the
adapter library, loaded by name at the first use. Raises LibraryNotFound when the
library cannot be loaded and NotPlugged when the adapter cannot be opened.
Adapter(bus=1) (or bus="/dev/i2c-1") opens a Linux I2C bus instead, through the kernel's
i2c-dev: the same i2c and eeprom(); mem and epp raise Error (a bus has no parallel port),
and so does on_plug. An address a kernel driver holds is not used unless force=True.
Raises NotPlugged when there is no such bus (naming those there are), and Error with
errno EACCES when the user may not open it.
Use it in a ``with`` block, or call close().)")
        .def(pb::init([](IntArg indexArg, pb::object bus, bool force) {
                 // The index may be any uint32_t value; whether such an adapter exists is for the
                 // Connection to find out when it opens.
                 const uint32_t index =
                     unsignedArgument(indexArg, "index", std::numeric_limits<uint32_t>::max());
                 if (bus.is_none())
                     return std::make_unique<AdapterObject>(index);
                 // Because index defaults to 0, only a non-zero index is detectable as a conflict;
                 // Adapter(0, bus=1) opens the bus.
                 if (index != 0)
                     throw pb::value_error("give index (an adapter) or bus (a Linux I2C bus), "
                                           "not both");
                 return std::make_unique<AdapterObject>(busArgument(bus), force);
             }),
             "index"_a = 0, pb::kw_only(), "bus"_a = pb::none(), "force"_a = false)
        .def_property_readonly(
            "index", [](const AdapterObject& a) { return a.connection()->index(); },
            "The adapter's index.")
        .def_property_readonly(
            "bus",
            [](const AdapterObject& a) -> pb::object {
                const auto bus = a.connection()->bus();
                // An adapter opened by index has no bus number, so the property gives None.
                return bus ? pb::object(pb::int_(*bus)) : pb::object(pb::none());
            },
            "The Linux I2C bus's number, or None on the adapter.")
        .def_property_readonly(
            "closed", [](const AdapterObject& a) { return a.connection()->closed(); },
            "True once close() was called.")
        .def_readonly("i2c", &AdapterObject::i2c, "Raw I2C transfers (I2c).")
        .def_readonly("mem", &AdapterObject::mem, "MEM cycles of the parallel port (Mem).")
        .def_readonly("epp", &AdapterObject::epp, "EPP cycles of the parallel port (Epp).")
        .def("on_plug", &AdapterObject::onPlug, "callback"_a,
             R"(on_plug(callback)

Calls ``callback(plugged)`` with True when the adapter is plugged in and False when it
is pulled out, on a thread of the library, until the adapter is closed or on_plug(None)
is called. Keep it short; an exception in it is printed, not raised. After a removal,
the next call opens the adapter again.)")
        .def("close", &AdapterObject::close,
             "close()\n\nCloses the adapter and stops its plug callback. Calling it again "
             "does nothing.")
        .def("__enter__", [](pb::object self) { return self; })
        .def("__exit__",
             [](AdapterObject& a, pb::handle, pb::handle, pb::handle) {
                 a.close();
                 // Returning False lets an exception raised inside the with block propagate after
                 // the adapter is closed.
                 return false;
             })
        .def("__repr__", [](const AdapterObject& a) {
            const auto bus = a.connection()->bus();
            // The repr shows either "bus=N" or the adapter index, for example "<parvex.Adapter
            // bus=1 closed>".
            return "<parvex.Adapter " +
                   (bus ? "bus=" + std::to_string(*bus) : std::to_string(a.connection()->index())) +
                   (a.connection()->closed() ? " closed>" : ">");
        });
}

} // namespace parvex::py
