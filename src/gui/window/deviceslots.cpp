// The window's device configuration slots: each hands its event to the device panel.
#include "window/widget.h"

#include "device/devicepanel.h"

// A button's slot runs the catalogue row named like the button. The name is written once, so
// slot and row cannot drift apart.
#define DEVICE_BUTTON_SLOT(control)                                                                \
    void Widget::on_##control##_clicked()                                                          \
    {                                                                                              \
        devicePanel->run(QStringLiteral(#control));                                                \
    }

DEVICE_BUTTON_SLOT(setBaudRateBtn)
DEVICE_BUTTON_SLOT(frequenceSetBtn)
DEVICE_BUTTON_SLOT(frequenceGetBtn)
DEVICE_BUTTON_SLOT(readSerialNumberBtn)
DEVICE_BUTTON_SLOT(versionReadBtn)
DEVICE_BUTTON_SLOT(setPauseModeBtn)
DEVICE_BUTTON_SLOT(setDataStreamModeBtn)
DEVICE_BUTTON_SLOT(redLaserOpenBtn)
DEVICE_BUTTON_SLOT(redLaserCloseBtn)
DEVICE_BUTTON_SLOT(redLaserOpenAndDelayBtn)
DEVICE_BUTTON_SLOT(mASetOpenBtn)
DEVICE_BUTTON_SLOT(mASetCloseBtn)
DEVICE_BUTTON_SLOT(mAZoomInverBtn)
DEVICE_BUTTON_SLOT(mAZoomPostiveBtn)
DEVICE_BUTTON_SLOT(mAZoomSetBtn)
DEVICE_BUTTON_SLOT(mAZoomReadBtn)
DEVICE_BUTTON_SLOT(PNPSetOpenBtn)
DEVICE_BUTTON_SLOT(PNPSetCloseBtn)
DEVICE_BUTTON_SLOT(PNPZoomInverBtn)
DEVICE_BUTTON_SLOT(PNPZoomPostiveBtn)
DEVICE_BUTTON_SLOT(PNPZoomSetBtn)
DEVICE_BUTTON_SLOT(PNPZoomReadBtn)
DEVICE_BUTTON_SLOT(NPNSetOpenBtn)
DEVICE_BUTTON_SLOT(NPNSetCloseBtn)
DEVICE_BUTTON_SLOT(NPNZoomInverBtn)
DEVICE_BUTTON_SLOT(NPNZoomPostiveBtn)
DEVICE_BUTTON_SLOT(NPNZoomSetBtn)
DEVICE_BUTTON_SLOT(NPNZoomReadBtn)

#undef DEVICE_BUTTON_SLOT

void Widget::ackMainMsgSlot(QString cmdStr, QString data)
{
    // Inert, kept in the wiring: the serial worker ends its wait for an answer by itself.
    emit setDataMode_signal(true);
    devicePanel->handleAnswer(cmdStr, data);
}
