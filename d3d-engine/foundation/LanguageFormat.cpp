/*
 * Turns a text and its values into the string to show, in a locale-dependent number style and
 * within the text's buffer size. When the format does not fit the values, the raw text is shown.
 */
#include "Language.h"

#include "Logger.h"
#include "TextCodec.h"

namespace Velkor {

std::wstring Text::formatArgs(std::span<const textformat::Arg> values) const {
    textformat::Options options;
    options.decimalComma = usesDecimalComma();
    // One character less than the buffer: a text of 10 characters has a buffer of 256 and gives at
    // most 255.
    options.maxLength = bufferSize() - 1;
    if (std::optional<std::wstring> result = textformat::format(fullText_, values, options)) return *result;
    const std::string why = textformat::mismatch(fullText_, values);
    logError(L"Text " + getName() + L": format does not fit its values (" + utf8ToWide(why) + L"); shown as it is");
    std::wstring raw = fullText_;
    if (raw.size() > options.maxLength) raw.resize(options.maxLength);
    return raw;
}

} // namespace Velkor
