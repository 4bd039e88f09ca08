// Rommé: the card game against computer players.
#include "RommeProgram.h"

#include <string>

int main(int argc, char** argv) {
    std::string commandLine;
    for (int i = 1; i < argc; ++i) commandLine += (i > 1 ? " " : "") + std::string(argv[i]);
    return runRommeProgram(commandLine);
}
