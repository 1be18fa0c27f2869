<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="en">
    <context>
        <name>ChipWorks</name>
        <message numerus="yes">
            <source>written, but the verify found %n byte(s) that differ, the first at %1 (written %2, read back %3).</source>
            <translation>
                <numerusform>written, but the verify found %n byte that differs, the first at %1 (written %2, read back %3).</numerusform>
                <numerusform>written, but the verify found %n bytes that differ, the first at %1 (written %2, read back %3).</numerusform>
            </translation>
        </message>
        <message numerus="yes">
            <source>the chip differs from %1 in %n byte(s), the first at %2 (%1 %3, chip %4).</source>
            <translation>
                <numerusform>the chip differs from %1 in %n byte, the first at %2 (%1 %3, chip %4).</numerusform>
                <numerusform>the chip differs from %1 in %n bytes, the first at %2 (%1 %3, chip %4).</numerusform>
            </translation>
        </message>
        <message numerus="yes">
            <source>the chip is not blank: %n byte(s) are not FFH, the first at %1 (%2).</source>
            <translation>
                <numerusform>the chip is not blank: %n byte is not FFH, the first at %1 (%2).</numerusform>
                <numerusform>the chip is not blank: %n bytes are not FFH, the first at %1 (%2).</numerusform>
            </translation>
        </message>
    </context>
    <context>
        <name>EngineMessages</name>
        <message numerus="yes">
            <source> (%1 of %n byte(s) read before)</source>
            <translation>
                <numerusform> (%1 of %n byte read before)</numerusform>
                <numerusform> (%1 of %n bytes read before)</numerusform>
            </translation>
        </message>
        <message numerus="yes">
            <source> (%1 of %n byte(s) written before)</source>
            <translation>
                <numerusform> (%1 of %n byte written before)</numerusform>
                <numerusform> (%1 of %n bytes written before)</numerusform>
            </translation>
        </message>
        <message numerus="yes">
            <source> (%1 of %n byte(s) compared before)</source>
            <translation>
                <numerusform> (%1 of %n byte compared before)</numerusform>
                <numerusform> (%1 of %n bytes compared before)</numerusform>
            </translation>
        </message>
    </context>
    <context>
        <name>MainWindow</name>
        <message numerus="yes">
            <source>%n byte(s) differ</source>
            <translation>
                <numerusform>%n byte differs</numerusform>
                <numerusform>%n bytes differ</numerusform>
            </translation>
        </message>
        <message numerus="yes">
            <source>with the chip: %n byte(s) differ</source>
            <translation>
                <numerusform>with the chip: %n byte differs</numerusform>
                <numerusform>with the chip: %n bytes differ</numerusform>
            </translation>
        </message>
        <message numerus="yes">
            <source>with %1: %n byte(s) differ</source>
            <translation>
                <numerusform>with %1: %n byte differs</numerusform>
                <numerusform>with %1: %n bytes differ</numerusform>
            </translation>
        </message>
    </context>
</TS>
