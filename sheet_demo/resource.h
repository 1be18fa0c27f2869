// SPDX-License-Identifier: MIT
// Numbers of the dialog templates and controls, as the pages and the host know them.
// The framework's own numbers (IDC_STATIC, IDOK...) are in AfxRes.h.
#pragma once

#include "AfxRes.h"

// Templates.
inline constexpr int IDD_HOST = 103;
inline constexpr int IDD_OTHER = 107;
inline constexpr int IDD_I2CS = 108;
inline constexpr int IDD_EEPR = 111;

// Single-byte page.
inline constexpr int IDC_DEV_ADDR = 113;
inline constexpr int IDC_CELL_ADDR = 114;
inline constexpr int IDC_BYTE_READ = 118;
inline constexpr int IDC_BYTE_WRITE = 119;
inline constexpr int IDC_BYTE_DATA = 121;

// Stream page.
inline constexpr int IDC_STREAM_READ_LEN = 116;
inline constexpr int IDC_STREAM_READ_DATA = 123;
inline constexpr int IDC_STREAM_RW = 137;
inline constexpr int IDC_STREAM_WRITE_LEN = 139;
inline constexpr int IDC_STREAM_WRITE_DATA = 140;

// EEPROM page.
inline constexpr int IDC_EEPR_WRITE = 136;
inline constexpr int IDC_EEPR_READ = 138;
inline constexpr int IDC_EEPR_WRITE_ADDR = 143;
inline constexpr int IDC_EEPR_WRITE_LEN = 144;
inline constexpr int IDC_EEPR_WRITE_DATA = 145;
inline constexpr int IDC_EEPR_READ_ADDR = 146;
inline constexpr int IDC_EEPR_READ_LEN = 147;
inline constexpr int IDC_EEPR_READ_DATA = 148;
inline constexpr int IDC_EEPR_24C01 = 168; // first of the 13 type buttons, to 180 (24C4096)
inline constexpr int IDC_EEPR_24C4096 = 180;
