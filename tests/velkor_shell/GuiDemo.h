#pragma once
// The GUI demo of the shell: loads data\gui\demo.gui, feeds it the mouse,
// steps and draws it over the table, and can play a scripted mouse run
// (SDL events, as a user's would arrive) and save a screenshot after it.

#include <memory>

namespace Velkor::shell {

class GuiDemo;
struct GuiDemoDeleter {
    void operator()(GuiDemo* demo) const;
};
using GuiDemoPtr = std::unique_ptr<GuiDemo, GuiDemoDeleter>;

// Null unless VELKOR_SHELL_GUI is set; start after the engine's init.
GuiDemoPtr startGuiDemo();
// Draws the GUI; called inside the frame after the table.
void drawGuiDemo(GuiDemo& demo);
void stopGuiDemo(GuiDemoPtr& demo);

}  // namespace Velkor::shell
