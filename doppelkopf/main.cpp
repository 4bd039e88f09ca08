// The Doppelkopf program: intro video, then the application until the user quits.

#include "app/ProgramScreens.h"
#include "app/QuendalDoppelkopfNeuApplication.h"
#include "intro/IntroPlayer.h"

#include <SDL.h>

int main(int argc, char** argv) {
    if (!intro::introSkipped(argc, argv))
        intro::playIntroVideo();
    registerProgramScreens();
    QuendalDoppelkopfNeuApplication app;
    if (!app.startupError.empty())
        return 1;
    app.run();
    // The user was told; the exit status tells scripts too.
    return app.exitSaveFailed ? 2 : 0;
}
