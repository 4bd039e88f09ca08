// Format texts come from language files: any bytes must format safely or be refused.
#include "TextFormat.h"

#include <cstddef>
#include <cstdint>
#include <string>

// Formats the input with zero to five arguments of mixed kinds, as narrow and as widened text, and
// traps when a limited result grows too long.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = (textformat::setLogger({}), true);
    (void)quiet;
    const std::string text(reinterpret_cast<const char*>(data), size);
    const textformat::Arg values[] = {"Jörg", -2147483647LL - 1, 1e300, std::wstring(L"Straße"), 42};
    for (size_t count = 0; count <= 5; ++count) {
        const std::span<const textformat::Arg> some(values, count);
        textformat::Options options;
        options.decimalComma = size % 2;
        // The input length picks the options: 9 bytes give a decimal comma and no limit, 10 bytes
        // neither comma nor unlimited length.
        options.maxLength = size % 3 == 0 ? 0 : 64;
        const auto out = textformat::format(text, some, options);
        if (out && options.maxLength && out->size() > 4 * options.maxLength)
            __builtin_trap();
        textformat::formatOr(text, "%s", some, "fuzz", options);
        textformat::format(textformat::widen(text), some, options);
    }
    return 0;
}
