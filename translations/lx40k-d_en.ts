<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>CheckDialog</name>
    <message>
        <source>检查配置</source>
        <translation>Check profile</translation>
    </message>
    <message>
        <source>检查通过</source>
        <translation>Check passed</translation>
    </message>
    <message>
        <source>检查未通过</source>
        <translation>Check failed</translation>
    </message>
    <message>
        <source>时间：%1
端口：%2
序列号：%3    软件版本号：%4
配置文件：%5</source>
        <translation>Time: %1
Port: %2
Serial number: %3    Software version: %4
Profile: %5</translation>
    </message>
    <message>
        <source>项目</source>
        <translation>Item</translation>
    </message>
    <message>
        <source>配置文件</source>
        <translation>Profile</translation>
    </message>
    <message>
        <source>读取值</source>
        <translation>Read</translation>
    </message>
    <message>
        <source>结果</source>
        <translation>Verdict</translation>
    </message>
    <message>
        <source>保存报告…</source>
        <translation>Save report…</translation>
    </message>
    <message>
        <source>保存报告</source>
        <translation>Save report</translation>
    </message>
    <message>
        <source>PDF 文件 (*.pdf)</source>
        <translation>PDF files (*.pdf)</translation>
    </message>
    <message>
        <source>警告</source>
        <translation>Warning</translation>
    </message>
    <message>
        <source>报告未保存：%1</source>
        <translation>The report was not saved: %1</translation>
    </message>
    <message>
        <source>提示</source>
        <translation>Notice</translation>
    </message>
    <message>
        <source>报告已保存到 %1</source>
        <translation>Report saved to %1</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Close</translation>
    </message>
</context>
<context>
    <name>CommissioningPanel</name>
    <message>
        <source>依次读取分频因子、序列号、软件版本号和三个输出的距离区间，每条命令等待自己的应答</source>
        <translation>Reads the divider, serial number, software version and the three outputs&apos; windows one after another, each command waiting for its own answer</translation>
    </message>
    <message>
        <source>读取全部参数</source>
        <translation>Read all</translation>
    </message>
    <message>
        <source>把本次连接中传感器确认过的参数保存为配置文件</source>
        <translation>Saves what the sensor confirmed in this link as a profile</translation>
    </message>
    <message>
        <source>保存配置…</source>
        <translation>Save profile…</translation>
    </message>
    <message>
        <source>把配置文件中的参数依次设置到传感器，遇到拒绝或无应答即停止</source>
        <translation>Sets the profile&apos;s values on the sensor one after another, stopping at the first refusal or missing answer</translation>
    </message>
    <message>
        <source>应用配置…</source>
        <translation>Apply profile…</translation>
    </message>
    <message>
        <source>读回传感器的参数并与配置文件逐项比较</source>
        <translation>Reads the sensor back and compares it with the profile item by item</translation>
    </message>
    <message>
        <source>检查配置…</source>
        <translation>Check profile…</translation>
    </message>
    <message>
        <source>保存配置</source>
        <translation>Save profile</translation>
    </message>
    <message>
        <source>本次连接中传感器尚未确认任何参数：请先读取全部参数或设置参数。</source>
        <translation>The sensor has confirmed nothing in this link yet: read all or set values first.</translation>
    </message>
    <message>
        <source>配置文件 (*.json)</source>
        <translation>Profiles (*.json)</translation>
    </message>
    <message>
        <source>配置未保存：%1</source>
        <translation>The profile was not saved: %1</translation>
    </message>
    <message>
        <source>配置已保存到 %1</source>
        <translation>Profile saved to %1</translation>
    </message>
    <message>
        <source>以下参数本次连接中未经传感器确认，未写入配置文件：</source>
        <translation>Left out, as the sensor did not confirm them in this link:</translation>
    </message>
    <message>
        <source>配置文件 (*.json);;所有文件 (*)</source>
        <translation>Profiles (*.json);;All files (*)</translation>
    </message>
    <message>
        <source>配置文件被拒绝，未向传感器发送任何命令。
%1
%2</source>
        <translation>Profile refused; nothing was sent to the sensor.
%1
%2</translation>
    </message>
    <message>
        <source>应用配置</source>
        <translation>Apply profile</translation>
    </message>
    <message>
        <source>配置文件中没有可设置的参数。</source>
        <translation>The profile holds nothing to set.</translation>
    </message>
    <message>
        <source>将依次向传感器发送以下设置，每项等待传感器确认，遇到拒绝或无应答即停止：</source>
        <translation>These settings go to the sensor one after another, each waiting for its confirmation; the first refusal or missing answer stops them:</translation>
    </message>
    <message>
        <source>波特率最后设置：此后传感器以 %1 通信，须以该波特率重新连接。</source>
        <translation>The baud rate is set last: from then on the sensor talks at %1, and the link must be opened again at that rate.</translation>
    </message>
    <message>
        <source>警告</source>
        <translation>Warning</translation>
    </message>
    <message>
        <source>设备未连接</source>
        <translation>The device is not connected</translation>
    </message>
    <message>
        <source>检查配置</source>
        <translation>Check profile</translation>
    </message>
    <message>
        <source>%1：%2</source>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>%1（%2）</source>
        <translation>%1 (%2)</translation>
    </message>
    <message>
        <source>已读取：</source>
        <translation>Read:</translation>
    </message>
    <message>
        <source>未读到：</source>
        <translation>Not read:</translation>
    </message>
    <message>
        <source>连接已断开，未读取：</source>
        <translation>The link ended; not read:</translation>
    </message>
    <message>
        <source>配置已全部应用（%1 项）：</source>
        <translation>Profile applied in full (%1 items):</translation>
    </message>
    <message>
        <source>已应用：</source>
        <translation>Applied:</translation>
    </message>
    <message>
        <source>无</source>
        <translation>nothing</translation>
    </message>
    <message>
        <source>在此停止：</source>
        <translation>Stopped at:</translation>
    </message>
    <message>
        <source>连接已断开。</source>
        <translation>The link ended.</translation>
    </message>
    <message>
        <source>未发送：</source>
        <translation>Not sent:</translation>
    </message>
    <message>
        <source>波特率已改变：请断开，选择新的波特率后重新连接。</source>
        <translation>The baud rate has changed: disconnect, choose the new rate and connect again.</translation>
    </message>
    <message>
        <source>%1 %2/%3</source>
        <translation>%1 %2/%3</translation>
    </message>
