#pragma once
// The video system on a screen the user sees, for the program and its intro.

#include <string>

namespace TovEngine {

// Starts SDL's video system (one more reference); an invisible driver only when
// asked for by name. Empty when video runs, else the message for the user.
std::string startVisibleVideo();

} // namespace TovEngine
