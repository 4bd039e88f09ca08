// A dealt table drawn with the program's card art, portrait and landscape, saved
// for looking at; skipped when the data archive has not been built.

#include "TestHarness.h"
#include "TischSzene.h"

#include <gtest/gtest.h>

TEST(TischScreenshot, DealtTableInBothOrientations) {
    const std::string archive = szene::findArchive(CG_BINARY_DIR);
    if (archive.empty())
        GTEST_SKIP() << "no doppelkopf.gob built";
    for (auto [w, h, name] : {std::tuple{1024, 768, "table_landscape"}, std::tuple{768, 1024, "table_portrait"}}) {
        szene::TischSzene s(w, h, archive);
        ASSERT_TRUE(s.loaded);
        s.deal();
        s.settle();
        s.render();
        // the user's face-up hand: its middle card is drawn where the layout says
        const view::KarteView* v = s.tisch->getKarteView(s.stapel(0)->getKarte(4));
        ASSERT_NE(v, nullptr);
        const view::TovPoint p = v->getPosition(s.ctx.landscape);
        EXPECT_TRUE(s.tisch->findKarteViewAt(p, nullptr) != nullptr);
        EXPECT_FALSE(TovTest::saveSurface(s.surface, name).empty());
    }
}