</context>
<context>
    <name>CommissioningReport</name>
    <message>
        <source>序列号未读到</source>
        <translation>serial number not read</translation>
    </message>
    <message>
        <source>LX40K 调试检查报告 %1 %2</source>
        <translation>LX40K commissioning report %1 %2</translation>
    </message>
    <message>
        <source>第 %1 页，共 %2 页</source>
        <translation>Page %1 of %2</translation>
    </message>
    <message>
        <source>通过</source>
        <comment>the whole check</comment>
        <translation>PASSED</translation>
    </message>
    <message>
        <source>未通过</source>
        <translation>FAILED</translation>
    </message>
    <message>
        <source>读回的各项均与配置文件相符</source>
        <translation>Everything read back matches the profile</translation>
    </message>
    <message>
        <source>%1 项不符，%2 项无应答</source>
        <translation>%1 not matching, %2 not answered</translation>
    </message>
    <message>
        <source>LX40K 调试检查报告</source>
        <translation>LX40K commissioning report</translation>
    </message>
    <message>
        <source>检查时间 %1</source>
        <translation>Checked %1</translation>
    </message>
    <message>
        <source>未读到</source>
        <translation>not read</translation>
    </message>
    <message>
        <source>传感器</source>
        <translation>Sensor</translation>
    </message>
    <message>
        <source>检查时间</source>
        <translation>Checked</translation>
    </message>
    <message>
        <source>端口</source>
        <translation>Port</translation>
    </message>
    <message>
        <source>序列号</source>
        <translation>Serial number</translation>
    </message>
    <message>
        <source>软件版本号</source>
        <translation>Software version</translation>
    </message>
    <message>
        <source>配置文件</source>
        <translation>Profile</translation>
    </message>
    <message>
        <source>配置文件保存于</source>
        <translation>Profile saved</translation>
    </message>
    <message>
        <source>%1，端口 %2</source>
        <translation>%1, port %2</translation>
    </message>
    <message>
        <source>不在配置文件中</source>
        <translation>not in the profile</translation>
    </message>
    <message>
        <source>配置文件中的设定</source>
        <translation>The profile&apos;s setup</translation>
    </message>
    <message>
        <source>波特率</source>
        <translation>Baud rate</translation>
    </message>
    <message>
        <source>分频因子</source>
        <translation>Divider</translation>
    </message>
    <message>
        <source>打开</source>
        <translation>on</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>off</translation>
    </message>
    <message>
        <source>反向</source>
        <translation>inverse</translation>
    </message>
    <message>
        <source>同向</source>
        <translation>same</translation>
    </message>
    <message>
        <source>输出</source>
        <translation>Output</translation>
    </message>
    <message>
        <source>开关</source>
        <translation>On/off</translation>
    </message>
    <message>
        <source>极性</source>
        <translation>Polarity</translation>
    </message>
    <message>
        <source>窗口 (cm)</source>
        <translation>Window (cm)</translation>
    </message>
    <message>
        <source>检查结果</source>
        <translation>Check</translation>
    </message>
    <message>
        <source>没有检查的项目。</source>
        <translation>Nothing was checked.</translation>
    </message>
    <message>
        <source>项目</source>
        <translation>Item</translation>
    </message>
    <message>
        <source>期望</source>
        <translation>Expected</translation>
    </message>
    <message>
        <source>读回</source>
        <translation>Read</translation>
    </message>
    <message>
        <source>结论</source>
        <translation>Verdict</translation>
    </message>
    <message>
        <source>无法读回：传感器不报告波特率、输出的开关和极性。这些项目从不算作通过；读回一栏若有值，是本次连接中设置并得到确认的值。</source>
        <translation>Not readable: the sensor does not report its baud rate nor its outputs&apos; on/off and polarity. These items never count as passed; a value under Read is one set and confirmed in this link.</translation>
    </message>
    <message>
        <source>统计快照</source>
        <translation>Statistics snapshot</translation>
    </message>
    <message>
        <source>无统计数据：检查时没有读数。</source>
        <translation>No statistics: no readings were taken during the check.</translation>
    </message>
    <message>
        <source>范围</source>
        <translation>Span</translation>
    </message>
    <message>
        <source>读数个数</source>
        <translation>Readings</translation>
    </message>
    <message>
        <source>均值</source>
        <translation>Mean</translation>
    </message>
    <message>
        <source>标准差（样本）</source>
        <translation>Standard deviation (sample)</translation>
    </message>
    <message>
        <source>最小值</source>
        <translation>Minimum</translation>
    </message>
    <message>
        <source>最大值</source>
        <translation>Maximum</translation>
    </message>
    <message>
        <source>读数速率</source>
        <translation>Reading rate</translation>
    </message>
    <message>
        <source>%1 读数/秒</source>
        <translation>%1 readings/s</translation>
    </message>
    <message>
        <source>图表</source>
        <translation>Chart</translation>
    </message>
    <message>
        <source>无图表。</source>
        <translation>No chart.</translation>
    </message>
    <message>
        <source>无法生成 PDF</source>
        <translation>Cannot make the PDF</translation>
    </message>
    <message>
        <source>无法写入报告 %1：%2</source>
        <translation>Cannot write the report %1: %2</translation>
    </message>
    <message>
        <source>%1（续）</source>
        <translation>%1 (continued)</translation>
    </message>
    <message>
        <source>距离 (cm)</source>
        <translation>Distance (cm)</translation>
    </message>
    <message>
        <source>读数（按到达顺序，共 %1 个）</source>
        <translation>Readings in the order they arrived (%1 in all)</translation>
    </message>
