#include "quitonsignal.h"
#include "widget.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    quitOnTerminationSignals(app);
    app.setWindowIcon(QIcon(QStringLiteral(":/icons/lx40k-d.svg")));
    Widget window;
    window.show();
    return app.exec();
}
