/*
 * Turns a speed expression into a tree of SpeedTermNode and computes its value on demand.
 * tokenizeSpeedTerm splits the text, build works recursively on index ranges of that one token
 * list, and evaluate walks the finished tree, comparing token texts and reading the clock anew.
 * There is no operator precedence: the first operator outside parentheses becomes the root. Random
 * numbers are drawn while building, so the same tree at the same clock time gives the same value.
 */
#include "SpeedTerm.h"

#include "Engine.h"
#include "MarkupValues.h"
#include "Random.h"

#include <cmath>

namespace Velkor {

namespace {

// Holds a borrowed pointer, so a clock given to setSpeedTermClock must live until it is replaced;
// null brings back the engine's timer.
const SpeedTermClock*& clockOverride() {
    static const SpeedTermClock* clock = nullptr;
    return clock;
}

// Deeply nested brackets end the descent; what is left counts as 0.
constexpr int MAX_DEPTH = 200;

bool isOperator(const std::wstring& t) {
    return t == L"+" || t == L"-" || t == L"*" || t == L"/" || t == L"MIN" || t == L"MAX" || t == L"MOD";
}
bool isFunction(const std::wstring& t) {
    return t == L"sin[" || t == L"cos[" || t == L"asin[" || t == L"acos[" || t == L"rand[";
}

using Tokens = std::vector<std::wstring>;

// Builds the tree for the tokens from begin up to, not including, end. The leftmost operator
// outside parentheses splits the range, so 10 - 3 - 2 is 10 - (3 - 2) = 9 and 2 * 3 + 4 is 2 * (3
// + 4) = 14. An empty left side counts as 0, which makes - 5 come out as 0 - 5.
std::unique_ptr<SpeedTermNode> build(const Tokens& all, size_t begin, size_t end, int depth) {
    auto node = std::make_unique<SpeedTermNode>();
    // Drawn for every node, not just rand[, so the size of a term decides how far it moves the
    // random sequence.
    node->randomFactor = static_cast<double>(kissRandom()) / 4294967295.0;
    // Enclosing parentheses.
    while (begin < end && end - begin >= 2 && all[begin] == L"(" && all[end - 1] == L")") {
        int count = 0;
        bool closesEarly = false;
        for (size_t i = begin; i + 1 < end; ++i) {
            if (all[i] == L"(") ++count;
            if (all[i] == L")") --count;
            if (count == 0) {
                closesEarly = true;
                break;
            }
        }
        // In ( a ) + ( b ) the first parenthesis closes before the last token, so the outer two
        // are no pair and stay.
        if (closesEarly) break;
        ++begin;
        --end;
    }
    if (begin >= end) {
        node->token = L"0";
        return node;
    }
    if (end - begin == 1) {
        node->token = all[begin];
        return node;
    }
    if (depth >= MAX_DEPTH) return node;
    int count = 0;
    for (size_t i = begin; i < end; ++i) {
        const std::wstring& t = all[i];
        if (t == L"(") ++count;
        if (t == L")") --count;
        if (count != 0) continue;
        if (isOperator(t)) {
            node->token = t;
            node->left = build(all, begin, i, depth + 1);
            node->right = build(all, i + 1, end, depth + 1);
            return node;
        }
        if (isFunction(t)) {
            node->token = t;
            // The bracket is part of the function's token, so nesting is counted by function
            // tokens against ]. A missing ] lets the arguments run to the end of the range.
            int brackets = 1;
            size_t close = end, lastComma = end;
            for (size_t j = i + 1; j < end; ++j) {
                if (isFunction(all[j])) ++brackets;
                if (all[j] == L"]") --brackets;
                if (brackets == 0) {
                    close = j;
                    break;
                }
                if (brackets == 1 && all[j] == L",") lastComma = j;
            }
            if (lastComma != end) {
                // The argument ending at the last comma: back to the comma before it (or the start).
                size_t argStart = i + 1;
                int inner = 1;
                for (size_t j = i + 1; j < lastComma; ++j) {
                    if (isFunction(all[j])) ++inner;
                    if (all[j] == L"]") --inner;
                    if (inner == 1 && all[j] == L",") argStart = j + 1;
                }
                // The last argument goes left and the one before it right; earlier ones are
                // dropped. rand[ 2 , 5 ] thus has 5 on the left and 2 on the right, and with a
                // randomFactor of 0.5 evaluate gives (5 - 2) * 0.5 + 2 = 3.5.
                node->right = build(all, argStart, lastComma, depth + 1);
                node->left = build(all, lastComma + 1, close, depth + 1);
            } else {
                node->left = build(all, i + 1, close, depth + 1);
            }
            return node;
        }
    }
    return node; // no operator: empty token, value 0
}

double valueOf(const SpeedTermNode* node) { return node ? node->evaluate() : 0.0; }

SpeedTermClock currentClock() {
    if (const SpeedTermClock* clock = clockOverride()) return *clock;
    PerfTimer& timer = VelkorEngine::instance().getPerfTimer();
    return SpeedTermClock{timer.getGameTime(), timer.getGameDelta(), timer.getRealTime(), timer.getRealDelta()};
}

} // namespace

void setSpeedTermClock(const SpeedTermClock* clock) { clockOverride() = clock; }

// A deep copy that draws no new random numbers: rand[ with the same arguments gives the same value
// in copy and original.
SpeedTermNode::SpeedTermNode(const SpeedTermNode& other) : token(other.token), randomFactor(other.randomFactor) {
    if (other.left) left = std::make_unique<SpeedTermNode>(*other.left);
    if (other.right) right = std::make_unique<SpeedTermNode>(*other.right);
}

// Missing operands count as 0 through valueOf. A division by zero or asin[ of a number beyond 1
// gives a result that is not finite; Texture2DAnimation::advance then leaves the position alone.
double SpeedTermNode::evaluate() const {
    const std::wstring& t = token;
    if (t == L"TIME") return currentClock().gameTime;
    if (t == L"D_TIME") return currentClock().gameDelta;
    if (t == L"TIME_UP") return currentClock().realTime;
    if (t == L"D_TIME_UP") return currentClock().realDelta;
    if (t == L"sin[") return std::sin(valueOf(left.get()));
    if (t == L"cos[") return std::cos(valueOf(left.get()));
    if (t == L"asin[") return std::asin(valueOf(left.get()));
    if (t == L"acos[") return std::acos(valueOf(left.get()));
    if (t == L"rand[") {
        const double a = valueOf(left.get()), b = valueOf(right.get());
        return (a - b) * randomFactor + b;
    }
    if (t == L"+") return valueOf(left.get()) + valueOf(right.get());
    if (t == L"-") return valueOf(left.get()) - valueOf(right.get());
    if (t == L"*") return valueOf(left.get()) * valueOf(right.get());
    if (t == L"/") return valueOf(left.get()) / valueOf(right.get());
    if (t == L"MIN") return std::fmin(valueOf(left.get()), valueOf(right.get()));
    if (t == L"MAX") return std::fmax(valueOf(left.get()), valueOf(right.get()));
    if (t == L"MOD") return std::fmod(valueOf(left.get()), valueOf(right.get()));
    return parseLeadingNumber(t);
}

// Puts blanks around the signs and cuts at blanks. The [ stays on the name before it, as
// isFunction expects: sin[TIME*2] becomes sin[, TIME, *, 2 and ]. MIN, MAX and MOD need blanks of
// their own in the text, and 1e-3 falls apart at its minus.
std::vector<std::wstring> tokenizeSpeedTerm(const std::wstring& text) {
    std::wstring spaced;
    spaced.reserve(text.size() * 2);
    for (wchar_t ch : text) {
        switch (ch) {
        case L'(':
        case L')':
        case L'+':
        case L'-':
        case L'*':
        case L'/':
        case L']':
        case L',':
            spaced += L' ';
            spaced += ch;
            spaced += L' ';
            break;
        case L'[':
            spaced += L"[ ";
            break;
        default:
            spaced += ch;
        }
    }
    std::vector<std::wstring> tokens;
    size_t i = 0;
    while (i < spaced.size()) {
        while (i < spaced.size() && spaced[i] == L' ') ++i;
        size_t j = i;
        while (j < spaced.size() && spaced[j] != L' ') ++j;
        if (j > i) tokens.push_back(spaced.substr(i, j - i));
        i = j;
    }
    return tokens;
}

std::unique_ptr<SpeedTermNode> parseSpeedTerm(const std::wstring& text) {
    const Tokens tokens = tokenizeSpeedTerm(text);
    return build(tokens, 0, tokens.size(), 0);
}

} // namespace Velkor
