#pragma once
// The start parameters a program opens its window with: config.cfg as the
// user left it, with the input and display values every start uses.

#include <string>

namespace Velkor {

class VelkorEngine;
class XMLNode;
struct EngineInitParams;

// The values every start uses, whatever config.cfg holds.
void forceStartupValues(EngineInitParams& params);

// Reads configPath into the engine's start parameters; without a readable
// file the display defaults and textures that load on first use. Then the
// forced values.
void loadStartupConfig(VelkorEngine& engine, const std::wstring& configPath);
// The same from a tree already read; null when there is none.
void applyStartupConfig(VelkorEngine& engine, const XMLNode* root);

} // namespace Velkor
