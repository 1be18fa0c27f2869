// SPDX-License-Identifier: MIT
// The library's operations as a table of function pointers, filled either from the
// linked library or from one loaded by name at run time.
#pragma once

#include "CorvaneX.h"

// Every operation of the library, in one list, so that the table, the linked
// functions and the names resolved at load time cannot drift apart.
#define CORVANE_OPERATIONS(X)                                                                      \
    X(Corvane_OpenDevice)                                                                          \
    X(Corvane_CloseDevice)                                                                         \
    X(Corvane_SetDeviceNotify)                                                                     \
    X(Corvane_ReadI2C)                                                                             \
    X(Corvane_WriteI2C)                                                                            \
    X(Corvane_StreamI2C)                                                                           \
    X(Corvane_ReadEEPROM)                                                                          \
    X(Corvane_WriteEEPROM)                                                                         \
    X(Corvane_EppReadData)                                                                         \
    X(Corvane_EppWriteData)                                                                        \
    X(Corvane_EppReadAddr)                                                                         \
    X(Corvane_EppWriteAddr)                                                                        \
    X(Corvane_MemReadAddr0)                                                                        \
    X(Corvane_MemWriteAddr0)                                                                       \
    X(Corvane_MemReadAddr1)                                                                        \
    X(Corvane_MemWriteAddr1)

struct CorvaneApi {
#define CORVANE_API_MEMBER(name) decltype(&::name) name = nullptr;
    CORVANE_OPERATIONS(CORVANE_API_MEMBER)
#undef CORVANE_API_MEMBER
    // Optional (CorvaneLastError.h): null for a library without it.
    const char* (*lastError)() = nullptr;
};
