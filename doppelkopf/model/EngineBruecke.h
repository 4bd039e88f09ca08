// The few engine services the model uses; each is a no-op when the service is missing,
// so the model also runs headless.
#pragma once
#include <boost/signals2/connection.hpp>
#include <cstdint>
#include <functional>
#include <string>

namespace TovEngine {
class TovSoundManager;
class TovLocalization;
}

namespace model {

std::string engineText(const TovEngine::TovLocalization* loc, const std::string& key);
std::string engineTextIn(const TovEngine::TovLocalization* loc, const std::string& key, int sprache);
int engineSprache(const TovEngine::TovLocalization* loc);
// A seat's name as shown in that language (the user's standard name in its words).
std::string engineSpielerName(const TovEngine::TovLocalization* loc, const std::string& name, int sprache);
void enginePlaySound(TovEngine::TovSoundManager* sm, const std::string& name, double volume);
boost::signals2::connection engineOnSoundFinished(TovEngine::TovSoundManager* sm,
                                                  std::function<void(const std::string&)> slot);
uint32_t engineTicks();

} // namespace model
