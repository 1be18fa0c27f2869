<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN" sourcelanguage="en">
    <context>
        <name>ChipWorks</name>
        <message numerus="yes">
            <source>written, but the verify found %n byte(s) that differ, the first at %1 (written %2, read back %3).</source>
            <translation>
                <numerusform>已写入，但校验发现 %n 个字节不同，第一个在 %1（写入 %2，读回 %3）。</numerusform>
            </translation>
        </message>
        <message>
            <source>cancelled after %1 of %2</source>
            <translation>已取消，完成 %1 / %2</translation>
        </message>
        <message numerus="yes">
            <source>the chip differs from %1 in %n byte(s), the first at %2 (%1 %3, chip %4).</source>
            <translation>
                <numerusform>芯片与%1有 %n 个字节不同，第一个在 %2（%1 %3，芯片 %4）。</numerusform>
            </translation>
        </message>
        <message>
            <source>done, %1</source>
            <translation>完成，%1</translation>
        </message>
        <message>
            <source>%1 of %2 pages written</source>
            <translation>已写入 %1 / %2 页</translation>
        </message>
        <message>
            <source>%1 written</source>
            <translation>已写入 %1</translation>
        </message>
        <message>
            <source>, verified</source>
            <translation>，已校验</translation>
        </message>
        <message>
            <source> (no verify)</source>
            <translation>（未校验）</translation>
        </message>
        <message>
            <source>the chip matches the image, %1</source>
            <translation>芯片与映像一致，%1</translation>
        </message>
        <message>
            <source>the image</source>
            <translation>映像</translation>
        </message>
        <message>
            <source>%1 set to FFH, verified</source>
            <translation>%1 已置为 FFH，已校验</translation>
        </message>
        <message>
            <source>blank: every byte is FFH</source>
            <translation>空白：所有字节均为 FFH</translation>
        </message>
        <message numerus="yes">
            <source>the chip is not blank: %n byte(s) are not FFH, the first at %1 (%2).</source>
            <translation>
                <numerusform>芯片不是空白的：%n 个字节不是 FFH，第一个在 %1（%2）。</numerusform>
            </translation>
        </message>
        <message>
            <source>%1, certain</source>
            <translation>%1，确定</translation>
        </message>
        <message>
            <source>probably %1: the chip's contents repeat, so its size is not sure; reading alone cannot tell more</source>
            <translation>可能是 %1：芯片内容重复，容量无法确定；仅靠读取无法进一步判断</translation>
        </message>
        <message>
            <source>not sure: one of %1 (a blank or uniform chip hides its size); the chosen type is left as it was</source>
            <translation>无法确定：可能是 %1 之一（空白或内容一致的芯片无法判断容量）；所选型号保持不变</translation>
        </message>
        <message>
            <source>reading</source>
            <translation>正在读取</translation>
        </message>
        <message>
            <source>writing</source>
            <translation>正在写入</translation>
        </message>
        <message>
            <source>verifying</source>
            <translation>正在校验</translation>
        </message>
        <message>
            <source>checking</source>
            <translation>正在检查</translation>
        </message>
        <message>
            <source>detecting</source>
            <translation>正在检测</translation>
        </message>
        <message>
            <source>cancelled while verifying: the chip holds %1, but it is not checked</source>
            <translation>校验时已取消：芯片中已是%1，但未经校验</translation>
        </message>
        <message>
            <source>cancelled before the first page was written: the chip is as it was</source>
            <translation>在写入第一页之前已取消：芯片保持原样</translation>
        </message>
        <message>
            <source>cancelled after writing %1 of the %2 that differ: the chip holds %3 up to there, in address order; the pages after still hold what they held before</source>
            <translation>在写入不同的 %2 中的 %1 后已取消：芯片按地址顺序到此处为%3；其后的页仍是原来的内容</translation>
        </message>
        <message>
            <source>cancelled after writing %1 of %2: the chip holds %3 at %4-%5; from %6 on it holds what it held before</source>
            <translation>在写入 %1 / %2 后已取消：芯片在 %4-%5 处为%3；从 %6 起仍是原来的内容</translation>
        </message>
        <message>
            <source>the image&apos;s bytes</source>
            <translation>映像的字节</translation>
        </message>
        <message>
            <source>FFH</source>
            <translation>FFH</translation>
        </message>
        <message>
            <source>a %1 (certain)</source>
            <translation>%1（确定）</translation>
        </message>
        <message>
            <source>probably a %1</source>
            <translation>可能是 %1</translation>
        </message>
        <message>
            <source>probably a %1, or one of %2</source>
            <translation>可能是 %1，或 %2 之一</translation>
        </message>
        <message>
            <source>one of %1</source>
            <translation>%1 之一</translation>
        </message>
        <message>
            <source>the chip&apos;s contents do not show whether it is a %1 (it may be %2); went on with the type chosen</source>
            <translation>芯片内容不能表明它是否为 %1（可能是%2）；已按所选型号继续</translation>
        </message>
    </context>
    <context>
        <name>DeviceConnection</name>
        <message>
            <source>The adapter library %1 could not be loaded: %2</source>
            <translation>无法加载适配器接口库 %1：%2</translation>
        </message>
        <message>
            <source>The adapter library does not report plugging in and pulling out; the window may not follow the adapter.</source>
            <translation>适配器接口库不报告插拔事件；窗口可能无法跟随适配器状态。</translation>
        </message>
        <message>
            <source>The adapter could not be opened: %1</source>
            <translation>无法打开适配器：%1</translation>
        </message>
    </context>
    <context>
        <name>EngineMessages</name>
        <message>
            <source>reading the %1 at %2 failed</source>
            <translation>读取 %1 的 %2 处失败</translation>
        </message>
        <message>
            <source>writing the %1 at %2 failed</source>
            <translation>写入 %1 的 %2 处失败</translation>
        </message>
        <message>
            <source>verifying the %1 at %2 failed</source>
            <translation>校验 %1 的 %2 处失败</translation>
        </message>
        <message>
            <source>checking the %1 at %2 failed</source>
            <translation>检查 %1 的 %2 处失败</translation>
        </message>
        <message>
            <source>detecting the chip failed</source>
            <translation>检测芯片失败</translation>
        </message>
        <message>
            <source>scanning the bus failed</source>
            <translation>扫描总线失败</translation>
        </message>
        <message>
            <source>opening the adapter failed</source>
            <translation>打开适配器失败</translation>
        </message>
        <message>
            <source>the adapter was pulled out or cannot be opened</source>
            <translation>适配器已拔出或无法打开</translation>
        </message>
        <message>
            <source>nothing acknowledges the device addresses 50H-57H (NAK): no chip is fitted, or it answers at another address</source>
            <translation>器件地址 50H-57H 均无应答（NAK）：未装芯片，或芯片使用其他地址</translation>
        </message>
        <message>
            <source>nothing acknowledges the device address %1 (NAK); is the chip fitted, and is it a %2?</source>
            <translation>器件地址 %1 无应答（NAK）；芯片是否已装好，型号是否为 %2？</translation>
        </message>
        <message>
            <source>a probe byte could not be written back (NAK)</source>
            <translation>探测字节无法写回（NAK）</translation>
        </message>
        <message>
            <source>the chip acknowledges its address %1 but a data byte was refused (NAK), or the library failed</source>
            <translation>芯片应答了器件地址 %1，但有数据字节被拒绝（NAK），或接口库出错</translation>
        </message>
        <message>
            <source>the library's call failed, though the chip answers</source>
            <translation>芯片有应答，但接口库调用失败</translation>
        </message>
        <message>
            <source>the library's call failed twice, though the chip answers at %1</source>
            <translation>芯片在 %1 有应答，但接口库调用两次失败</translation>
        </message>
        <message>
            <source>the bytes read back differ from those written</source>
            <translation>读回的字节与写入的不同</translation>
        </message>
        <message>
            <source>the work was stopped</source>
            <translation>操作已停止</translation>
        </message>
        <message>
            <source>%1: %2%3.</source>
            <translation>%1：%2%3。</translation>
        </message>
        <message numerus="yes">
            <source> (%1 of %n byte(s) read before)</source>
            <translation>
                <numerusform>（此前已读取 %1 / %n 字节）</numerusform>
            </translation>
        </message>
        <message numerus="yes">
            <source> (%1 of %n byte(s) written before)</source>
            <translation>
                <numerusform>（此前已写入 %1 / %n 字节）</numerusform>
            </translation>
        </message>
        <message numerus="yes">
            <source> (%1 of %n byte(s) compared before)</source>
            <translation>
                <numerusform>（此前已比较 %1 / %n 字节）</numerusform>
            </translation>
        </message>
    </context>
    <context>
        <name>FindDialog</name>
        <message>
            <source>Find</source>
            <translation>查找</translation>
        </message>
        <message>
            <source>Bytes or text to find</source>
            <translation>要查找的字节或文本</translation>
        </message>
        <message>
            <source>&amp;Hex bytes</source>
            <translation>十六进制字节(&amp;H)</translation>
        </message>
        <message>
            <source>Find hex bytes</source>
            <translation>查找十六进制字节</translation>
        </message>
        <message>
            <source>&amp;Text</source>
            <translation>文本(&amp;T)</translation>
        </message>
        <message>
            <source>Find text</source>
            <translation>查找文本</translation>
        </message>
        <message>
            <source>I&amp;gnore case</source>
            <translation>忽略大小写(&amp;G)</translation>
        </message>
        <message>
            <source>Ignore case</source>
            <translation>忽略大小写</translation>
        </message>
        <message>
            <source>Find result</source>
            <translation>查找结果</translation>
        </message>
        <message>
            <source>Find &amp;Next</source>
            <translation>查找下一个(&amp;N)</translation>
        </message>
        <message>
            <source>Find next</source>
            <translation>查找下一个</translation>
        </message>
        <message>
            <source>Find &amp;Previous</source>
            <translation>查找上一个(&amp;P)</translation>
        </message>
        <message>
            <source>Find previous</source>
            <translation>查找上一个</translation>
        </message>
        <message>
            <source>Close</source>
            <translation>关闭</translation>
        </message>
        <message>
            <source>F&amp;ind:</source>
            <translation>查找(&amp;I)：</translation>
        </message>
        <message>
            <source>Type the bytes or the text to find.</source>
            <translation>请输入要查找的字节或文本。</translation>
        </message>
        <message>
            <source>"%1" cannot be in the image: only Latin-1 characters are bytes of one.</source>
            <translation>“%1”不可能出现在映像中：只有 Latin-1 字符对应单个字节。</translation>
        </message>
        <message>
            <source>"%1" is not hex bytes: type pairs of digits, e.g. A1 B2 C3.</source>
            <translation>“%1”不是十六进制字节：请成对输入数字，例如 A1 B2 C3。</translation>
        </message>
        <message>
            <source>Found at %1H.</source>
            <translation>在 %1H 处找到。</translation>
        </message>
        <message>
            <source>Not found.</source>
            <translation>未找到。</translation>
        </message>
    </context>
    <context>
        <name>GoToDialog</name>
        <message>
            <source>Go to Address</source>
            <translation>转到地址</translation>
        </message>
        <message>
            <source>Address</source>
            <translation>地址</translation>
        </message>
        <message>
            <source>hexadecimal, e.g. 1F0 or 0x1F0</source>
            <translation>十六进制，例如 1F0 或 0x1F0</translation>
        </message>
        <message>
            <source>Address problem</source>
            <translation>地址问题</translation>
        </message>
        <message>
            <source>&amp;Address:</source>
            <translation>地址(&amp;A)：</translation>
        </message>
        <message>
            <source>"%1" is not an address: addresses are hexadecimal (1F0, 0x1F0 or 1F0H).</source>
            <translation>“%1”不是地址：地址为十六进制（1F0、0x1F0 或 1F0H）。</translation>
        </message>
        <message>
            <source>The image is empty.</source>
            <translation>映像为空。</translation>
        </message>
        <message>
            <source>%1H is past the image's end, %2H.</source>
            <translation>%1H 超出映像末尾 %2H。</translation>
        </message>
    </context>
    <context>
        <name>ImageFile</name>
        <message>
            <source>Binary images (*.bin *.rom *.eep)</source>
            <translation>二进制映像 (*.bin *.rom *.eep)</translation>
        </message>
        <message>
            <source>Intel HEX (*.hex *.ihex)</source>
            <translation>Intel HEX (*.hex *.ihex)</translation>
        </message>
        <message>
            <source>S-records (*.srec *.s19 *.s28 *.s37 *.mot)</source>
            <translation>S 记录 (*.srec *.s19 *.s28 *.s37 *.mot)</translation>
        </message>
        <message>
            <source>All files (*)</source>
            <translation>所有文件 (*)</translation>
        </message>
        <message>
            <source>the file holds no bytes</source>
            <translation>文件中没有字节</translation>
        </message>
        <message>
            <source>its bytes reach to %1H, past the largest chip's end (%2H)</source>
            <translation>其字节延伸到 %1H，超出最大芯片的末尾（%2H）</translation>
        </message>
        <message>
            <source>Intel HEX</source>
            <translation>Intel HEX</translation>
        </message>
        <message>
            <source>S-records</source>
            <translation>S 记录</translation>
        </message>
        <message>
            <source>binary</source>
            <translation>二进制</translation>
        </message>
        <message>
            <source>All images (*.bin *.rom *.eep *.hex *.ihex *.srec *.s19 *.s28 *.s37 *.mot *.s)</source>
            <translation>所有映像 (*.bin *.rom *.eep *.hex *.ihex *.srec *.s19 *.s28 *.s37 *.mot *.s)</translation>
        </message>
    </context>
    <context>
        <name>MainWindow</name>
        <message>
            <source>Parvex Programmer</source>
            <translation>Parvex 编程器</translation>
        </message>
        <message>
            <source>Open</source>
            <translation>打开</translation>
        </message>
        <message>
            <source>The adapter was plugged in but could not be opened.</source>
            <translation>适配器已插上，但无法打开。</translation>
        </message>
        <message>
            <source>The adapter was plugged in but could not be opened: %1</source>
            <translation>适配器已插上，但无法打开：%1</translation>
        </message>
        <message>
            <source>Address %1H</source>
            <translation>地址 %1H</translation>
        </message>
        <message>
            <source>Image bytes</source>
            <translation>映像字节</translation>
        </message>
        <message>
            <source>Log and trace</source>
            <translation>日志和跟踪</translation>
        </message>
        <message>
            <source>&amp;Log</source>
            <translation>日志(&amp;L)</translation>
        </message>
        <message>
            <source>&amp;Trace</source>
            <translation>跟踪(&amp;T)</translation>
        </message>
        <message>
            <source>Adapter state</source>
            <translation>适配器状态</translation>
        </message>
        <message>
            <source>Chosen chip type</source>
            <translation>所选芯片型号</translation>
        </message>
        <message>
            <source>Cursor address</source>
            <translation>光标地址</translation>
        </message>
        <message>
            <source>Chip type</source>
            <translation>芯片型号</translation>
        </message>
        <message>
            <source>Verify after writing</source>
            <translation>写入后校验</translation>
        </message>
        <message>
            <source>Write only the pages that differ</source>
            <translation>仅写入不同的页</translation>
        </message>
        <message>
            <source>Differences</source>
            <translation>差异</translation>
        </message>
        <message>
            <source>Chip type: %1</source>
            <translation>芯片型号：%1</translation>
        </message>
        <message>
            <source>Adapter plugged in</source>
            <translation>设备已插上</translation>
        </message>
        <message>
            <source>Adapter pulled out</source>
            <translation>设备已拔出</translation>
        </message>
        <message>
            <source>Untitled</source>
            <translation>未命名</translation>
        </message>
        <message>
            <source>%1[*] - Parvex Programmer</source>
            <translation>%1[*] - Parvex 编程器</translation>
        </message>
        <message>
            <source>Not comparing</source>
            <translation>未比较</translation>
        </message>
        <message numerus="yes">
            <source>%n byte(s) differ</source>
            <translation>
                <numerusform>%n 个字节不同</numerusform>
            </translation>
        </message>
        <message>
            <source>Parvex Programmer %1
