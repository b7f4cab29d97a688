#pragma once
#include <QString>
#include <functional>
#include <type_traits>
#include <utility>

// Exceptions never cross Qt's event loop: every handler entry runs inside run(),
// which hands what escaped to the installed handler (the application object's
// unhandled-error message) and returns normally.
namespace ExceptionBarrier {

using Handler = std::function<void(const QString& message)>;

// The default handler shows "Fehler " and the message through the prompt layer.
void SetHandler(Handler handler);
void Report(const QString& message);

void Run(const std::function<void()>& body);
// Runs body; false with the message of what escaped it, which is not reported.
bool Try(const std::function<void()>& body, QString* message);

// Wraps a slot or callback so that it runs inside the barrier. Like a plain slot,
// it may take fewer arguments than the signal gives.
template <class F>
auto Guard(F f)
{
    return [f = std::move(f)](auto&&... args) -> void
               requires std::is_invocable_v<const F&, decltype(args)...>
    { Run([&] { f(std::forward<decltype(args)>(args)...); }); };
}

} // namespace ExceptionBarrier
