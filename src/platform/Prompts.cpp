#include "Prompts.h"
#include "QtPrompts.h"

namespace {
std::unique_ptr<Prompts>& installed()
{
    static std::unique_ptr<Prompts> prompts;
    return prompts;
}
} // namespace

Prompts& Prompts::Current()
{
    auto& p = installed();
    if (!p)
        p = std::make_unique<QtPrompts>();
    return *p;
}

std::unique_ptr<Prompts> Prompts::Install(std::unique_ptr<Prompts> prompts)
{
    auto previous = std::move(installed());
    installed() = std::move(prompts);
    return previous;
}
