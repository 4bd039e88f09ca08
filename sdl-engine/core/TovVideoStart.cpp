/*
 * Forwards to the videostart implementation and returns its message unchanged.
 */
#include "core/TovVideoStart.h"

#include "VideoStart.h"

namespace TovEngine {

std::string startVisibleVideo() { return videostart::startVisibleVideo(); }

} // namespace TovEngine
