/*
 * Ensure restarts the running program with the library prepended to LD_PRELOAD, reusing the
 * arguments read from /proc. FlushDelayMs and Flushes look up the preloaded library's exported
 * functions by name, so they answer 0 without it.
 */
#include "BenchPreload.h"

#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

namespace BenchPreload {

bool Ensure(const char* library)
{
    const char* preloaded = std::getenv("LD_PRELOAD");
    // A plain substring match: if the library already appears anywhere in LD_PRELOAD, nothing
    // restarts.
    if (preloaded != nullptr && std::strstr(preloaded, library) != nullptr)
        return true;
    // The arguments as the program got them, before anything parsed them.
    std::ifstream cmdline("/proc/self/cmdline", std::ios::binary);
    const std::string all{std::istreambuf_iterator<char>(cmdline), std::istreambuf_iterator<char>()};
    std::vector<std::string> args;
    // Splits at each NUL: "prog\0-x\0" gives "prog" and "-x", and the final NUL ends the loop.
    for (std::size_t at = 0; at < all.size();) {
        const std::size_t end = all.find('\0', at);
        args.push_back(all.substr(at, end == std::string::npos ? std::string::npos : end - at));
        at = end == std::string::npos ? all.size() : end + 1;
    }
    if (args.empty())
        return false;
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    // The library goes in front of any existing preload, separated by a colon.
    const std::string value = preloaded != nullptr && *preloaded != '\0'
        ? std::string(library) + ":" + preloaded
        : std::string(library);
    setenv("LD_PRELOAD", value.c_str(), 1);
    // execv returns only on failure, and then the program runs on unchanged.
    execv("/proc/self/exe", argv.data());
    return false;
}

namespace {

template <class T>
T asked(const char* name)
{
    using Function = T (*)();
    // RTLD_DEFAULT searches everything already loaded; if the symbol is missing, T() gives 0.
    const auto function = reinterpret_cast<Function>(dlsym(RTLD_DEFAULT, name));
    return function != nullptr ? function() : T();
}

} // namespace

int FlushDelayMs()
{
    return asked<int>("HarnveldFlushDelayMs");
}

long Flushes()
{
    return asked<long>("HarnveldFlushes");
}

} // namespace BenchPreload
