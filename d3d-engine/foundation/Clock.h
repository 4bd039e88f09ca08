#pragma once
// The engine clock (real and game time, pause bits, time factor), a
// millisecond stopwatch and the (normally switched off) measure registry.

#include "ConsoleCommand.h"
#include "NamedObject.h"

#include <cstdint>
#include <map>
#include <memory>

namespace Velkor {

class PerfTimer : public ConsoleCommandReceiver {
public:
    PerfTimer();

    void update();
    const double& getRealDelta() const { return realStep_; }
    const double& getGameDelta() const { return gameStep_; }
    const double& getGameTime() const { return gameTime_; }
    const double& getRealTime() const { return realTime_; }
    void setRealTime(const double& seconds) { realTime_ = seconds; }
    void setPauseFlag(const unsigned char& bit, const bool& on);
    uint32_t getPauseMask() const { return pauseMask_; }
    double getTimeFactor() const { return timeFactor_; }

    void executeCommand(ConsoleCommand& command, TypedConsoleCommand& typed) override;

    sigslot::signal1<const double&> onRealStep;
    sigslot::signal1<const double&> onGameStep;
    sigslot::signal1<const bool&> onPausedChanged;
    sigslot::signal2<const unsigned char&, const bool&> onPauseBitChanged;

private:
    double gameTime_ = 0;
    double realTime_ = 0;
    double gameStep_ = 0;
    double realStep_ = 0;
    double secondsPerCount_ = 0.001;
    double timeFactor_ = 1.0;
    uint32_t pauseMask_ = 0;
    uint64_t lastCount_;
};

class MeasureTime : public NamedObject {
public:
    MeasureTime();
    void restart();
    // Seconds since the previous reading (or the start); restarts.
    double elapsed();
    double lastElapsed() const { return lastElapsed_; }

private:
    double secondsPerCount_ = 0.001;
    uint64_t startCount_;
    uint64_t currentCount_ = 0;
    double lastElapsed_ = 0;
};

// Named timing groups. Measuring is off in the program: every lookup answers
// with the manager itself, whose begin/end pairs add to its own slot.
class Measures : public NamedObject {
public:
    explicit Measures(const std::wstring& groupName) : NamedObject(groupName) {}
    void begin();
    void end();
    void setSteppedByUser(bool stepped) { steppedByUser_ = stepped; }
    double currentSum() const { return slots_[current_].sum; }
    int currentCount() const { return slots_[current_].count; }
    virtual void update(int mode);
    virtual Measures* getMeasures(const std::wstring& dottedName, const bool& create);

protected:
    struct Slot {
        double sum = 0;
        int count = 0;
    };
    MeasureTime stopwatch_;
    int depth_ = 0;
    Slot slots_[2];
    int current_ = 0;
    bool steppedByUser_ = false;
    std::map<std::wstring, std::unique_ptr<Measures>> children_;
};

class MeasureManager : public Measures {
public:
    static MeasureManager& instance();
    static bool& measuringEnabled();
    void update(int mode) override;
    Measures* getMeasures(const std::wstring& dottedName, const bool& create) override;

private:
    MeasureManager() : Measures(L"MeasureManager") {}
};

} // namespace Velkor
