// SPDX-License-Identifier: MIT
// What assistive tools see of a tab container: only the tabs on show. Qt's own
// accessible tab strip lists every tab with a Press action that opens it, hidden or not,
// and its page stack lists every page; a hidden tab would be one action away.
#pragma once

class QTabWidget;

namespace TabsOnShowAccess {

// From now on the accessible tab strip and page stack of tabs hold only the tabs that
// are visible: a hidden tab, its page and the controls on that page are out of the
// accessible tree. Call before anything asks for tabs' accessible interfaces.
void limitTo(QTabWidget* tabs);

} // namespace TabsOnShowAccess
