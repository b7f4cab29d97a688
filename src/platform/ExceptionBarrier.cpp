/*
 * Keeps one process-wide handler for the messages of escaped exceptions. Run executes a body
 * through Try and reports a failure to that handler or, with none set, in a message box of the
 * current prompts.
 */
#include "ExceptionBarrier.h"
#include "Prompts.h"
#include "RuntimeException.h"

#include <exception>

namespace ExceptionBarrier {
namespace {
Handler& installed()
{
    // Built on first use, so SetHandler may run before any other static.
    static Handler handler;
    return handler;
}
} // namespace

void SetHandler(Handler handler)
{
    installed() = std::move(handler);
}

void Report(const QString& message)
{
    if (installed())
        installed()(message);
    else
        Prompts::Current().MsgBox(QStringLiteral("Fehler ") + message);
}

void Run(const std::function<void()>& body)
{
    QString message;
    if (!Try(body, &message))
        Report(message);
}

bool Try(const std::function<void()>& body, QString* message)
{
    try {
        body();
        return true;
    } catch (const RuntimeException& e) {
        *message = e.Message();
    } catch (const std::exception& e) {
        *message = QString::fromLocal8Bit(e.what());
    } catch (...) {
        *message = QStringLiteral("unknown error");
    }
    return false;
}

} // namespace ExceptionBarrier
