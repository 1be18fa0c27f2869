// SPDX-License-Identifier: MIT
// The dialog templates, control by control in template (and tab) order.
#include "DemoTemplates.h"

#include "resource.h"

using K = ControlKind;

// Each template is a static local, built on the first call and returned by reference, so every
// caller shares one object. The host's list of controls is empty, and it has only its header
// values.
const DialogTemplate& HostTemplate() {
    static const DialogTemplate t{IDD_HOST, 281, 210, "Parvex DEMO   www.corvane.example",
                                  "System", 10,  {}};
    return t;
}

const DialogTemplate& OtherTemplate() {
    // The three edits come first in the list, then Read and Write, so Tab goes from device address
    // to cell address, data and the two buttons. The group box and the labels, all sharing
    // IDC_STATIC, follow them.
    static const DialogTemplate t{
        IDD_OTHER,
        297,
        266,
        "24系列 小容量EEPROM配置",
        "宋体",
        10,
        {
            {IDC_DEV_ADDR, K::Edit, "", 94, 35, 79, 12},
            {IDC_CELL_ADDR, K::Edit, "", 94, 67, 79, 12},
            {IDC_BYTE_DATA, K::Edit, "", 94, 92, 79, 13},
            {IDC_BYTE_READ, K::PushButton, "Read", 88, 117, 40, 12},
            {IDC_BYTE_WRITE, K::PushButton, "Write", 133, 117, 40, 12},
            {IDC_STATIC, K::GroupBox, " API=Corvane_ReadI2C/Corvane_WriteI2C,从EEPROM读写一个字节",
             28, 20, 240, 178},
            {IDC_STATIC, K::Label, "设备地址", 39, 39, 45, 8},
            {IDC_STATIC, K::Label, "数据单元地址", 39, 70, 52, 10},
            {IDC_STATIC, K::Label, "数据", 39, 94, 29, 11},
            {IDC_STATIC, K::Label, "** 设备地址一般是50H，A2=A1=A0=GND", 40, 52, 152, 10},
            {IDC_STATIC, K::Label, "** 仅适用于24C01,24C02,24C04,24C08,24C16", 41, 145, 182, 10},
            {IDC_STATIC, K::Label, "** 配置芯片中的内容请参考Parvex手册中的说明", 41, 156, 182, 10},
            {IDC_STATIC, K::Label, "** API=Corvane_ReadI2C和Corvane_WriteI2C", 41, 167, 182, 10},
        }};
    return t;
}

const DialogTemplate& I2CSTemplate() {
    // The Read/Write button is listed between the write fields and the read fields, so it comes
    // after the write data and before the read length in the order. It is drawn at the top right
    // beside the write length (y 35 against 40). Both "(<400H)" labels sit just right of the
    // length edits, at y 42 and 141.
    static const DialogTemplate t{
        IDD_I2CS,
        307,
        286,
        "I2C/TWI 两线串口读写",
        "宋体",
        10,
        {
            {IDC_STREAM_WRITE_LEN, K::Edit, "", 61, 40, 69, 12},
            {IDC_STREAM_WRITE_DATA, K::MultiEdit, "", 61, 60, 207, 38},
            {IDC_STREAM_RW, K::PushButton, "Read/Write", 213, 35, 53, 17},
            {IDC_STREAM_READ_LEN, K::Edit, "", 61, 140, 69, 12},
            {IDC_STREAM_READ_DATA, K::MultiEdit, "", 61, 160, 207, 38},
            {IDC_STATIC, K::GroupBox, "写入数据", 32, 22, 242, 92},
            {IDC_STATIC, K::Label, "长度", 39, 42, 16, 8},
            {IDC_STATIC, K::Label, "数据", 39, 60, 16, 9},
            {IDC_STATIC, K::GroupBox, "读入数据", 32, 125, 242, 87},
            {IDC_STATIC, K::Label, "长度", 39, 142, 16, 8},
            {IDC_STATIC, K::Label, "数据", 39, 160, 16, 9},
            {IDC_STATIC, K::GroupBox, "API=Corvane_StreamI2C,以流模式读写兼容I2C的两线同步串口", 15,
             8, 277, 248},
            {IDC_STATIC, K::Label, "(<400H)", 133, 42, 35, 9},
            {IDC_STATIC, K::Label, "(<400H)", 133, 141, 51, 9},
        }};
    return t;
}

