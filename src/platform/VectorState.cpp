#include "VectorState.h"

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>

namespace {

__attribute__((target("avx"))) void zeroUpper()
{
    _mm256_zeroupper();
}

// vzeroupper is an AVX instruction: on a processor without AVX it would trap.
const bool hasAvx = (__builtin_cpu_init(), __builtin_cpu_supports("avx") != 0);

} // namespace

void VectorState::ClearUpperHalves()
{
    if (hasAvx)
        zeroUpper();
}

#else

void VectorState::ClearUpperHalves() {}

#endif
