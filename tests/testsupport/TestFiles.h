#pragma once
// Engine-neutral test helpers: surfaces to PNG, temporary folders, and GOB
// archives and WAV sounds written from memory.

#include <SDL.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace TovTest {

// Reads one pixel (0xAARRGGBB) of an ARGB8888 surface.
uint32_t surfacePixel(SDL_Surface* surface, int x, int y);
// Writes a surface to $CG_TEST_OUTPUT/<name>.png; returns the path or "".
std::string saveSurface(SDL_Surface* surface, const std::string& name);
// $CG_TEST_OUTPUT (created), or a folder under the temp directory.
std::string testOutputDir();
// A new empty folder under the temp directory.
std::string makeTempDir(const std::string& tag);

// Writes a GOB archive holding the given (name, data) entries; names keep their separators.
bool writeGobArchive(const std::string& path, const std::vector<std::pair<std::string, std::string>>& entries);
// A mono 16-bit WAV of a sine tone.
std::string makeWav(int milliseconds, int frequency = 440, int sampleRate = 22050);

} // namespace TovTest