</context>
<context>
    <name>CommissioningTexts</name>
    <message>
        <source>分频因子</source>
        <translation>Divider</translation>
    </message>
    <message>
        <source>序列号</source>
        <translation>Serial number</translation>
    </message>
    <message>
        <source>软件版本号</source>
        <translation>Software version</translation>
    </message>
    <message>
        <source>%1距离区间</source>
        <translation>%1 window</translation>
    </message>
    <message>
        <source>波特率 %1</source>
        <translation>Baud rate %1</translation>
    </message>
    <message>
        <source>分频因子 %1</source>
        <translation>Divider %1</translation>
    </message>
    <message>
        <source>%1输出打开</source>
        <translation>%1 on</translation>
    </message>
    <message>
        <source>%1输出关闭</source>
        <translation>%1 off</translation>
    </message>
    <message>
        <source>%1距离区间同向</source>
        <translation>%1 normal</translation>
    </message>
    <message>
        <source>%1距离区间反向</source>
        <translation>%1 inverted</translation>
    </message>
    <message>
        <source>%1距离区间 [ %2 ] - [ %3 ]CM</source>
        <translation>%1 window [ %2 ] - [ %3 ] cm</translation>
    </message>
    <message>
        <source>传感器拒绝（应答 %1）</source>
        <translation>refused by the sensor (answer %1)</translation>
    </message>
    <message>
        <source>无应答</source>
        <translation>no answer</translation>
    </message>
    <message>
        <source>输入被拒绝：%1</source>
        <translation>input refused: %1</translation>
    </message>
    <message>
        <source>未执行</source>
        <translation>not run</translation>
    </message>
    <message>
        <source>通过</source>
        <translation>pass</translation>
    </message>
    <message>
        <source>无法读回</source>
        <translation>not readable</translation>
    </message>
    <message>
        <source>仅显示</source>
        <translation>shown only</translation>
    </message>
    <message>
        <source>波特率</source>
        <translation>Baud rate</translation>
    </message>
    <message>
        <source>%1 开关</source>
        <translation>%1 on/off</translation>
    </message>
    <message>
        <source>%1 极性</source>
        <translation>%1 polarity</translation>
    </message>
    <message>
        <source>%1 距离区间</source>
        <translation>%1 window</translation>
    </message>
    <message>
        <source>不符</source>
        <translation>does not match</translation>
    </message>
    <message>
        <source>打开</source>
        <translation>on</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>off</translation>
    </message>
    <message>
        <source>同向</source>
        <translation>normal</translation>
    </message>
    <message>
        <source>反向</source>
        <translation>inverted</translation>
    </message>
    <message>
        <source>%1（本次连接中设置）</source>
        <translation>%1 (set in this link)</translation>
    </message>
</context>
<context>
    <name>DevicePanel</name>
    <message>
        <source>警告</source>
        <translation>Warning</translation>
    </message>
    <message>
        <source>设备未连接</source>
        <translation>The device is not connected</translation>
    </message>
</context>
<context>
    <name>EvaluationWindow</name>
    <message>
        <source>最近 100 个读数</source>
        <translation>Last 100 readings</translation>
    </message>
    <message>
        <source>最近 1,000 个读数</source>
        <translation>Last 1,000 readings</translation>
    </message>
    <message>
        <source>最近 10,000 个读数</source>
        <translation>Last 10,000 readings</translation>
    </message>
    <message>
        <source>最近 100,000 个读数</source>
        <translation>Last 100,000 readings</translation>
    </message>
    <message>
        <source>历史中的全部读数</source>
        <translation>All readings in the history</translation>
    </message>
    <message>
        <source>自重置以来</source>
        <translation>Since reset</translation>
    </message>
    <message>
        <source>评估</source>
        <translation>Evaluation</translation>
    </message>
    <message>
        <source>重置</source>
        <translation>Reset</translation>
    </message>
    <message>
        <source>“自重置以来”从下一个读数重新开始</source>
        <translation>“Since reset” starts again from the next reading</translation>
    </message>
    <message>
        <source>容差带</source>
        <translation>Tolerance band</translation>
    </message>
    <message>
        <source>窗口：</source>
        <translation>Window:</translation>
    </message>
    <message>
        <source>下限</source>
        <translation>Lower</translation>
    </message>
    <message>
        <source>上限</source>
        <translation>Upper</translation>
    </message>
    <message>
        <source>读数/秒</source>
        <translation>readings/s</translation>
    </message>
    <message>
        <source>统计</source>
        <translation>Statistics</translation>
    </message>
    <message>
        <source>读数个数</source>
        <translation>Readings</translation>
    </message>
    <message>
        <source>均值</source>
        <translation>Mean</translation>
    </message>
    <message>
        <source>标准差</source>
        <translation>Standard deviation</translation>
    </message>
    <message>
        <source>最小值</source>
        <translation>Minimum</translation>
    </message>
    <message>
        <source>最大值</source>
        <translation>Maximum</translation>
    </message>
    <message>
        <source>峰峰值</source>
        <translation>Peak to peak</translation>
    </message>
    <message>
        <source>容差带内</source>
        <translation>Inside the band</translation>
    </message>
    <message>
        <source>测得速率</source>
        <translation>Measured rate</translation>
    </message>
    <message>
        <source>链路状态</source>
        <translation>Link health</translation>
    </message>
    <message>
        <source>数据帧</source>
        <translation>Data frames</translation>
    </message>
    <message>
        <source>校验和错误的帧</source>
        <translation>Frames with a bad checksum</translation>
    </message>
    <message>
        <source>帧间跳过的字节</source>
        <translation>Bytes skipped between frames</translation>
    </message>
    <message>
        <source>应答帧</source>
        <translation>Answers</translation>
    </message>
    <message>
        <source>无命令等待的应答</source>
        <translation>Answers no command awaited</translation>
    </message>
    <message>
        <source>流中丢弃的读数</source>
        <translation>Readings dropped by the flow</translation>
    </message>
    <message>
        <source>最长到达间隔</source>
        <translation>Longest gap between arrivals</translation>
    </message>
    <message>
        <source>读数速率</source>
        <translation>Reading rate</translation>
    </message>
    <message>
        <source>直方图</source>
        <translation>Histogram</translation>
    </message>
    <message>
        <source>±1σ</source>
        <translation>±1σ</translation>
    </message>
    <message>
        <source>距离 (cm)</source>
        <translation>Distance (cm)</translation>
    </message>
    <message>
        <source>Allan 偏差</source>
        <translation>Allan deviation</translation>
    </message>
    <message>
        <source>τ (读数)</source>
        <translation>τ (readings)</translation>
    </message>
    <message>
        <source>τ (s)</source>
        <translation>τ (s)</translation>
    </message>
    <message>
        <source>Allan 偏差 (cm)</source>
        <translation>Allan deviation (cm)</translation>
    </message>
    <message numerus="yes">
        <source>%n 个 τ 的 Allan 偏差为 0（读数在这些长度上不变），对数坐标上未画出。</source>
        <translation>
            <numerusform>The Allan deviation is 0 at %n τ (the readings do not move over that length); a log axis cannot show it.</numerusform>
            <numerusform>The Allan deviation is 0 at %n τ (the readings do not move over those lengths); a log axis cannot show them.</numerusform>
        </translation>
    </message>
    <message>
        <source>评估：%1</source>
        <translation>Evaluation: %1</translation>
    </message>
    <message>
        <source>，容差带 %1 – %2 cm</source>
        <translation>, tolerance band %1 – %2 cm</translation>
    </message>
    <message>
        <source>（%1 s）</source>
        <translation> (%1 s)</translation>
    </message>
    <message>
        <source>τ = %1 个读数%2: %3 cm</source>
        <translation>τ = %1 readings%2: %3 cm</translation>
    </message>
