// SPDX-License-Identifier: MIT
// The numbers the framework itself gives to windows and controls: the standard buttons
// of its dialogs and the number of a control that has none of its own. A program's
// templates number their own controls apart from these.
#pragma once

// Labels and frames, which no code looks up.
inline constexpr int IDC_STATIC = -1;

// The buttons of a property sheet.
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDHELP = 9;
inline constexpr int ID_APPLY_NOW = 0x3021;
