#pragma once
// The engine's registry of named splines; answers SPL_reload on the console.

#include "ConsoleCommand.h"

#include <string>
#include <vector>

namespace Velkor {

class Spline;

class SplineManager : public ConsoleCommandReceiver {
public:
    SplineManager();
    ~SplineManager() override;

    // Takes one reference. Names need not be unique: the first registered
    // spline of a name wins lookups.
    void addSpline(Spline* spline);
    // Drops the registry's reference; a spline not registered is left alone.
    Spline* findSpline(const std::wstring& name) const;
    const std::vector<Spline*>& getSplines() const { return splines_; }

    void executeCommand(ConsoleCommand& command, TypedConsoleCommand& typed) override;
    void completeCommand(const TypedConsoleCommand& typed, std::vector<std::wstring>& candidates) override;

private:
    std::vector<Spline*> splines_;
};

} // namespace Velkor
