#include "quitonsignal.h"
#include "widget.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    quitOnTerminationSignals(app);
    Widget window;
    window.show();
    return app.exec();
}