</context>
<context>
    <name>LinkPanel</name>
    <message>
        <source>告警</source>
        <translation>Warning</translation>
    </message>
    <message>
        <source>通信端口打开失败！</source>
        <translation>Could not open the port!</translation>
    </message>
    <message>
        <source>警告</source>
        <translation>Warning</translation>
    </message>
    <message>
        <source>通信端口关闭失败！</source>
        <translation>Could not close the port!</translation>
    </message>
    <message>
        <source>串口连接已断开，请检查设备后重新连接</source>
        <translation>The serial link was lost. Check the device and connect again.</translation>
    </message>
    <message numerus="yes">
        <source>已重连 %1（中断 %n 秒）</source>
        <translation>
            <numerusform>Reconnected %1 (gap of %n second)</numerusform>
            <numerusform>Reconnected %1 (gap of %n seconds)</numerusform>
        </translation>
    </message>
    <message>
        <source>正在重连…</source>
        <translation>Reconnecting…</translation>
    </message>
</context>
<context>
    <name>PlotWidget</name>
    <message>
        <source>Form</source>
        <translation>Chart</translation>
    </message>
    <message>
        <source>截图</source>
        <translation>Save image</translation>
    </message>
    <message>
        <source>数据点</source>
        <translation>Readings</translation>
    </message>
    <message>
        <source>Image Files (*.png)</source>
        <translation>Image files (*.png)</translation>
    </message>
    <message>
        <source>提示</source>
        <translation>Notice</translation>
    </message>
    <message>
        <source>图片保存失败，请检查路径</source>
        <translation>Could not save the image. Check the path.</translation>
    </message>
    <message>
        <source>暂停</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>点数</source>
        <translation>Points</translation>
    </message>
    <message>
        <source>Y轴(cm)</source>
        <translation>Y axis (cm)</translation>
    </message>
    <message>
        <source>自动</source>
        <translation>Auto</translation>
    </message>
    <message>
        <source>最小值</source>
        <translation>Min</translation>
    </message>
    <message>
        <source>最大值</source>
        <translation>Max</translation>
    </message>
    <message>
        <source>继续</source>
        <translation>Resume</translation>
    </message>
    <message>
        <source>%1
%2 cm</source>
        <translation>%1
%2 cm</translation>
    </message>
    <message>
        <source>传感器在本次连接中确认的输出区间，画在图上</source>
        <translation>The outputs&apos; windows the sensor confirmed in this link, drawn on the chart</translation>
    </message>
    <message>
        <source>区间</source>
        <translation>Windows</translation>
    </message>
    <message>
        <source>由本次连接中确认的设置和当前读数推算，不是从传感器读出</source>
        <translation>Worked out from the setup confirmed in this link and the current reading, not read from the sensor</translation>
    </message>
    <message>
        <source>预测</source>
        <translation>Prediction</translation>
    </message>
</context>
<context>
    <name>PredictionLabels</name>
    <message>
        <source>%1 未知</source>
        <translation>%1 unknown</translation>
    </message>
    <message>
        <source>%1 关闭</source>
        <translation>%1 off</translation>
    </message>
    <message>
        <source>有效</source>
        <translation>active</translation>
    </message>
    <message>
        <source>无效</source>
        <translation>inactive</translation>
    </message>
    <message>
        <source>*方向未在本次连接中设置，按同向预测</source>
        <translation>*The sense was not set in this link: the same sense is assumed</translation>
    </message>
    <message>
        <source>*开关未在本次连接中设置，按打开预测</source>
        <translation>*On/off was not set in this link: on is assumed</translation>
    </message>
</context>
<context>
    <name>PublishDialog</name>
    <message>
        <source>发布到 MQTT 代理</source>
        <translation>Publish to an MQTT broker</translation>
    </message>
    <message>
        <source>发布读数、统计和状态</source>
        <translation>Publish the readings, statistics and status</translation>
    </message>
    <message>
        <source>代理主机</source>
        <translation>Broker host</translation>
    </message>
    <message>
        <source>端口</source>
        <translation>Port</translation>
    </message>
    <message>
        <source>用户名</source>
        <translation>User</translation>
    </message>
    <message>
        <source>无需登录时留空</source>
        <translation>Empty when no login is needed</translation>
    </message>
    <message>
        <source>密码</source>
        <translation>Password</translation>
    </message>
    <message>
        <source>CA 证书 (TLS)</source>
        <translation>CA certificate (TLS)</translation>
    </message>
    <message>
        <source>不使用 TLS 时留空</source>
        <translation>Empty without TLS</translation>
    </message>
    <message>
        <source>选择…</source>
        <translation>Choose…</translation>
    </message>
    <message>
        <source>主题根</source>
        <translation>Topic root</translation>
    </message>
    <message>
        <source>lx40k/&lt;序列号或串口名&gt;</source>
        <translation>lx40k/&lt;serial number or port name&gt;</translation>
    </message>
    <message>
        <source>读数 QoS</source>
        <translation>Readings QoS</translation>
    </message>
    <message>
        <source>0（最多一次）</source>
        <translation>0 (at most once)</translation>
    </message>
    <message>
        <source>1（至少一次）</source>
        <translation>1 (at least once)</translation>
    </message>
    <message>
        <source>选择 CA 证书</source>
        <translation>Choose the CA certificate</translation>
    </message>
    <message>
        <source>证书 (*.crt *.pem);;所有文件 (*)</source>
        <translation>Certificates (*.crt *.pem);;All files (*)</translation>
    </message>
    <message>
        <source>请填写代理主机</source>
        <translation>Enter the broker host</translation>
    </message>
    <message>
        <source>密码需要用户名</source>
        <translation>A password needs a user</translation>
    </message>
    <message>
        <source>CA 证书文件无法读取</source>
        <translation>The CA certificate file cannot be read</translation>
    </message>
    <message>
        <source>主题根不能包含 + 或 #</source>
        <translation>The topic root cannot hold + or #</translation>
    </message>
