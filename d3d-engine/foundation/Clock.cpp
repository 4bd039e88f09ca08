/*
 * Turns counts of the platform's tick counter, taken as milliseconds, into seconds.
 * PerfTimer::update measures the step since its last call, scales it into game time and only then
 * emits both steps, so listeners read finished values. MeasureTime is a stopwatch whose reading
 * also starts the next interval, and Measures uses one to add up begin and end pairs in a tree of
 * dotted names. MeasureManager is the root of that tree and bypasses it while its switch is off.
 */
#include "Clock.h"

#include "VelkorClock.h"

namespace Velkor {

PerfTimer::PerfTimer() : lastCount_(platform::tickCount()) {
    registerCommand(new ConsoleCommand(L"TIME_Pause", 2,
                                       L"TIME_Pause 0/1 Pauseslot; pausiert oder aktiviert den Pauseslot"));
    registerCommand(new ConsoleCommand(
        L"TIME_UserTimeFaktor", 1,
        L"TIME_UserTimeFaktor faktor; multipliziert die echtzeit mit dem faktor um die spielzeit zu berechnen"));
}

void PerfTimer::update() {
    const uint64_t now = platform::tickCount();
    // A clock that went backwards (a replaced test clock) gives a zero step.
    realStep_ = now >= lastCount_ ? static_cast<double>(now - lastCount_) * secondsPerCount_ : 0.0;
    if (pauseMask_ != 0) {
        gameStep_ = 0;
    } else {
        // With a factor of 0.5, a step of 16 counts is 0.016 s of real time and 0.008 s of game
        // time.
        gameStep_ = timeFactor_ * realStep_;
        gameTime_ += gameStep_;
    }
    // Moved on while paused too, so the first step after a pause does not contain the pause.
    lastCount_ = now;
    realTime_ += realStep_;
    onGameStep.emit(gameStep_);
    onRealStep.emit(realStep_);
}

void PerfTimer::setPauseFlag(const unsigned char& bit, const bool& on) {
    // Bits wrap at 32, so 33 addresses bit 1. Game time runs only while the whole mask is zero,
    // which lets several holders pause independently.
    const uint32_t mask = 1u << (bit % 32);
    const uint32_t oldMask = pauseMask_;
    const uint32_t newMask = on ? (oldMask | mask) : (oldMask & ~mask);
    pauseMask_ = newMask;
    if ((oldMask == 0) != (newMask == 0)) {
        onPauseBitChanged.emit(bit, newMask == 0);
        onPausedChanged.emit(newMask != 0);
    } else if (oldMask != newMask) {
        onPauseBitChanged.emit(bit, false);
    }
}

void PerfTimer::executeCommand(ConsoleCommand& command, TypedConsoleCommand& typed) {
    if (command.isNamed(L"TIME_Pause")) {
        // The switch comes first and the bit second: "TIME_Pause 1 3" sets bit 3.
        setPauseFlag(static_cast<unsigned char>(typed.argAsInt(1)), typed.argAsBool(0));
        typed.reply.clear();
    } else if (command.isNamed(L"TIME_UserTimeFaktor")) {
        timeFactor_ = typed.argAsDouble(0);
        typed.reply.clear();
    }
}

MeasureTime::MeasureTime() : startCount_(platform::tickCount()) {}

void MeasureTime::restart() {
    startCount_ = platform::tickCount();
    lastElapsed_ = 0;
}

double MeasureTime::elapsed() {
    currentCount_ = platform::tickCount();
    lastElapsed_ =
        currentCount_ >= startCount_ ? static_cast<double>(currentCount_ - startCount_) * secondsPerCount_ : 0.0;
    startCount_ = currentCount_;
    return lastElapsed_;
}

void Measures::begin() {
    if (depth_ == 0) stopwatch_.restart();
    ++depth_;
}

void Measures::end() {
    // Only the outermost pair of a nesting is timed and counted; an end without a begin changes
    // nothing.
    if (depth_ == 1) {
        slots_[current_].sum += stopwatch_.elapsed();
        slots_[current_].count += 1;
    }
    if (depth_ > 0) --depth_;
}

void Measures::update(int mode) {
    // The interval just finished stays in the other slot until the next flip.
    current_ ^= 1;
    slots_[current_] = Slot();
    depth_ = 0;
    for (auto& child : children_) child.second->update(mode);
}

Measures* Measures::getMeasures(const std::wstring& dottedName, const bool& create) {
    size_t dot = dottedName.find(L'.');
    std::wstring head = dottedName.substr(0, dot);
    auto it = children_.find(head);
    if (it == children_.end()) {
        if (!create) return nullptr;
        // "a.b" creates "a" here, and "a" then creates "b".
        it = children_.emplace(head, std::make_unique<Measures>(head)).first;
    }
    return dot == std::wstring::npos ? it->second.get() : it->second->getMeasures(dottedName.substr(dot + 1), create);
}

MeasureManager& MeasureManager::instance() {
    static MeasureManager manager;
    return manager;
}

bool& MeasureManager::measuringEnabled() {
    static bool enabled = false;
    return enabled;
}

void MeasureManager::update(int mode) {
    if (measuringEnabled()) Measures::update(mode);
}

Measures* MeasureManager::getMeasures(const std::wstring& dottedName, const bool& create) {
    if (!measuringEnabled()) return this;
    return Measures::getMeasures(dottedName, create);
}

} // namespace Velkor
