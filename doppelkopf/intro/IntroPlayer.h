#pragma once
// The intro video played before the program's window opens.

namespace intro {

// Plays "intro.wmv" from the working folder full-screen until it ends or Escape
// is pressed. Returns 0 when it played, a negative value when it could not start
// (missing file, no decoder, no display); nothing is shown then. Once it got
// the video system it leaves it running for the program's window.
int playIntroVideo();

// The intro is left out with the switch "--no-intro" or when DOPPELKOPF_NO_INTRO
// is set to anything but "0" (tests, headless runs).
bool introSkipped(int argc, char** argv);

} // namespace intro