</context>
<context>
    <name>PublishPanel</name>
    <message>
        <source>发布：关</source>
        <translation>Publish: off</translation>
    </message>
    <message>
        <source>发布：正在连接</source>
        <translation>Publish: connecting</translation>
    </message>
    <message>
        <source>发布：连接中断，正在重连 · 排队 %1 · 丢弃 %2</source>
        <translation>Publish: connection lost, reconnecting · queued %1 · dropped %2</translation>
    </message>
    <message>
        <source>发布：已连接 · 排队 %1 · 丢弃 %2</source>
        <translation>Publish: connected · queued %1 · dropped %2</translation>
    </message>
    <message>
        <source>发布：代理拒绝连接 · 丢弃 %1</source>
        <translation>Publish: the broker refused · dropped %1</translation>
    </message>
    <message>
        <source>发布：无法连接代理 · 丢弃 %1</source>
        <translation>Publish: broker not reachable · dropped %1</translation>
    </message>
    <message>
        <source>发布：设置无法使用</source>
        <translation>Publish: the settings cannot be used</translation>
    </message>
    <message>
        <source>未发布到 MQTT 代理</source>
        <translation>Not publishing to an MQTT broker</translation>
    </message>
    <message>
        <source>代理 %1:%2，主题根 %3
已发布 %4 个读数，排队 %5，丢弃 %6</source>
        <translation>Broker %1:%2, topic root %3
%4 readings published, %5 queued, %6 dropped</translation>
    </message>
</context>
<context>
    <name>ResultPanel</name>
    <message>
        <source>已丢弃 %1</source>
        <translation>Dropped %1</translation>
    </message>
</context>
<context>
    <name>TimedSaveSession</name>
    <message numerus="yes">
        <source>定时保存时路径存在问题，请检查路径！
待写入的数据过多，已丢失最早的 %n 行</source>
        <translation>
            <numerusform>Timed saving cannot write to its folder. Check the path!
Too much data was waiting to be written: the oldest line was lost.</numerusform>
            <numerusform>Timed saving cannot write to its folder. Check the path!
Too much data was waiting to be written: the oldest %n lines were lost.</numerusform>
        </translation>
    </message>
    <message>
        <source>定时保存时路径存在问题，请检查路径！</source>
        <translation>Timed saving cannot write to its folder. Check the path!</translation>
    </message>
</context>
<context>
    <name>UnwrittenLines</name>
    <message>
        <source>警告</source>
        <translation>Warning</translation>
    </message>
    <message numerus="yes">
        <source>自动保存有 %n 行数据未能写入文件。请选择其他文件夹保存，或者丢弃。</source>
        <translation>
            <numerusform>Timed saving could not write %n line. Save it into another folder, or discard it.</numerusform>
            <numerusform>Timed saving could not write %n lines. Save them into another folder, or discard them.</numerusform>
        </translation>
    </message>
    <message>
        <source>另存到文件夹…</source>
        <translation>Save into a folder…</translation>
    </message>
    <message>
        <source>丢弃</source>
        <translation>Discard</translation>
    </message>
    <message>
        <source>请选择保存文件夹路径.</source>
        <translation>Choose the folder to save in</translation>
    </message>
    <message>
        <source>提示</source>
        <translation>Notice</translation>
    </message>
    <message>
        <source>文件保存失败，请检查路径</source>
        <translation>Could not save the file. Check the path.</translation>
    </message>
