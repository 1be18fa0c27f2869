// SPDX-License-Identifier: MIT
// The program's Adapter.
#include "DeviceAdapter.h"

#include "ApiAdapter.h"
#include "LinkedLibrary.h"
#include "WaitCursorAdapter.h"

namespace {
// The lambda reads this override each time it is invoked, so after SetDemoAdapter(nullptr) it
// falls back to the linked library.
Adapter* g_pOverride = nullptr;
}

Adapter& DemoAdapter() {
    // Both adapters are function-local statics: they are built on the first DemoAdapter call and
    // then shared by every caller.
    static ApiAdapter linked(linkedCorvaneLibrary);
    static WaitCursorAdapter busyWhileCalling(
        []() -> Adapter& { return g_pOverride ? *g_pOverride : linked; });
    return busyWhileCalling;
}

void SetDemoAdapter(Adapter* adapter) {
    g_pOverride = adapter;
}
