#pragma once
// Plain helpers of the start-up and the button dispatcher: name lists,
// spoken-keyword file names and the random computer opponents.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace app {

// White space (ASCII) removed at both ends; UTF-8 sequences are never split.
std::string trimmed(const std::string& text);

// One name a line ('\n' or '\r' end a line); entries trimmed, empty ones dropped.
std::vector<std::string> parseNameList(const std::string& text);

// Lower-cases ASCII letters, then writes "ö", "ä", "ü" as "oe", "ae", "ue".
std::string voiceFileName(const std::string& path);

struct ZufallsGegner {
    std::string name;
    int32_t bild = 0;
    bool maennlich = true;
};

// Three computer opponents (seats 1 to 3) drawn with rand: distinct names where the
// lists allow it, a different picture for the second than for the first. Draws are
// bounded: a list too short (or empty) falls back to numbered names.
std::array<ZufallsGegner, 3> drawRandomOpponents(const std::vector<std::string>& men,
                                                 const std::vector<std::string>& women,
                                                 const std::function<int()>& random);

} // namespace app