</context>
<context>
    <name>Widget</name>
    <message>
        <source>LX40K-D</source>
        <translation>LX40K-D</translation>
    </message>
    <message>
        <source>基本设置</source>
        <translation>General</translation>
    </message>
    <message>
        <source>设置</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>串口号：</source>
        <translation>Port:</translation>
    </message>
    <message>
        <source>波特率：</source>
        <translation>Baud rate:</translation>
    </message>
    <message>
        <source>9600</source>
        <translation>9600</translation>
    </message>
    <message>
        <source>19200</source>
        <translation>19200</translation>
    </message>
    <message>
        <source>38400</source>
        <translation>38400</translation>
    </message>
    <message>
        <source>115200</source>
        <translation>115200</translation>
    </message>
    <message>
        <source>230400</source>
        <translation>230400</translation>
    </message>
    <message>
        <source>256000</source>
        <translation>256000</translation>
    </message>
    <message>
        <source>460800</source>
        <translation>460800</translation>
    </message>
    <message>
        <source>921600</source>
        <translation>921600</translation>
    </message>
    <message>
        <source>数据位：</source>
        <translation>Data bits:</translation>
    </message>
    <message>
        <source>5</source>
        <translation>5</translation>
    </message>
    <message>
        <source>6</source>
        <translation>6</translation>
    </message>
    <message>
        <source>7</source>
        <translation>7</translation>
    </message>
    <message>
        <source>8</source>
        <translation>8</translation>
    </message>
    <message>
        <source>停止位：</source>
        <translation>Stop bits:</translation>
    </message>
    <message>
        <source>1</source>
        <translation>1</translation>
    </message>
    <message>
        <source>3</source>
        <translation>3</translation>
    </message>
    <message>
        <source>2</source>
        <translation>2</translation>
    </message>
    <message>
        <source>校验位：</source>
        <translation>Parity:</translation>
    </message>
    <message>
        <source>None</source>
        <translation>None</translation>
    </message>
    <message>
        <source>Even</source>
        <translation>Even</translation>
    </message>
    <message>
        <source>Odd</source>
        <translation>Odd</translation>
    </message>
    <message>
        <source>Space</source>
        <translation>Space</translation>
    </message>
    <message>
        <source>Mark</source>
        <translation>Mark</translation>
    </message>
    <message>
        <source>串口检测</source>
        <translation>Scan ports</translation>
    </message>
    <message>
        <source>连接</source>
        <translation>Connect</translation>
    </message>
    <message>
        <source>断开</source>
        <translation>Disconnect</translation>
    </message>
    <message>
        <source>设置波特率</source>
        <translation>Set baud rate</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;&lt;span style=&quot; color:#008000;&quot;&gt;可设置范围:[199,49999]&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;&lt;span style=&quot; color:#008000;&quot;&gt;Range: [199,49999]&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;&lt;br/&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;&lt;br/&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;&lt;span style=&quot; color:#008000;&quot;&gt;分频因子可设置范围:[999,49999]&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;&lt;span style=&quot; color:#008000;&quot;&gt;Divider range: [999,49999]&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>设置分频因子</source>
        <translation>Set divider</translation>
    </message>
    <message>
        <source>-</source>
        <translation>-</translation>
    </message>
    <message>
        <source>获取分频因子</source>
        <translation>Read divider</translation>
    </message>
    <message>
        <source>序列号</source>
        <translation>Serial number</translation>
    </message>
    <message>
        <source>读取</source>
        <translation>Read</translation>
    </message>
    <message>
        <source>软件版本号</source>
        <translation>Software version</translation>
    </message>
    <message>
        <source>结果显示</source>
        <translation>Results</translation>
    </message>
    <message>
        <source>当前距离(cm)</source>
        <translation>Distance (cm)</translation>
    </message>
    <message>
        <source>0.00</source>
        <translation>0.00</translation>
    </message>
    <message>
        <source>近1000次结果均值(cm)</source>
        <translation>Mean of last 1000 (cm)</translation>
    </message>
    <message>
        <source>近1000次结果标准差：</source>
        <translation>Std. dev. of last 1000:</translation>
    </message>
    <message>
        <source>输出设置</source>
        <translation>Outputs</translation>
    </message>
    <message>
        <source>4-20mA输出设置</source>
        <translation>4-20mA output</translation>
    </message>
    <message>
        <source>4-20mA输出打开</source>
        <translation>4-20mA on</translation>
    </message>
    <message>
        <source>4-20mA输出关闭</source>
        <translation>4-20mA off</translation>
    </message>
    <message>
        <source>距离区间同向</source>
        <translation>Normal</translation>
    </message>
    <message>
        <source>距离区间反向</source>
        <translation>Inverted</translation>
    </message>
    <message>
        <source>设置距离区间CM</source>
        <translation>Set window (cm)</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;&lt;span style=&quot; color:#008000;&quot;&gt;可设置范围:[0,20500]&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;&lt;span style=&quot; color:#008000;&quot;&gt;Range: [0,20500]&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>距离区间读取CM</source>
        <translation>Read window (cm)</translation>
    </message>
    <message>
        <source>Min</source>
        <translation>Min</translation>
    </message>
    <message>
        <source>Max</source>
        <translation>Max</translation>
    </message>
    <message>
        <source>PNP输出设置</source>
        <translation>PNP output</translation>
    </message>
    <message>
        <source>PNP输出打开</source>
        <translation>PNP on</translation>
    </message>
    <message>
        <source>PNP输出关闭</source>
        <translation>PNP off</translation>
    </message>
    <message>
        <source>NPN输出设置</source>
        <translation>NPN output</translation>
    </message>
    <message>
        <source>NPN输出打开</source>
        <translation>NPN on</translation>
    </message>
    <message>
        <source>NPN输出关闭</source>
        <translation>NPN off</translation>
    </message>
    <message>
        <source>结果记录</source>
        <translation>Recording</translation>
    </message>
    <message>
        <source>已记录数据:</source>
        <translation>Readings:</translation>
    </message>
    <message>
        <source>0</source>
        <translation>0</translation>
    </message>
    <message>
        <source>DPS:</source>
        <translation>DPS:</translation>
    </message>
    <message>
        <source> 时间 | 测量距离 | </source>
        <translation> Time | Distance | </translation>
    </message>
    <message>
        <source>自动保存间隔时间</source>
        <translation>Seconds per file</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;&lt;span style=&quot; color:#008000;&quot;&gt;可设置范围:[1,600]&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;&lt;span style=&quot; color:#008000;&quot;&gt;Range: [1,600]&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>清空</source>
        <translation>Clear</translation>
    </message>
    <message>
        <source>自动保存路径</source>
        <translation>Auto-save folder</translation>
    </message>
    <message>
        <source>自动保存</source>
        <translation>Save automatically</translation>
    </message>
    <message>
        <source>手动保存路径</source>
        <translation>Manual save file</translation>
    </message>
    <message>
        <source>保存</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>设备控制</source>
        <translation>Device control</translation>
    </message>
    <message>
        <source>待机模式</source>
        <translation>Standby</translation>
    </message>
    <message>
        <source>工作模式</source>
        <translation>Measure</translation>
    </message>
    <message>
        <source>红光指示打开</source>
        <translation>Red light on</translation>
    </message>
    <message>
        <source>红光指示关闭</source>
        <translation>Red light off</translation>
    </message>
    <message>
        <source>红光指示打开(自动关闭)</source>
        <translation>Red light on (auto off)</translation>
    </message>
    <message>
        <source>画图</source>
        <translation>Chart</translation>
    </message>
    <message>
        <source>./未命名.txt</source>
        <translation>./untitled.txt</translation>
    </message>
    <message>
        <source>保存文件名</source>
        <translation>Save as</translation>
    </message>
    <message>
        <source>TXT (*.txt)</source>
        <translation>Text files (*.txt)</translation>
    </message>
    <message>
        <source>提示</source>
        <translation>Notice</translation>
    </message>
    <message>
        <source>请先设置文件保存路径</source>
        <translation>Choose where to save first.</translation>
    </message>
    <message>
        <source>文件保存失败，请检查路径</source>
        <translation>Could not save the file. Check the path.</translation>
    </message>
    <message>
        <source>请选择保存文件夹路径.</source>
        <translation>Choose the folder to save in</translation>
    </message>
    <message>
        <source>警告</source>
        <translation>Warning</translation>
    </message>
    <message>
        <source>电脑处理速度跟不上数据速率，已丢弃 %1 个读数</source>
        <translation>The computer cannot keep up with the data rate. Readings dropped: %1</translation>
    </message>
    <message>
        <source>连接断开后每秒重试打开同一串口，直到连上、断开或取消勾选</source>
        <translation>After a lost link, try to open the same port every second until it opens, you disconnect or you untick this box</translation>
    </message>
    <message>
        <source>自动重连</source>
        <translation>Reconnect automatically</translation>
    </message>
    <message>
        <source>记录格式</source>
        <translation>Record format</translation>
    </message>
    <message>
        <source>文本</source>
        <translation>Text</translation>
    </message>
    <message>
        <source>./未命名.csv</source>
        <translation>./untitled.csv</translation>
    </message>
    <message>
        <source>CSV (*.csv)</source>
        <translation>CSV files (*.csv)</translation>
    </message>
    <message>
        <source>在单独的窗口中打开统计、直方图、Allan 偏差和链路状态</source>
        <translation>Opens the statistics, histogram, Allan deviation and link health in a window of their own</translation>
    </message>
    <message>
        <source>评估</source>
        <translation>Evaluation</translation>
    </message>
    <message>
        <source>由读数的最小值和最大值加余量填入下面的区间，不发送命令</source>
        <translation>Fills the window below with the lowest and highest reading, widened by the margin; sends nothing</translation>
    </message>
    <message>
        <source>由数据设定</source>
        <translation>From data</translation>
    </message>
    <message>
        <source>余量 (cm)</source>
        <translation>Margin (cm)</translation>
    </message>
    <message>
        <source>评估窗口</source>
        <translation>Evaluation window</translation>
    </message>
    <message>
        <source>最近 N 个读数</source>
        <translation>Last N readings</translation>
    </message>
    <message>
        <source>最近读数的个数 N</source>
        <translation>N, the number of recent readings</translation>
    </message>
    <message>
        <source>由数据设定：读数的最小值减去、最大值加上的余量</source>
        <translation>From data: taken off the lowest reading and added to the highest</translation>
    </message>
    <message>
        <source>由数据设定所用的读数</source>
        <translation>The readings From data takes</translation>
    </message>
    <message>
        <source>调试</source>
        <translation>Commissioning</translation>
    </message>
    <message>
        <source>把读数、每秒统计和状态发布到 MQTT 代理</source>
        <translation>Publish the readings, the statistics of each second and the status to an MQTT broker</translation>
    </message>
    <message>
        <source>发布…</source>
        <translation>Publish…</translation>
    </message>
    <message>
        <source>发布：关</source>
        <translation>Publish: off</translation>
    </message>
