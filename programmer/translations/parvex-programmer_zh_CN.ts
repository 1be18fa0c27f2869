<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN" sourcelanguage="en">
<context>
    <name>ChipWorks</name>
    <message>
        <source>written, but the verify found %n byte(s) that differ, the first at %1 (written %2, read back %3).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>cancelled after %1 of %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the chip differs from %1 in %n byte(s), the first at %2 (%1 %3, chip %4).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>done, %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 of %2 pages written</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 written</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>, verified</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> (no verify)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the chip matches the image, %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the image</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 set to FFH, verified</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>blank: every byte is FFH</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the chip is not blank: %n byte(s) are not FFH, the first at %1 (%2).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1, certain</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>probably %1: the chip&apos;s contents repeat, so its size is not sure; reading alone cannot tell more</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>not sure: one of %1 (a blank or uniform chip hides its size); the chosen type is left as it was</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>reading</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>writing</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>verifying</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>checking</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>detecting</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>DeviceConnection</name>
    <message>
        <source>The adapter library %1 could not be loaded: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The adapter library does not report plugging in and pulling out; the window may not follow the adapter.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>FindDialog</name>
    <message>
        <source>Find</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Bytes or text to find</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Hex bytes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Find hex bytes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Text</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Find text</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Ignore case</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ignore case</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Find result</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Find &amp;Next</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Find next</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Find &amp;Previous</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Find previous</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Close</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>F&amp;ind:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Type the bytes or the text to find.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&quot;%1&quot; cannot be in the image: only Latin-1 characters are bytes of one.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not hex bytes: type pairs of digits, e.g. A1 B2 C3.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Found at %1H.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Not found.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>GoToDialog</name>
    <message>
        <source>Go to Address</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Address</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>hexadecimal, e.g. 1F0 or 0x1F0</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Address problem</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Address:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not an address: addresses are hexadecimal (1F0, 0x1F0 or 1F0H).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The image is empty.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1H is past the image&apos;s end, %2H.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ImageFile</name>
    <message>
        <source>Binary images (*.bin *.rom *.eep)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Intel HEX (*.hex *.ihex)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>S-records (*.srec *.s19 *.s28 *.s37 *.mot)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>All files (*)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the file holds no bytes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>its bytes reach to %1H, past the largest chip&apos;s end (%2H)</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>Parvex Programmer</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The adapter was plugged in but could not be opened.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Address %1H</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Image bytes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Log and trace</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Log</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Trace</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Adapter state</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Chosen chip type</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cursor address</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Chip type</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>C&amp;hip:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Verify a&amp;fter writing</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Verify after writing</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Only pages that &amp;differ</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Write only the pages that differ</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Differences</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Chip type: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Adapter plugged in</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Adapter pulled out</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Untitled</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1[*] - Parvex Programmer</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Not comparing</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>%n byte(s) differ</source>
        <translation type="unfinished">
            <numerusform></numerusform>
        </translation>
    </message>
    <message>
        <source>Parvex Programmer %1
Reads, edits, compares and writes the 24-series EEPROMs on the Corvane USB adapter.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>About Parvex Programmer</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Read</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>There is no image to write: open a file or read a chip first.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The image holds %1 but a %2 holds %3: choose the chip type that is fitted, or an image that fits.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Write</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Verify</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Erase the whole %1 to FFH? Its contents are lost.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Erase</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Blank check</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Detect</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Compare</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 read from the chip</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the chip</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>with the chip: %n byte(s) differ</source>
        <translation type="unfinished">
            <numerusform></numerusform>
        </translation>
    </message>
    <message>
        <source>cancelled</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> The adapter was pulled out; plug it in and try again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>failed: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 failed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 could not be opened: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1, %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 could not be saved: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open Image</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save Image As</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The image %1 has changes that are not saved. Save them first?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Compare with File</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>with %1: %n byte(s) differ</source>
        <translation type="unfinished">
            <numerusform></numerusform>
        </translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Open...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open &amp;Recent</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Save</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save &amp;As...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Quit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Edit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Undo</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Redo</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Copy as Hex</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Copy &amp;Raw Bytes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Paste Hex</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Select &amp;All</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Find...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Find &amp;Next</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Find Pre&amp;vious</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Go to Address...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Chip</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Read Chip</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Write</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Verify</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Erase</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Blank Check</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Detect Type</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>C&amp;ompare</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>With &amp;File...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>With &amp;Chip</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Next Difference</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Previous Difference</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;End Comparison</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;About Parvex Programmer</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No recent files</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Clear List</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>OperationLog</name>
    <message>
        <source>Operation log</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ProgressPanel</name>
    <message>
        <source>Operation</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Progress</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Bytes, rate and time left</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel the chip operation</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ProgressText</name>
    <message>
        <source>%1 B</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 KiB</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 MiB</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 of %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>, %1/s</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>, %1 min %2 s left</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>, %1 s left</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TracePane</name>
    <message>
        <source>Wire trace</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>main</name>
    <message>
        <source>Parvex Programmer</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Reads, edits, compares and writes the 24-series EEPROMs on the adapter.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>An image to open: binary, Intel HEX or S-record.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>parvex-programmer: give at most one file to open.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
