/*
 * Holds counted references to splines in the order they were added and serves the SPL_reload
 * command from that list. Reloading resolves its argument by a linear scan, and completion filters
 * the same list by prefix.
 */
#include "SplineManager.h"

#include <algorithm>

#include "Spline.h"

namespace Velkor {

SplineManager::SplineManager() {
    registerCommand(new ConsoleCommand(L"SPL_reload", 1, L"SPL_reload Name; lädt das Objekt erneut"));
}

SplineManager::~SplineManager() {
    // The member list is emptied before the first reference goes, so nothing set off by a release
    // can meet a pointer already given up.
    std::vector<Spline*> held;
    held.swap(splines_);
    for (Spline* spline : held) spline->decRefCount();
}

void SplineManager::addSpline(Spline* spline) {
    if (!spline) return;
    spline->incRefCount();
    splines_.push_back(spline);
}

Spline* SplineManager::findSpline(const std::wstring& name) const {
    for (Spline* spline : splines_)
        if (spline->getName() == name) return spline;
    return nullptr;
}

void SplineManager::executeCommand(ConsoleCommand&, TypedConsoleCommand& typed) {
    if (!typed.isNamed(L"SPL_reload") || typed.args.empty()) return;
    typed.reply.clear(); // an unknown name is passed over without a reply
    Spline* spline = findSpline(typed.args[0]);
    if (!spline) return;
    spline->reload();
    typed.reply = L"Spline reloaded!";
}

void SplineManager::completeCommand(const TypedConsoleCommand& typed, std::vector<std::wstring>& candidates) {
    if (!typed.isNamed(L"SPL_reload")) return;
    const std::wstring prefix = typed.args.empty() ? std::wstring() : typed.args[0];
    for (Spline* spline : splines_)
        if (spline->getName().compare(0, prefix.size(), prefix) == 0) candidates.push_back(spline->getName());
}

} // namespace Velkor