</context>
<context>
    <name>WindowTeach</name>
    <message>
        <source>提示</source>
        <translation>Notice</translation>
    </message>
    <message>
        <source>没有读数，无法由数据设定区间</source>
        <translation>No readings to set the window from</translation>
    </message>
</context>
<context>
    <name>acknowledgements</name>
    <message>
        <source>序列号读取成功</source>
        <translation>Serial number read</translation>
    </message>
    <message>
        <source>分频因子设置成功</source>
        <translation>Divider set</translation>
    </message>
    <message>
        <source>分频因子读取成功</source>
        <translation>Divider read</translation>
    </message>
    <message>
        <source>波特率设置成功</source>
        <translation>Baud rate set</translation>
    </message>
    <message>
        <source>软件版本号读取成功</source>
        <translation>Software version read</translation>
    </message>
    <message>
        <source>4-20mA关闭成功</source>
        <translation>4-20mA switched off</translation>
    </message>
    <message>
        <source>4-20mA打开成功</source>
        <translation>4-20mA switched on</translation>
    </message>
    <message>
        <source>4-20mA与区间距离大小同向设置成功</source>
        <translation>4-20mA set to normal</translation>
    </message>
    <message>
        <source>4-20mA与区间距离大小反向设置成功</source>
        <translation>4-20mA set to inverted</translation>
    </message>
    <message>
        <source>4-20mA区间距离设置成功[ %1 ] - [ %2 ]CM</source>
        <translation>4-20mA window set: [ %1 ] - [ %2 ] cm</translation>
    </message>
    <message>
        <source>4-20mA区间距离读取成功[ %1 ] - [ %2 ]CM</source>
        <translation>4-20mA window read: [ %1 ] - [ %2 ] cm</translation>
    </message>
    <message>
        <source>红光指示关闭成功</source>
        <translation>Red light off</translation>
    </message>
    <message>
        <source>红光指示打开成功</source>
        <translation>Red light on</translation>
    </message>
    <message>
        <source>红光指示打开自动关闭成功</source>
        <translation>Red light on (turns off by itself)</translation>
    </message>
    <message>
        <source>待机模式设置成功</source>
        <translation>Standby mode set</translation>
    </message>
    <message>
        <source>工作模式设置成功</source>
        <translation>Measuring mode set</translation>
    </message>
    <message>
        <source>PNP关闭成功</source>
        <translation>PNP switched off</translation>
    </message>
    <message>
        <source>PNP打开成功</source>
        <translation>PNP switched on</translation>
    </message>
    <message>
        <source>PNP输出与设置区间同向设置成功</source>
        <translation>PNP set to normal</translation>
    </message>
    <message>
        <source>PNP输出与设置区间反向设置成功</source>
        <translation>PNP set to inverted</translation>
    </message>
    <message>
        <source>PNP区间距离设置成功[ %1 ] - [ %2 ]CM</source>
        <translation>PNP window set: [ %1 ] - [ %2 ] cm</translation>
    </message>
    <message>
        <source>PNP区间距离读取成功[ %1 ] - [ %2 ]CM</source>
        <translation>PNP window read: [ %1 ] - [ %2 ] cm</translation>
    </message>
    <message>
        <source>NPN关闭成功</source>
        <translation>NPN switched off</translation>
    </message>
    <message>
        <source>NPN打开成功</source>
        <translation>NPN switched on</translation>
    </message>
    <message>
        <source>NPN输出与设置区间同向设置成功</source>
        <translation>NPN set to normal</translation>
    </message>
    <message>
        <source>NPN输出与设置区间反向设置成功</source>
        <translation>NPN set to inverted</translation>
    </message>
    <message>
        <source>NPN区间距离设置成功[ %1 ] - [ %2 ]CM</source>
        <translation>NPN window set: [ %1 ] - [ %2 ] cm</translation>
    </message>
    <message>
        <source>NPN区间距离读取成功[ %1 ] - [ %2 ]CM</source>
        <translation>NPN window read: [ %1 ] - [ %2 ] cm</translation>
    </message>
