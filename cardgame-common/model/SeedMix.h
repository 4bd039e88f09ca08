// One 32-bit seed from three 32-bit values (time, processor clock, process id).
#pragma once
#include <cstdint>

namespace model {

uint32_t mixSeed96(int32_t a, int32_t b, int32_t c);

} // namespace model
