// Audits the built Lurvenko archive with the same checks as the Doppelkopf one:
// every region, group, font, sound, music track, text key and name list the
// program asks for, 32 faces in each of the 13 card sets, and a contact sheet.

#define AUDIT_PROGRAM "lurvenko"
#define AUDIT_ARCHIVE "skat.gob"
#define AUDIT_LISTS "/skat/data/audit/"
#define AUDIT_SCREENS "/skat/data/screens"
#define AUDIT_FACES_PER_SET 32
#define AUDIT_SOUND_ITEMS (6u + 0u + 3u)
#define AUDIT_DOPPELKOPF 0
// Its own test names beside the Doppelkopf audit.
#define DataAudit SkatDataAudit

#include "../data/data_audit_test.cpp"

#include <cctype>
#include <cstdio>

// The help page's picture of the main menu shows the menu as it is: the look's button panel
// across the bottom, below the logo's slogan, and the light "new game" plate above the panel,
// in both looks and both languages.
TEST_F(SkatDataAudit, TheHelpMenuPictureShowsTheMainMenusLayout) {
    const struct {
        const char* look;
        bool (*panelColour)(const Uint8*);
    } looks[] = {{"design1", [](const Uint8* p) { return p[2] > p[0] + 40; }},
                 {"design2", [](const Uint8* p) { return p[0] > p[1] + 15 && p[1] >= p[2]; }}};
    for (const auto& look : looks)
        for (const char* picture : {"skat_help0.png", "skat_help0_eng.png"}) {
            SCOPED_TRACE(std::string(look.look) + "/" + picture);
            SurfacePtr s = image(std::string("textures/") + look.look + "/" + picture);
            ASSERT_TRUE(s);
            const auto* px = static_cast<const Uint8*>(s->pixels);
            auto pixel = [&](int x, int y) { return px + y * s->pitch + x * 4; };
            auto share = [&](int y, int from, int to, auto&& test) {
                int opaque = 0, hits = 0;
                for (int x = from; x < to; ++x)
                    if (pixel(x, y)[3] > 200) {
                        ++opaque;
                        hits += test(pixel(x, y)) ? 1 : 0;
                    }
                return opaque ? double(hits) / opaque : 0.0;
            };
            auto light = [](const Uint8* p) { return p[0] > 200 && p[1] > 200 && p[2] > 190; };
            auto cream = [](const Uint8* p) { return p[0] > 230 && p[1] > 195 && p[0] > p[2] + 15; };
            // the panel: the band of rows at the bottom mostly in the look's panel colour
            int panelTop = s->h - 1;
            while (panelTop > 0 && share(panelTop - 1, 0, s->w, look.panelColour) > 0.5)
                --panelTop;
            EXPECT_GE(s->h - panelTop, s->h / 6) << "no button panel across the bottom";
            EXPECT_GT(panelTop, s->h * 2 / 3) << "the button panel reaches up to row " << panelTop;
            // the slogan in the logo's half stands clear above the panel
            int lastLetters = -1;
            for (int y = 0; y < panelTop; ++y)
                if (share(y, 0, s->w / 2, light) > 0)
                    lastLetters = y;
            EXPECT_GT(lastLetters, 0) << "no slogan";
            EXPECT_LT(lastLetters, panelTop - s->h / 20) << "letters run into the panel at row " << lastLetters;
            // the "new game" plate between the logo and the panel
            int plateRows = 0;
            for (int y = 0; y < panelTop; ++y)
                plateRows += share(y, s->w / 2, s->w, cream) > 0.5 ? 1 : 0;
            EXPECT_GE(plateRows, s->h / 10) << "no new-game plate above the panel";
        }
}

// The help page's picture of the button bars shows the table's own bars: a dark bar across the
// top and one at the bottom, and none of the blue buttons the table has nowhere.
TEST_F(SkatDataAudit, TheHelpBarPictureShowsTheTablesBars) {
    for (const char* look : {"design1", "design2"})
        for (const char* picture : {"skat_help3.png", "skat_help3_eng.png"}) {
            SCOPED_TRACE(std::string(look) + "/" + picture);
            SurfacePtr s = image(std::string("textures/") + look + "/" + picture);
            ASSERT_TRUE(s);
            const auto* px = static_cast<const Uint8*>(s->pixels);
            auto pixel = [&](int x, int y) { return px + y * s->pitch + x * 4; };
            auto dark = [](const Uint8* p) { return p[3] > 200 && p[0] < 60 && p[1] < 60 && p[2] < 60; };
            auto blue = [](const Uint8* p) { return p[3] > 200 && p[2] > p[0] + 60 && p[2] > p[1] + 30; };
            auto rowsWithBar = [&](int from, int to) {
                int rows = 0;
                for (int y = from; y < to; ++y) {
                    int hits = 0;
                    for (int x = s->w / 4; x < s->w * 3 / 4; ++x)
                        hits += dark(pixel(x, y)) ? 1 : 0;
                    rows += hits > s->w / 4 ? 1 : 0;
                }
                return rows;
            };
            EXPECT_GE(rowsWithBar(0, s->h / 5), s->h / 20) << "no bar across the top";
            EXPECT_GE(rowsWithBar(s->h * 4 / 5, s->h), s->h / 20) << "no bar at the bottom";
            int blues = 0;
            for (int y = 0; y < s->h; ++y)
                for (int x = 0; x < s->w; ++x)
                    blues += blue(pixel(x, y)) ? 1 : 0;
            EXPECT_LT(blues, s->w * s->h / 100) << "blue buttons the table does not have";
        }
}

// The program speaks German only: the words the art generator draws into the main menu's
// pictures (the wide buttons' captions, the credit line) carry no English word.
TEST(SkatMenuArt, MainMenuPicturesCarryNoEnglishWords) {
    const std::string data = std::string(CG_SOURCE_DIR) + "/skat/data";
    const std::string command = "cd '" + data + "' && PYTHONDONTWRITEBYTECODE=1 /usr/bin/python3 -c \"import sys; " +
                                "sys.path[:0] = ['../../tools/datagen', '.']; import art; " +
                                "print('\\n'.join(list(art.MAIN_BUTTON_LABELS.values()) + list(art.COPYRIGHT_LINES)))\"";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string texts;
    char buffer[256];
    while (fgets(buffer, sizeof buffer, pipe))
        texts += buffer;
    ASSERT_EQ(pclose(pipe), 0) << "the generator's texts could not be read";
    EXPECT_NE(texts.find("Weiter"), std::string::npos) << texts;
    std::string lower = texts;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    for (const char* word : {"continue", "options", "statistics", "free", "card", "fonts", "sounds", "new game"})
        EXPECT_EQ(lower.find(word), std::string::npos) << "\"" << word << "\" in: " << texts;
}
