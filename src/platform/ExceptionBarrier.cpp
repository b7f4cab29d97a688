#include "ExceptionBarrier.h"
#include "Prompts.h"
#include "RuntimeException.h"

#include <exception>

namespace ExceptionBarrier {
namespace {
Handler& installed()
{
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
    try {
        body();
    } catch (const RuntimeException& e) {
        Report(e.Message());
    } catch (const std::exception& e) {
        Report(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        Report(QStringLiteral("unknown error"));
    }
}

} // namespace ExceptionBarrier
