#pragma once
// Cleaning of player and profile names: they are written into markup by a
// writer that escapes nothing, so the characters that would break a file go.

#include <string>

// Drops '"', '<', '>', '|' and control characters.
std::wstring cleanPlayerName(const std::wstring& name);
