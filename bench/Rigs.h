// SPDX-License-Identifier: MIT
// The two programs' windows as the handler figures drive them: made once, on first use,
// and ended by bench::shutDownRigs() before the application object goes.
#pragma once

#include "PropertyPage.h"
#include "frmMain.h"

namespace bench {

// The tabbed demo's form after its Load, shown, with the adapter open.
frmMain& tabsForm();

// The property-sheet demo's stream and EEPROM pages (g_pageI2CS, g_pageEepr), each
// created in a shown window of its own, with a host that opened the adapter. The host's
// own modal run, which would block, is not started.
void makeSheetPages();

// A control of a page by its number.
template <class W> W* item(CPropertyPage& page, int id) {
    return qobject_cast<W*>(page.GetDlgItem(id));
}

} // namespace bench
