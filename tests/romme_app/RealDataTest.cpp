// The program on its own packed data: first start to a profile, the menus
// over their background, the solo menu; nothing the program looks up along
// the way is missing.
#include "AppFixture.h"

#include "AppWindows.h"

namespace RommeAppTest {

namespace {
class RealData : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        const std::string archive = CG_BINARY_DIR "/bin/romme/romme.gob";
        if (!std::filesystem::exists(archive)) GTEST_SKIP() << "built without data";
        std::filesystem::remove_all(dir + "/data");
        std::filesystem::remove_all(dir + "/Data");
        std::filesystem::copy_file(archive, dir + "/romme.gob");
        clearMissingNames();
    }
    // A click on the window with that user id as the GUI reports it, without
    // waiting for the menus' blends to bring the window in place.
    void press(const std::wstring& userId) {
        GUIWindow* window = windowById(userId);
        ASSERT_NE(window, nullptr) << wideToUtf8(userId);
        window->leftClicked.emit(*window);
        pass();
    }
};

bool drewTexturedFullScreen(const platform::RecordingDevice& device) {
    for (const auto& draw : device.draws)
        for (size_t i = 0; i + 3 < draw.corners.size(); i += 4)
            if (draw.texture != 0 && draw.corners[i].x <= 0 && draw.corners[i].y <= 0 &&
                draw.corners[i + 2].x >= 1024 && draw.corners[i + 2].y >= 768)
                return true;
    return false;
}
} // namespace

TEST_F(RealData, FirstStartToTheSoloMenuWithoutAMissingName) {
    bool menusLoaded = false;
    const int code = runProgram([&](QuendalRommeKiv&) {
        menusLoaded = GUIMenuManagerN::instance().findMenu(L"HAUPTMENU") != nullptr;
        if (!menusLoaded) return;
        ASSERT_EQ(activeMenu(), L"NEUES_PROFILE_MENU");
        GUILabel* name = findLabel(L"NP_ProfilNameLabel");
        ASSERT_NE(name, nullptr);
        name->setText(L"Jürgen");
        press(L"NP_OKButton");
        ASSERT_EQ(activeMenu(), L"PROFILE_MENU");
        // The menus' background lies behind every menu.
        auto* device = dynamic_cast<platform::RecordingDevice*>(D3DInterface::instance().getDevice());
        ASSERT_NE(device, nullptr);
        device->draws.clear();
        pass(2);
        EXPECT_TRUE(drewTexturedFullScreen(*device));
        press(L"P_OKButton");
        ASSERT_EQ(activeMenu(), L"HAUPTMENU");
        press(L"H_Einzelspieler");
        ASSERT_EQ(activeMenu(), L"EINZELSPIELER_MENU");
    });
    if (!menusLoaded) GTEST_SKIP() << "the archive holds no menus yet";
    EXPECT_EQ(code, 0);
    for (const auto& [name, count] : missingNames()) {
        // The user's own files do not exist on a first start.
        if (name.find(L"Romme/") != std::wstring::npos) continue;
        ADD_FAILURE() << "missing " << wideToUtf8(name) << " (" << count << " lookups)";
    }
}

} // namespace RommeAppTest