Reads, edits, compares and writes the 24-series EEPROMs on the Corvane USB adapter.</source>
            <translation>Parvex 编程器 %1
通过 Corvane USB 适配器读取、编辑、比较和写入 24 系列 EEPROM。</translation>
        </message>
        <message>
            <source>About Parvex Programmer</source>
            <translation>关于 Parvex 编程器</translation>
        </message>
        <message>
            <source>Read</source>
            <translation>读取</translation>
        </message>
        <message>
            <source>There is no image to write: open a file or read a chip first.</source>
            <translation>没有可写入的映像：请先打开文件或读取芯片。</translation>
        </message>
        <message>
            <source>The image holds %1 but a %2 holds %3: choose the chip type that is fitted, or an image that fits.</source>
            <translation>映像有 %1，但 %2 只能容纳 %3：请选择实际安装的芯片型号，或选择合适的映像。</translation>
        </message>
        <message>
            <source>Write</source>
            <translation>写入</translation>
        </message>
        <message>
            <source>Verify</source>
            <translation>校验</translation>
        </message>
        <message>
            <source>Erase the whole %1 to FFH? Its contents are lost.</source>
            <translation>将整片 %1 擦除为 FFH？其内容将丢失。</translation>
        </message>
        <message>
            <source>Erase</source>
            <translation>擦除</translation>
        </message>
        <message>
            <source>Blank check</source>
            <translation>查空</translation>
        </message>
        <message>
            <source>Detect</source>
            <translation>检测</translation>
        </message>
        <message>
            <source>Compare</source>
            <translation>比较</translation>
        </message>
        <message>
            <source>%1 read from the chip</source>
            <translation>从芯片读取的 %1</translation>
        </message>
        <message>
            <source>the chip</source>
            <translation>芯片</translation>
        </message>
        <message numerus="yes">
            <source>with the chip: %n byte(s) differ</source>
            <translation>
                <numerusform>与芯片比较：%n 个字节不同</numerusform>
            </translation>
        </message>
        <message>
            <source>cancelled</source>
            <translation>已取消</translation>
        </message>
        <message>
            <source> The adapter was pulled out; plug it in and try again.</source>
            <translation>适配器已拔出；请插上后重试。</translation>
        </message>
        <message>
            <source>failed: %1</source>
            <translation>失败：%1</translation>
        </message>
        <message>
            <source>%1 failed</source>
            <translation>%1失败</translation>
        </message>
        <message>
            <source>%1 could not be opened: %2</source>
            <translation>无法打开 %1：%2</translation>
        </message>
        <message>
            <source>%1, %2</source>
            <translation>%1，%2</translation>
        </message>
        <message>
            <source>Save</source>
            <translation>保存</translation>
        </message>
        <message>
            <source>%1 could not be saved: %2</source>
            <translation>无法保存 %1：%2</translation>
        </message>
        <message>
            <source>Open Image</source>
            <translation>打开映像</translation>
        </message>
        <message>
            <source>Save Image As</source>
            <translation>映像另存为</translation>
        </message>
        <message>
            <source>The image %1 has changes that are not saved. Save them first?</source>
            <translation>映像 %1 有未保存的修改。要先保存吗？</translation>
        </message>
        <message>
            <source>Compare with File</source>
            <translation>与文件比较</translation>
        </message>
        <message numerus="yes">
            <source>with %1: %n byte(s) differ</source>
            <translation>
                <numerusform>与 %1 比较：%n 个字节不同</numerusform>
            </translation>
        </message>
        <message>
            <source>&amp;File</source>
            <translation>文件(&amp;F)</translation>
        </message>
        <message>
            <source>&amp;Open...</source>
            <translation>打开(&amp;O)...</translation>
        </message>
        <message>
            <source>Open &amp;Recent</source>
            <translation>最近打开(&amp;R)</translation>
        </message>
        <message>
            <source>&amp;Save</source>
            <translation>保存(&amp;S)</translation>
        </message>
        <message>
            <source>Save &amp;As...</source>
            <translation>另存为(&amp;A)...</translation>
        </message>
        <message>
            <source>&amp;Quit</source>
            <translation>退出(&amp;Q)</translation>
        </message>
        <message>
            <source>&amp;Edit</source>
            <translation>编辑(&amp;E)</translation>
        </message>
        <message>
            <source>&amp;Undo</source>
            <translation>撤销(&amp;U)</translation>
        </message>
        <message>
            <source>&amp;Redo</source>
            <translation>重做(&amp;R)</translation>
        </message>
        <message>
            <source>&amp;Copy as Hex</source>
            <translation>复制为十六进制(&amp;C)</translation>
        </message>
        <message>
            <source>&amp;Paste Hex</source>
            <translation>粘贴十六进制(&amp;P)</translation>
        </message>
        <message>
            <source>Select &amp;All</source>
            <translation>全选(&amp;A)</translation>
        </message>
        <message>
            <source>&amp;Find...</source>
            <translation>查找(&amp;F)...</translation>
        </message>
        <message>
            <source>Find &amp;Next</source>
            <translation>查找下一个(&amp;N)</translation>
        </message>
        <message>
            <source>Find Pre&amp;vious</source>
            <translation>查找上一个(&amp;V)</translation>
        </message>
        <message>
            <source>&amp;Go to Address...</source>
            <translation>转到地址(&amp;G)...</translation>
        </message>
        <message>
            <source>&amp;Chip</source>
            <translation>芯片(&amp;C)</translation>
        </message>
        <message>
            <source>&amp;Read Chip</source>
            <translation>读取芯片(&amp;R)</translation>
        </message>
        <message>
            <source>&amp;Write</source>
            <translation>写入(&amp;W)</translation>
        </message>
        <message>
            <source>&amp;Verify</source>
            <translation>校验(&amp;V)</translation>
        </message>
        <message>
            <source>&amp;Erase</source>
            <translation>擦除(&amp;E)</translation>
        </message>
        <message>
            <source>&amp;Blank Check</source>
            <translation>查空(&amp;B)</translation>
        </message>
        <message>
            <source>&amp;Detect Type</source>
            <translation>检测型号(&amp;D)</translation>
        </message>
        <message>
            <source>&amp;Cancel</source>
            <translation>取消(&amp;C)</translation>
        </message>
        <message>
            <source>C&amp;ompare</source>
            <translation>比较(&amp;O)</translation>
        </message>
        <message>
            <source>With &amp;File...</source>
            <translation>与文件(&amp;F)...</translation>
        </message>
        <message>
            <source>With &amp;Chip</source>
            <translation>与芯片(&amp;C)</translation>
        </message>
        <message>
            <source>&amp;Next Difference</source>
            <translation>下一处差异(&amp;N)</translation>
        </message>
        <message>
            <source>&amp;Previous Difference</source>
            <translation>上一处差异(&amp;P)</translation>
        </message>
        <message>
            <source>&amp;End Comparison</source>
            <translation>结束比较(&amp;E)</translation>
        </message>
        <message>
            <source>&amp;Help</source>
            <translation>帮助(&amp;H)</translation>
        </message>
        <message>
            <source>&amp;About Parvex Programmer</source>
            <translation>关于 Parvex 编程器(&amp;A)</translation>
        </message>
        <message>
            <source>No recent files</source>
            <translation>没有最近的文件</translation>
        </message>
        <message>
            <source>&amp;Clear List</source>
            <translation>清除列表(&amp;C)</translation>
        </message>
        <message>
            <source>Log and trace tabs</source>
            <translation>日志和跟踪选项卡</translation>
        </message>
        <message>
            <source>Chip t&amp;ype:</source>
            <translation>芯片型号(&amp;Y)：</translation>
        </message>
        <message>
            <source>&amp;Detect</source>
            <translation>检测(&amp;D)</translation>
        </message>
        <message>
            <source>&amp;Read</source>
            <translation>读取(&amp;R)</translation>
        </message>
        <message>
            <source>Era&amp;se</source>
            <translation>擦除(&amp;S)</translation>
        </message>
        <message>
            <source>Verify &amp;after writing</source>
            <translation>写入后校验(&amp;A)</translation>
        </message>
        <message>
            <source>Only &amp;pages that differ</source>
            <translation>仅写不同的页(&amp;P)</translation>
        </message>
        <message>
            <source>Compare with F&amp;ile...</source>
            <translation>与文件比较(&amp;I)...</translation>
        </message>
        <message>
            <source>Co&amp;mpare with Chip</source>
            <translation>与芯片比较(&amp;M)</translation>
        </message>
        <message>
            <source>Previo&amp;us</source>
            <translation>上一处(&amp;U)</translation>
        </message>
        <message>
            <source>&amp;Next</source>
            <translation>下一处(&amp;N)</translation>
        </message>
        <message>
            <source>Stop Comparin&amp;g</source>
            <translation>停止比较(&amp;G)</translation>
        </message>
        <message>
            <source>Copy Ra&amp;w Bytes</source>
            <translation>复制原始字节(&amp;W)</translation>
        </message>
        <message>
            <source>Detected: %1</source>
            <translation>检测结果：%1</translation>
        </message>
        <message>
            <source>; the lengths differ from %1</source>
            <translation>；长度从 %1 起不同</translation>
        </message>
        <message>
            <source>%1 is %2 longer than the image: it goes on from %3, where the image ends.</source>
            <translation>%1 比映像长 %2：映像在 %3 结束，它从那里继续。</translation>
        </message>
        <message>
            <source>%1 is %2 shorter than the image: it ends at %3, and the image&apos;s bytes from there count as differing.</source>
            <translation>%1 比映像短 %2：它在 %3 结束，映像从那里起的字节算作不同。</translation>
        </message>
        <message>
            <source>The image is still being written to the %1.</source>
            <translation>映像仍在写入 %1。</translation>
        </message>
        <message>
            <source>The %1 is still being erased.</source>
            <translation>%1 仍在擦除中。</translation>
        </message>
        <message>
            <source>Stop at the next page and close? The chip will then hold part new and part old bytes.</source>
            <translation>在下一页处停止并关闭吗？芯片中将一部分是新字节，一部分是旧字节。</translation>
        </message>
        <message>
            <source>%1 stopped</source>
            <translation>%1已停止</translation>
        </message>
        <message>
            <source>not started: the fitted chip answers like %1, not a %2</source>
            <translation>未开始：所装芯片的应答像%1，而不是 %2</translation>
        </message>
        <message>
            <source>Writing it as a %1 may change bytes at other addresses than the image&apos;s.</source>
            <translation>按 %1 写入可能改动映像以外地址的字节。</translation>
        </message>
        <message>
            <source>Erasing it as a %1 may leave part of it unerased.</source>
            <translation>按 %1 擦除可能留下一部分未擦除。</translation>
        </message>
        <message>
            <source>Reading it as a %1 may give bytes from other addresses, or repeated ones.</source>
            <translation>按 %1 读取可能得到其他地址的字节或重复的字节。</translation>
        </message>
        <message>
            <source>The fitted chip answers like %1, not a %2 as chosen.</source>
            <translation>所装芯片的应答像%1，而不是所选的 %2。</translation>
        </message>
        <message>
            <source>Go on as a %1 all the same?</source>
            <translation>仍按 %1 继续吗？</translation>
        </message>
        <message>
            <source>started as a %1 at the user&apos;s word</source>
            <translation>已按用户的选择以 %1 开始</translation>
        </message>
        <message>
            <source>, %1 by its contents</source>
            <translation>，按内容识别为 %1</translation>
        </message>
        <message>
            <source>Chip types</source>
            <translation>芯片型号列表</translation>
        </message>
        <message>
            <source>Checksums of the image or the selection</source>
            <translation>映像或选区的校验和</translation>
        </message>
        <message>
            <source>Selection, %1: %2</source>
            <translation>选区，%1：%2</translation>
        </message>
        <message>
            <source>Image: %1</source>
            <translation>映像：%1</translation>
        </message>
        <message>
            <source>Fill</source>
            <translation>填充</translation>
        </message>
        <message>
            <source>Fill %1 with the bytes (hex, repeated):</source>
            <translation>用以下字节填充 %1（十六进制，重复）：</translation>
        </message>
        <message>
            <source>&quot;%1&quot; is not hex bytes such as FF or 00 FF; nothing was filled.</source>
            <translation>&quot;%1&quot; 不是 FF 或 00 FF 这样的十六进制字节；未填充任何内容。</translation>
        </message>
        <message>
            <source>Fi&amp;ll...</source>
            <translation>填充(&amp;L)...</translation>
        </message>
        <message>
            <source>Wor&amp;k on:</source>
            <translation>工作于(&amp;K)：</translation>
        </message>
        <message>
            <source>Bus there</source>
            <translation>总线已连接</translation>
        </message>
        <message>
            <source>Bus not there</source>
            <translation>总线不在</translation>
        </message>
        <message>
            <source>The bus came back but could not be opened.</source>
            <translation>总线已回来，但无法打开。</translation>
        </message>
    </context>
    <context>
        <name>OperationLog</name>
        <message>
            <source>Operation log</source>
            <translation>操作日志</translation>
        </message>
    </context>
    <context>
        <name>ProgressPanel</name>
        <message>
            <source>Operation</source>
            <translation>操作</translation>
        </message>
        <message>
            <source>Progress</source>
            <translation>进度</translation>
        </message>
        <message>
            <source>Bytes, rate and time left</source>
            <translation>字节数、速率和剩余时间</translation>
        </message>
        <message>
            <source>Cancel the chip operation</source>
            <translation>取消芯片操作</translation>
        </message>
        <message>
            <source>%1: %2%3.</source>
            <translation>%1：%2%3。</translation>
        </message>
        <message>
            <source>Cancel</source>
            <translation>取消</translation>
        </message>
        <message>
            <source>%1: %2</source>
            <translation>%1：%2</translation>
        </message>
    </context>
    <context>
        <name>ProgressText</name>
        <message>
            <source>%1 B</source>
            <translation>%1 B</translation>
        </message>
        <message>
            <source>%1 KiB</source>
            <translation>%1 KiB</translation>
        </message>
        <message>
            <source>%1 MiB</source>
            <translation>%1 MiB</translation>
        </message>
        <message>
            <source>%1 of %2</source>
            <translation>%1 / %2</translation>
        </message>
        <message>
            <source>, %1/s</source>
            <translation>，%1/s</translation>
        </message>
        <message>
            <source>, %1 min %2 s left</source>
            <translation>，剩余 %1 分 %2 秒</translation>
        </message>
        <message>
            <source>, %1 s left</source>
            <translation>，剩余 %1 秒</translation>
        </message>
    </context>
    <context>
        <name>SourceChooser</name>
        <message>
            <source>Adapter or Linux I2C bus</source>
            <translation>设备或 Linux I2C 总线</translation>
        </message>
        <message>
            <source>Adapters and Linux I2C buses</source>
            <translation>设备与 Linux I2C 总线列表</translation>
        </message>
        <message>
            <source>Adapter %1</source>
            <translation>设备 %1</translation>
        </message>
        <message>
            <source>%1 — %2</source>
            <translation>%1 — %2</translation>
        </message>
        <message>
            <source>/dev/i2c-%1 — not there</source>
            <translation>/dev/i2c-%1 — 不在</translation>
        </message>
    </context>
    <context>
        <name>TracePane</name>
        <message>
            <source>Wire trace</source>
            <translation>总线跟踪</translation>
        </message>
    </context>
    <context>
        <name>main</name>
        <message>
            <source>Reads, edits, compares and writes the 24-series EEPROMs on the adapter.</source>
            <translation>通过适配器读取、编辑、比较和写入 24 系列 EEPROM。</translation>
        </message>
        <message>
            <source>An image to open: binary, Intel HEX or S-record.</source>
            <translation>要打开的映像：二进制、Intel HEX 或 S 记录。</translation>
        </message>
        <message>
            <source>Compare the image with this file at once.</source>
            <translation>立即将映像与此文件比较。</translation>
        </message>
        <message>
            <source>give at most one file to open</source>
            <translation>最多只能指定一个要打开的文件</translation>
        </message>
        <message>
            <source>--compare needs a file to open first</source>
            <translation>--compare 需要先指定一个要打开的文件</translation>
        </message>
    </context>
    <context>
        <name>HexDocument</name>
        <message>
            <source>Edit</source>
            <translation>编辑</translation>
        </message>
    </context>
    <context>
        <name>HexView</name>
        <message>
            <source>Paste</source>
            <translation>粘贴</translation>
        </message>
        <message>
            <source>Pasted.</source>
            <translation>已粘贴。</translation>
        </message>
        <message>
            <source>The clipboard holds no bytes to paste.</source>
            <translation>剪贴板中没有可粘贴的字节。</translation>
        </message>
        <message>
            <source>The clipboard does not hold hex bytes such as &quot;A1 B2 C3&quot;; nothing was pasted.</source>
            <translation>剪贴板中不是 &quot;A1 B2 C3&quot; 这样的十六进制字节；未粘贴任何内容。</translation>
        </message>
        <message>
            <source>The bytes on the clipboard reach past the end of the image; nothing was pasted.</source>
            <translation>剪贴板中的字节超出映像末尾；未粘贴任何内容。</translation>
        </message>
        <message>
            <source>The image cannot be changed while a transfer runs.</source>
            <translation>传输进行中，不能修改映像。</translation>
        </message>
        <message>
            <source>the reference</source>
            <translation>参照</translation>
        </message>
        <message>
            <source>%1: %2 here; %3 ends before this byte</source>
            <translation>%1：此处为 %2；%3 在此字节之前结束</translation>
        </message>
        <message>
            <source>%1: %2 here, %3 in %4</source>
            <translation>%1：此处为 %2，%4 中为 %3</translation>
        </message>
        <message>
            <source>Typing</source>
            <translation>输入</translation>
        </message>
        <message>
            <source>Hex view</source>
            <translation>十六进制视图</translation>
        </message>
        <message>
            <source>Tab switches between the hex and ASCII columns; Ctrl+Tab moves on to the next control, Ctrl+Shift+Tab back.</source>
            <translation>Tab 在十六进制列和 ASCII 列之间切换；Ctrl+Tab 转到下一个控件，Ctrl+Shift+Tab 转回上一个。</translation>
        </message>
        <message>
            <source>No bytes.</source>
            <translation>没有字节。</translation>
        </message>
        <message>
            <source>Address %1H: %2H. Row %3H: %4, &quot;%5&quot;.</source>
            <translation>地址 %1H：%2H。行 %3H：%4，&quot;%5&quot;。</translation>
        </message>
    </context>
    <context>
        <name>Checksums</name>
        <message>
            <source>CRC-32 %1H, sum %2H</source>
            <translation>CRC-32 %1H，和 %2H</translation>
        </message>
    </context>
</TS>
