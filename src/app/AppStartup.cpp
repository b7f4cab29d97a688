/*
 * Builds the Qt application, registers the file and image types, then runs the event loop with one
 * App alive throughout and returns the loop's exit code.
 */
#include "AppStartup.h"
#include "App.h"
#include "FileTypes.h"
#include "ImageTypes.h"

#include "platform/ExceptionBarrier.h"

#include <QApplication>
#include <QTimer>

int RunHarnveld(int& argc, char** argv, const std::function<void(App&)>& beforeLoop)
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Harnveld"));
    FileTypes::_Initialize();
    ImageTypes::_Initialize();

    QStringList documents = QApplication::arguments().mid(1);
    // Arguments starting with '-' count as options, not as documents.
    documents.removeIf([](const QString& a) { return a.startsWith(QLatin1Char('-')); });

    int code = 0;
    {
        // Scoped so that the App, whose destructor uses qApp, is destroyed before the
        // QApplication.
        App app;
        if (beforeLoop)
            beforeLoop(app);
        // Open and the document events are the first events the loop delivers.
        QTimer::singleShot(0, &app, [&app, documents] { ExceptionBarrier::Run([&] { app.Start(documents); }); });
        code = QApplication::exec();
    }
    return code;
}
