#pragma once

// Some libraries leave the upper halves of the AVX registers in use; until that
// state is cleared, plain SSE arithmetic and the maths library run many times
// slower on x86 (about 30x measured here, after creating the QApplication). Numeric
// inner loops call this on entry; it costs a few nanoseconds and does nothing on
// processors without AVX.
namespace VectorState {
void ClearUpperHalves();
}
