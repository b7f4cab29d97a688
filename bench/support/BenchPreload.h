#pragma once

// A benchmark that must run with a library preloaded (a slow disk) starts itself
// again with the library in LD_PRELOAD, which the dynamic loader reads only as a
// program starts. Called before main, from a static initialiser; true once the
// library is in LD_PRELOAD (false: the new start failed, and the program runs as
// it is).
namespace BenchPreload {

bool Ensure(const char* library);

// What the preloaded slow disk tells: the wait of each flush in milliseconds and
// the flushes so far; 0 for both without it.
int FlushDelayMs();
long Flushes();

} // namespace BenchPreload
