#include "app/FileTypes.h"
#include "app/ImageTypes.h"
#include "platform/ExceptionBarrier.h"

#include <QApplication>
#include <QLabel>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Harnveld"));
    FileTypes::_Initialize();
    ImageTypes::_Initialize();

    // A bare start until the application object takes over.
    QLabel placeholder(QStringLiteral("Harnveld"));
    placeholder.resize(320, 120);
    placeholder.show();
    return QApplication::exec();
}
