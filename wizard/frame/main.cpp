#include <QApplication>

#include "wizard/frame/fmuMain.h"

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Marovia"));
    QApplication::setApplicationDisplayName(QStringLiteral("Marovia"));
    TfmMain window;
    window.show();
    return app.exec();
}
