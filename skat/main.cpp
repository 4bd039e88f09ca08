// The Skat program: the application until the user quits.

#include "app/LurvenkoApplication.h"

#include <SDL.h>

int main(int, char**) {
    int status = 0;
    {
        LurvenkoApplication app;
        app.run();
        // The user was told; the exit status tells scripts too.
        status = app.exitSaveFailed ? 2 : 0;
    }
    return status;
}
