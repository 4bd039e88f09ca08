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

// The help page's picture of the main menu shows the logo's slogan whole, clear above the
// buttons, in both looks and both languages.
TEST_F(SkatDataAudit, TheHelpMenuPicturesSloganStandsAboveItsButtons) {
    for (const char* look : {"design1", "design2"})
        for (const char* picture : {"skat_help0.png", "skat_help0_eng.png"}) {
            SCOPED_TRACE(std::string(look) + "/" + picture);
            SurfacePtr s = image(std::string("textures/") + look + "/" + picture);
            ASSERT_TRUE(s);
            const auto* px = static_cast<const Uint8*>(s->pixels);
            auto pixel = [&](int x, int y) { return px + y * s->pitch + x * 4; };
            auto rowHas = [&](int y, auto&& test) {
                for (int x = 0; x < s->w; ++x)
                    if (pixel(x, y)[3] > 200 && test(pixel(x, y)))
                        return true;
                return false;
            };
            auto blue = [](const Uint8* p) { return p[2] > p[0] + 60 && p[2] > p[1] + 30; };
            auto light = [](const Uint8* p) { return p[0] > 200 && p[1] > 200 && p[2] > 190; };
            // the buttons: the lowest band of blue rows
            int y = s->h - 1;
            while (y > 0 && !rowHas(y, blue))
                --y;
            while (y > 0 && rowHas(y - 1, blue))
                --y;
            const int buttonsTop = y;
            ASSERT_GT(buttonsTop, s->h / 2) << "no buttons in the lower half";
            const int gap = s->h / 40;
            for (int row = buttonsTop - gap; row < buttonsTop; ++row)
                EXPECT_FALSE(rowHas(row, light)) << "letters at row " << row << ", the buttons begin at " << buttonsTop;
            bool slogan = false;
            for (int row = buttonsTop - s->h / 4; row < buttonsTop - gap; ++row)
                slogan = slogan || rowHas(row, light);
            EXPECT_TRUE(slogan) << "no slogan above the buttons";
        }
}
