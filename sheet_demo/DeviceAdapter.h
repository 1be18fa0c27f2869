// SPDX-License-Identifier: MIT
// The Adapter through which the program makes every library call: by default the
// library the program is linked against; tests put a recording one in its place.
// Either way each call runs under the wait cursor.
#pragma once

#include "Adapter.h"

Adapter& DemoAdapter();
// Tests only: route the calls to `adapter`; null restores the linked library.
void SetDemoAdapter(Adapter* adapter);
