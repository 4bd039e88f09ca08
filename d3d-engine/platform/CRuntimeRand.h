#pragma once
// The C runtime's rand as the program's 3D side uses it: a 32-bit state that
// starts at 1 and steps as state * 214013 + 2531011, each call giving bits
// 16 to 30 (0 to 32767). The same on every machine, unlike the C library's.

namespace Velkor::platform {

constexpr int kRuntimeRandMax = 32767;
int runtimeRand();
void runtimeSrand(unsigned seed);

} // namespace Velkor::platform
