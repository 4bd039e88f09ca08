// Speed expressions over arbitrary text: parsed, copied and evaluated.
#include "SpeedTerm.h"

#include <cstdint>
#include <string>

// Turns each byte into one character, parses the text and evaluates both the tree and a copy
// against a fixed clock. The clock is static because its address is handed on, and the volatile
// sum keeps the evaluations from being optimized away.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Velkor::SpeedTermClock clock{100.25, 0.016, 101.5, 0.016};
    Velkor::setSpeedTermClock(&clock);
    if (size > 2048) return 0;
    std::wstring text;
    for (size_t i = 0; i < size; ++i) text.push_back(static_cast<wchar_t>(data[i]));
    std::unique_ptr<Velkor::SpeedTermNode> tree = Velkor::parseSpeedTerm(text);
    const Velkor::SpeedTermNode copy(*tree);
    volatile double value = tree->evaluate() + copy.evaluate();
    (void)value;
    return 0;
}
