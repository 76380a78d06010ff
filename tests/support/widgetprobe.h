#pragma once

#include "linkpanel.h"
#include "widget.h"

#include <QTimer>

class SerialMsg;

// Read access to the window's link state and timers, which the form does not show.
class WidgetProbe
{
public:
    static bool isSerialOpen(const Widget &window) { return window.linkPanel->isOpen(); }
    static const QTimer &showTimer(const Widget &window) { return window.showTimer; }
    static const QTimer &updateTimer(const Widget &window) { return window.updateTimer; }
    static const QTimer &saveTimer(const Widget &window) { return window.saveTimer; }
    static QTimer &saveTimer(Widget &window) { return window.saveTimer; }
    static SerialMsg *serialMsg(const Widget &window) { return window.serialMsg; }
};
