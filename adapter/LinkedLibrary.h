// SPDX-License-Identifier: MIT
// The table of the library linked into the program; for programs that link against it.
#pragma once

#include "ApiAdapter.h"

ApiLoadResult linkedCorvaneLibrary();