</context>
<context>
    <name>devicecommands</name>
    <message>
        <source>输入错误</source>
        <translation>Invalid input</translation>
    </message>
    <message>
        <source>输入值超过阈值 [ %1 ]</source>
        <translation>Value above the limit [ %1 ]</translation>
    </message>
    <message>
        <source>最小值大于当前最大值</source>
        <translation>Min is greater than the current max</translation>
    </message>
    <message>
        <source>最大值小于当前最小值</source>
        <translation>Max is less than the current min</translation>
    </message>
    <message>
        <source>警告</source>
        <translation>Warning</translation>
    </message>
    <message>
        <source>分频因子超过阈值,可设置范围:[ 199 - 49999 ]</source>
        <translation>Divider out of range, allowed: [ 199 - 49999 ]</translation>
    </message>
</context>
<context>
    <name>profile</name>
    <message>
        <source>&quot;%1&quot; 不是配置文件的键；可用的键：%2。</source>
        <translation>&quot;%1&quot; is not a key of a profile here; the keys are %2.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; 必须是从 0 起的整数，不能是 %2。</source>
        <translation>&quot;%1&quot; must be a whole number from 0, not %2.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; 必须是文本，不能是 %2。</source>
        <translation>&quot;%1&quot; must be text, not %2.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; 必须是 true 或 false，不能是 %2。</source>
        <translation>&quot;%1&quot; must be true or false, not %2.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; 被拒绝：%2</source>
        <translation>&quot;%1&quot; is refused: %2</translation>
    </message>
    <message>
        <source>&quot;%1&quot; 必须是对象，不能是 %2。</source>
        <translation>&quot;%1&quot; must be an object, not %2.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; 必须是 &quot;same&quot; 或 &quot;inverse&quot;，不能是 &quot;%2&quot;。</source>
        <translation>&quot;%1&quot; must be &quot;same&quot; or &quot;inverse&quot;, not &quot;%2&quot;.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; 有 &quot;min&quot; 而没有 &quot;max&quot;：距离区间须有两端。</source>
        <translation>&quot;%1&quot; has &quot;min&quot; without &quot;max&quot;: a window needs both ends.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; 有 &quot;max&quot; 而没有 &quot;min&quot;：距离区间须有两端。</source>
        <translation>&quot;%1&quot; has &quot;max&quot; without &quot;min&quot;: a window needs both ends.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; 不是输出；输出有：%2。</source>
        <translation>&quot;%1&quot; is not an output; the outputs are %2.</translation>
    </message>
    <message>
        <source>文件不是 JSON：%1（第 %2 个字符）。</source>
        <translation>The file is not JSON: %1 at character %2.</translation>
    </message>
    <message>
        <source>文件不是配置文件：其中没有 JSON 对象。</source>
        <translation>The file is not a profile: it holds no JSON object.</translation>
    </message>
    <message>
        <source>文件不是配置文件：缺少 &quot;format&quot;，应为 &quot;%1&quot;。</source>
        <translation>The file is not a profile: &quot;format&quot; is missing, not &quot;%1&quot;.</translation>
    </message>
    <message>
        <source>文件不是配置文件：&quot;format&quot; 为 %1，应为 &quot;%2&quot;。</source>
        <translation>The file is not a profile: &quot;format&quot; is %1, not &quot;%2&quot;.</translation>
    </message>
    <message>
        <source>缺少 &quot;version&quot;：配置文件须注明其格式的版本。</source>
        <translation>&quot;version&quot; is missing: a profile says which version of the format it is.</translation>
    </message>
    <message>
        <source>&quot;version&quot; 为 %1：配置文件比本程序新，本程序读取版本 %2。</source>
        <translation>&quot;version&quot; is %1: the profile is newer than this program, which reads version %2.</translation>
    </message>
    <message>
        <source>&quot;version&quot; 为 %1：版本从 1 开始。</source>
        <translation>&quot;version&quot; is %1: versions start at 1.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; 必须在 0 到 65535 之间，不能是 %2。</source>
        <translation>&quot;%1&quot; must be from 0 to 65535, not %2.</translation>
    </message>
    <message>
        <source>无法读取 %1：%2。</source>
        <translation>Cannot read %1: %2.</translation>
    </message>
    <message>
        <source>无法写入 %1：%2。</source>
        <translation>Cannot write %1: %2.</translation>
    </message>
    <message>
        <source>对象未结束</source>
        <translation>unterminated object</translation>
    </message>
    <message>
        <source>缺少名称分隔符</source>
        <translation>missing name separator</translation>
    </message>
    <message>
        <source>数组未结束</source>
        <translation>unterminated array</translation>
    </message>
    <message>
        <source>缺少值分隔符</source>
        <translation>missing value separator</translation>
    </message>
    <message>
        <source>非法的值</source>
        <translation>illegal value</translation>
    </message>
    <message>
        <source>以数字意外结束</source>
        <translation>invalid termination by number</translation>
    </message>
    <message>
        <source>非法的数字</source>
        <translation>illegal number</translation>
    </message>
    <message>
        <source>无效的转义序列</source>
        <translation>invalid escape sequence</translation>
    </message>
    <message>
        <source>无效的 UTF-8 字符串</source>
        <translation>invalid UTF8 string</translation>
    </message>
    <message>
        <source>字符串未结束</source>
        <translation>unterminated string</translation>
    </message>
    <message>
        <source>逗号后缺少对象</source>
        <translation>object is missing after a comma</translation>
    </message>
    <message>
        <source>嵌套过深</source>
        <translation>too deeply nested document</translation>
    </message>
    <message>
        <source>文档过大</source>
        <translation>too large document</translation>
    </message>
    <message>
        <source>文档末尾有多余内容</source>
        <translation>garbage at the end of the document</translation>
    </message>
</context>
<context>
    <name>reportsources</name>
    <message>
        <source>最近 %1 个读数</source>
        <translation>Last %1 readings</translation>
    </message>
</context>
</TS>
