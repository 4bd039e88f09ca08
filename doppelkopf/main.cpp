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
    app.run();
    return 0;
}
