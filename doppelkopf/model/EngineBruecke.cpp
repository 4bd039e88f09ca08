/*
 * Forwards the model's requests for texts, language, sounds and time to the engine. A call gets
 * through if its engine header was found at compile time and the caller passes a non-null object.
 * Otherwise it returns an empty string, 0 or an empty connection, so callers need no checks of
 * their own. Only the clock takes no object, and it falls back to SDL.
 */
#include "model/EngineBruecke.h"
#include "profile/SpielerOptionen.h"
#include <SDL.h>

#if __has_include("core/TovLocalization.h")
#include "core/TovLocalization.h"
#define DK_HAVE_LOCALIZATION 1
#endif
#if __has_include("core/TovClock.h")
#include "core/TovClock.h"
#define DK_HAVE_CLOCK 1
#endif
#if __has_include("sound/TovSoundManager.h")
#include "sound/TovSoundManager.h"
#define DK_HAVE_SOUND 1
#endif

namespace model {

std::string engineText(const TovEngine::TovLocalization* loc, const std::string& key) {
#ifdef DK_HAVE_LOCALIZATION
    if (loc)
        return loc->getText(key);
#endif
    (void)loc;
    (void)key;
    return {};
}

std::string engineSpielerName(const TovEngine::TovLocalization* loc, const std::string& name, int sprache) {
    // The text for the user's own standard name is looked up first, and gezeigterName decides from
    // it what to show. Without an engine that text is empty.
    return profile::SpielerOptionen::gezeigterName(name, engineTextIn(loc, "TEXT_NAME_ICH", sprache));
}

std::string engineTextIn(const TovEngine::TovLocalization* loc, const std::string& key, int sprache) {
#ifdef DK_HAVE_LOCALIZATION
    if (loc)
        return loc->getTextIn(key, sprache);
#endif
    (void)loc;
    (void)key;
    (void)sprache;
    return {};
}

int engineSprache(const TovEngine::TovLocalization* loc) {
#ifdef DK_HAVE_LOCALIZATION
    if (loc)
        return loc->getLanguage();
#endif
    (void)loc;
    return 0;
}

void enginePlaySound(TovEngine::TovSoundManager* sm, const std::string& name, double volume) {
#ifdef DK_HAVE_SOUND
    if (sm)
        sm->playSound(name, volume);
#endif
    (void)sm;
    (void)name;
    (void)volume;
}

boost::signals2::connection engineOnSoundFinished(TovEngine::TovSoundManager* sm,
                                                  std::function<void(const std::string&)> slot) {
#ifdef DK_HAVE_SOUND
    if (sm && slot)
        return sm->finishedSignal().connect(slot);
#endif
    (void)sm;
    (void)slot;
    // A default connection belongs to no signal, so disconnecting it later does nothing.
    return {};
}

// The engine's clock, which tests replace.
uint32_t engineTicks() {
#ifdef DK_HAVE_CLOCK
    return TovEngine::tovTicks();
#else
    return SDL_GetTicks();
#endif
}

} // namespace model
