#pragma once
// Speed expressions of texture animations: a small right-grouping language of
// numbers, the clock's times, + - * / MIN MAX MOD and the bracket functions
// sin[ cos[ asin[ acos[ rand[ , parsed once into a tree and evaluated anew
// on every advance.

#include <memory>
#include <string>
#include <vector>

namespace Velkor {

class SpeedTermNode {
public:
    SpeedTermNode() = default;
    SpeedTermNode(const SpeedTermNode& other);
    SpeedTermNode& operator=(const SpeedTermNode&) = delete;

    double evaluate() const;

    std::wstring token;
    std::unique_ptr<SpeedTermNode> left, right;
    double randomFactor = 0; // drawn when the node is built; rand[ only
};

// Any text gives a tree (owned by the caller).
std::unique_ptr<SpeedTermNode> parseSpeedTerm(const std::wstring& text);
std::vector<std::wstring> tokenizeSpeedTerm(const std::wstring& text);

// The clock the variables read; without one, the engine's.
struct SpeedTermClock {
    double gameTime = 0, gameDelta = 0, realTime = 0, realDelta = 0;
};
void setSpeedTermClock(const SpeedTermClock* clock);

} // namespace Velkor