const DialogTemplate& EeprTemplate() {
    // The chip type group box comes first and its thirteen radio buttons come last. They use the
    // literal ids 168 to 180 in the order of the names, 24C01 to 24C4096, and are stacked at x 13
    // every 18 units, from y 23 to 23 + 12 × 18 = 239. The read data edit is listed after the
    // write group box, although it is drawn inside the read group at y 209. Only the first radio
    // button and the first "(<400H)" label pass the trailing true.
    static const DialogTemplate t{
        IDD_EEPR,
        307,
        274,
        "24全系列EEPROM读写",
        "宋体",
        10,
        {
            {IDC_STATIC, K::GroupBox, "EEPROM型号", 11, 11, 55, 247},
            {IDC_EEPR_WRITE_ADDR, K::Edit, "", 80, 30, 86, 14},
            {IDC_EEPR_WRITE_LEN, K::Edit, "", 80, 57, 85, 14},
            {IDC_EEPR_WRITE_DATA, K::MultiEdit, "", 80, 83, 205, 42},
            {IDC_EEPR_WRITE, K::PushButton, "Write", 222, 57, 41, 13},
            {IDC_EEPR_READ_ADDR, K::Edit, "", 80, 156, 86, 14},
            {IDC_EEPR_READ_LEN, K::Edit, "", 80, 182, 85, 14},
            {IDC_EEPR_READ, K::PushButton, "Read", 222, 182, 41, 13},
            {IDC_STATIC, K::Label, "数据单元起始地址", 80, 21, 85, 8},
            {IDC_STATIC, K::Label, "写入长度", 80, 46, 43, 8},
            {IDC_STATIC, K::Label, "多个数据（16进制，两字符一组）", 80, 73, 133, 8},
            {IDC_STATIC, K::GroupBox, "API=Corvane_WriteEEPROM，写入指定长度数据到EEPROM", 72, 11,
             223, 121},
            {IDC_EEPR_READ_DATA, K::MultiEdit, "", 80, 209, 207, 42},
            {IDC_STATIC, K::Label, "数据单元起始地址", 80, 147, 86, 8},
            {IDC_STATIC, K::Label, "读取长度", 80, 172, 43, 8},
            {IDC_STATIC, K::Label, "多个数据（16进制，两字符一组）", 80, 198, 132, 8},
            {IDC_STATIC, K::GroupBox, "API=Corvane_ReadEEPROM，从EEPROM读出指定长度数据", 72, 137,
             223, 121},
            {168, K::AutoRadio, "24C01", 13, 23, 48, 8, true},
            {169, K::AutoRadio, "24C02", 13, 41, 48, 8},
            {170, K::AutoRadio, "24C04", 13, 59, 48, 8},
            {171, K::AutoRadio, "24C08", 13, 77, 48, 8},
            {172, K::AutoRadio, "24C16", 13, 95, 48, 8},
            {173, K::AutoRadio, "24C32", 13, 113, 48, 8},
            {174, K::AutoRadio, "24C64", 13, 131, 48, 8},
            {175, K::AutoRadio, "24C128", 13, 149, 48, 8},
            {176, K::AutoRadio, "24C256", 13, 167, 48, 8},
            {177, K::AutoRadio, "24C512", 13, 185, 48, 8},
            {178, K::AutoRadio, "24C1024", 13, 203, 48, 8},
            {179, K::AutoRadio, "24C2048", 13, 221, 48, 8},
            {180, K::AutoRadio, "24C4096", 13, 239, 48, 8},
            {IDC_STATIC, K::Label, "(<400H)", 168, 60, 51, 9, true},
            {IDC_STATIC, K::Label, "(<400H)", 167, 184, 51, 9},
        }};
    // The reference stays valid for the rest of the run, because a static local is destroyed only
    // at exit.
    return t;
}
