#pragma once
// The engine's millisecond clock and sleep. Both default to SDL's; tests
// replace them so that frames and double clicks run on a controlled time.

#include <cstdint>
#include <functional>

namespace TovEngine {

uint32_t tovTicks();
void tovDelay(uint32_t ms);
// Sleeps until an SDL event is pending or ms have passed (the replaced sleep, when
// tests set one, stands in for the wait unless an event is already queued).
void tovWaitForEvent(uint32_t ms);

// An empty function restores SDL's clock (or SDL's sleep).
void setTovTickSource(std::function<uint32_t()> source);
void setTovDelayFunction(std::function<void(uint32_t)> delay);

} // namespace TovEngine
