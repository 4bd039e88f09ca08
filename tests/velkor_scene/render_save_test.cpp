// RP_DEF_SaveAll and RP_HDR_SaveAll: the named files with their sizes and
// formats in a new (nested) or existing folder, and replies naming failures.
#include "ImageEncode.h"
#include "render_fixture.h"

#include <SDL_image.h>

#include <filesystem>
#include <fstream>
#include <iterator>

using namespace render_test;
namespace fs = std::filesystem;

namespace {

// Gives each test an output folder of its own and small render targets, along with a reader that
// turns a written file back into a Desc for comparison.
class RenderSave : public RenderFixture {
protected:
    // The base SetUp has to come first, because resize() works on what it prepares. Leftovers of
    // an earlier run are removed so that a file found later was written by this one, and the
    // folder is not made again here.
    void SetUp() override {
        RenderFixture::SetUp();
        root = fs::path(CG_BINARY_DIR) / "render_save" / ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(root);
        // Small targets keep the image encoding quick.
        ASSERT_TRUE(resize(320, 240));
    }
    // Reads a file back by its extension. A PNG holds no D3DFORMAT, so only its size comes from
    // the file and the format is filled in, while a DDS gives all three values. A file that is
    // missing or unreadable returns the default Desc.
    Desc fileDesc(const fs::path& file) {
        Desc d;
        if (file.extension() == ".png") {
            SDL_Surface* image = IMG_Load(file.string().c_str());
            if (!image) return d;
            d = Desc{image->w, image->h, D3DFMT_A8R8G8B8};
            SDL_FreeSurface(image);
            return d;
        }
        std::ifstream in(file, std::ios::binary);
        // The extra parentheses round the first iterator keep this from being parsed as a function
        // declaration.
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        platform::DDSImage image;
        if (!platform::readDDS(bytes, image)) return d;
        return Desc{image.width, image.height, image.format};
    }
    static std::wstring wide(const fs::path& path) { return path.wstring(); }
    fs::path root;
};

} // namespace

TEST_F(RenderSave, DeferredAndHdrTargetsAreWrittenWithTheirSizesAndFormats) {
    ASSERT_EQ(type(L"RP_DEF 1"), L"gesetzt");
    // Mode 7 sets bits 0, 1 and 2 together, so the forward and post-effect targets are both in
    // their float formats.
    ASSERT_EQ(type(L"RP_HDR 7"), L"gesetzt");
    // Neither level exists yet, nor does root itself, so the command has to create the whole
    // chain.
    const fs::path nested = root / "neu" / "tiefer";
    EXPECT_EQ(type(L"RP_DEF_SaveAll " + wide(nested)), L"gespeichert!");
    // Each of these has the full render size of 320 x 240 set in SetUp. The float targets are
    // expected as DDS files, which can state their format.
    const struct {
        const char* file;
        Desc desc;
    } deferredFiles[] = {{"m_light_tex.dds", {320, 240, D3DFMT_A16B16G16R16F}},
                         {"m_color_tex.png", {320, 240, D3DFMT_A8R8G8B8}},
                         {"m_normal_tex.png", {320, 240, D3DFMT_A8R8G8B8}},
                         {"m_depth_tex.dds", {320, 240, D3DFMT_R32F}},
                         {"m_misc_tex.dds", {320, 240, D3DFMT_A8R8G8B8}},
                         {"m_backbuffer_tex.dds", {320, 240, D3DFMT_A16B16G16R16F}}};
    for (const auto& f : deferredFiles) EXPECT_EQ(fileDesc(nested / f.file), f.desc) << f.file;
    EXPECT_FALSE(fs::exists(nested / "m_forward_tex.dds")); // nothing fills it

    // The same folder again, now existing, for the HDR targets.
    EXPECT_EQ(type(L"RP_HDR_SaveAll " + wide(nested) + L"/"), L"gespeichert!");
    // The sizes derive from 320 x 240: a quarter gives 80 x 60, an eighth gives 40 x 30 for bloom,
    // and the bright pass adds one pixel on every side of the quarter size, hence 82 x 62. The
    // path above ends in a slash, which must not change the folder.
    const struct {
        const char* file;
        Desc desc;
    } hdrFiles[] = {{"m_hdr_scaled_tex.dds", {80, 60, D3DFMT_A16B16G16R16F}},
                    {"m_hdr_brightpass_tex.png", {82, 62, D3DFMT_A8R8G8B8}},
                    {"m_hdr_AdaptedLum_Cur_tex.dds", {1, 1, D3DFMT_G16R16F}},
                    {"m_hdr_AdaptedLum_Last_tex.dds", {1, 1, D3DFMT_G16R16F}},
                    {"m_hdr_bloom_tex[0].png", {40, 30, D3DFMT_A8R8G8B8}},
                    {"m_hdr_star_tex[0].dds", {80, 60, D3DFMT_A16B16G16R16F}}};
    for (const auto& f : hdrFiles) EXPECT_EQ(fileDesc(nested / f.file), f.desc) << f.file;
    EXPECT_FALSE(fs::exists(nested / "m_hdr_src_tex.dds"));
    // The cleared adapted luminance reads back as zeros in half floats.
    std::ifstream in(nested / "m_hdr_AdaptedLum_Cur_tex.dds", std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    platform::DDSImage lum;
    ASSERT_TRUE(platform::readDDS(bytes, lum));
    // One G16R16F texel is two half floats of two bytes each, so four bytes, and a half float zero
    // has all its bits clear.
    EXPECT_EQ(lum.texels, (std::vector<uint8_t>{0, 0, 0, 0}));
}

TEST_F(RenderSave, RepliesSayWhatWasNotWritten) {
    // Deferred off: nothing to write, which is no failure.
    EXPECT_EQ(type(L"RP_DEF_SaveAll"), L"gespeichert!");
    ASSERT_EQ(type(L"RP_DEF 1"), L"gesetzt");
    // SetUp removed the folder, and an ofstream does not create missing folders, so root must
    // exist before the file is written.
    fs::create_directories(root);
    // The temporary stream closes at the end of the statement, so the file is on disk before the
    // command runs. Being a plain file, it cannot hold the subfolder asked for next.
    std::ofstream(root / "datei") << "x";
    EXPECT_EQ(type(L"RP_DEF_SaveAll " + wide(root / "datei" / "unter")),
              L"Ordner konnte nicht angelegt werden: " + wide(root / "datei" / "unter"));
    // A folder where a file should go: that file fails, the others are written.
    fs::create_directories(root / "m_color_tex.png");
    // The reply names the target without its extension, and one failure does not stop the loop
    // over the rest.
    EXPECT_EQ(type(L"RP_DEF_SaveAll " + wide(root)), L"nicht gespeichert: m_color_tex");
    EXPECT_TRUE(fs::exists(root / "m_normal_tex.png"));
    // The folder in the way must be left as it was, not replaced by the image.
    EXPECT_TRUE(fs::is_directory(root / "m_color_tex.png"));
}
