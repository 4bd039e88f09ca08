// Entry point of every test executable: headless SDL drivers and the screenshot
// folder are set here, so a test binary behaves the same under ctest and alone.
#include <gtest/gtest.h>
#include <cstdlib>

int main(int argc, char** argv)
{
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("CG_TEST_OUTPUT", CG_BINARY_DIR "/test-output", 0);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
