#pragma once

#include "linkpanel.h"
#include "resultpanel.h"
#include "widget.h"

#include <QTimer>

class SerialMsg;

// Read access to the window's link state and timers, which the form does not show.
class WidgetProbe
{
public:
    static bool isSerialOpen(const Widget &window) { return window.linkPanel->isOpen(); }
    static bool isShowingResults(const Widget &window) { return window.resultPanel->isShowing(); }
    static const QTimer &saveTimer(const Widget &window) { return window.saveTimer; }
    static QTimer &saveTimer(Widget &window) { return window.saveTimer; }
    static SerialMsg *serialMsg(const Widget &window) { return window.serialMsg; }
};
