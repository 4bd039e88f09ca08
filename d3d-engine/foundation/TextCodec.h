#pragma once
// The engine's names for the shared conversions: wide text is the engine's text
// everywhere; Windows-1252 stands in for the system's ANSI code page.

#include "TextConversion.h"

namespace Velkor {
using textcodec::ansiToWide;
using textcodec::appendUtf16;
using textcodec::lowerAscii;
using textcodec::utf16leToWide;
using textcodec::utf8ToWide;
using textcodec::wideToAnsi;
using textcodec::wideToUtf16le;
using textcodec::wideToUtf8;
} // namespace Velkor
