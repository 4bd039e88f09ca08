#pragma once
// Plain helpers of the start-up and the button dispatcher: name lists,
// spoken-keyword file names.

#include <string>
#include <vector>

namespace app {

// White space (ASCII) removed at both ends; UTF-8 sequences are never split.
std::string trimmed(const std::string& text);

// One name a line ('\n' or '\r' end a line); entries trimmed, empty ones dropped.
std::vector<std::string> parseNameList(const std::string& text);

// Lower-cases ASCII letters, then writes "ö", "ä", "ü" as "oe", "ae", "ue".
std::string voiceFileName(const std::string& path);

} // namespace app
