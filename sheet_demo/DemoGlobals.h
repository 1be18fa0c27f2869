// SPDX-License-Identifier: MIT
// The program-wide objects: the three pages, the sheet and the window that plug events
// are posted to.
#pragma once

#include <QObject>

#include <atomic>

class COtherPage;
class CI2CSPage;
class CEeprPage;
class CCtrlSheet;

extern COtherPage g_pageOther; // single-byte I2C page, first in the sheet
extern CI2CSPage g_pageI2CS;   // I2C stream page, second
extern CEeprPage g_pageEepr;   // EEPROM page, third
extern CCtrlSheet* g_pSheet;   // null until the host creates the sheet
// The host window. Set once on the UI thread before the notify routine is registered;
// the notify routine reads it on the library's thread.
extern std::atomic<QObject*> g_hNotifyWnd;
