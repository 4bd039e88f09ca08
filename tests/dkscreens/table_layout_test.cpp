// The dealt table as a player sees it: the opponents' hands and the question and game-choice
// panels lie below the top bar in both orientations, with or without the players' pictures.

#include "ScreenWalk.h"

#include "model/HumanPlayer.h"
#include "model/Partie.h"
#include "model/Player.h"
#include "model/SpielAuswertung.h"
#include "model/Spiel.h"
#include "model/SpielState.h"
#include "model/Spielart.h"
#include "view/PartieView.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>

using namespace dkscreens;

class DealtTable : public ScreenWalk {
protected:
    // Dealt without drawing until the user is asked for a reservation.
    void dealToTheFirstQuestion() {
        app->startIngame(nullptr, true);
        app->suspended = true;
        for (int i = 0; i < 3000 && app->pendingFrage123 == 0; ++i)
            harness->frame(16);
        app->suspended = false;
        ASSERT_NE(app->pendingFrage123, 0) << "the deal did not finish";
        settle();
    }
};

class TableLayout : public DealtTable {};

TEST_P(TableLayout, OpponentsHandsLieBelowTheTopBar) {
    start();
    tours().enabled = false;
    while (TovWindow* shown = tours().getShownWindow())
        go(shown->findChild("BUTTON_TUTORIAL_" + shown->name().substr(std::string("WND_OVERLAY_TUTORIAL_").size()) +
                                "_OK",
                            false));
    ASSERT_NO_FATAL_FAILURE(dealToTheFirstQuestion());
    TovWindow* bar = menus().findWindow("WND_INGAME_MENUBAR");
    ASSERT_NE(bar, nullptr);
    const float barBottom = bar->screenContentRect(screen()).bottom / screen().bottom;
    int cards = 0;
    for (int seat = 1; seat <= 3; ++seat) {
        model::Player* player = app->partie->getPlayer(seat);
        ASSERT_NE(player, nullptr);
        for (model::Karte* k : player->getHand().karteListe()) {
            view::KarteView* v = app->partieView->getKarteView(k);
            ASSERT_NE(v, nullptr);
            const TovPoint c = v->getPosition(landscape);
            EXPECT_GT(c.y, barBottom) << "seat " << seat << " card centre at " << c.x << "," << c.y;
            ++cards;
        }
    }
    EXPECT_GE(cards, 30);

    // The panels that ask the player leave the top bar free.
    for (const char* name : {"PANEL_INGAME_SPIELABFRAGE_123", "PANEL_INGAME_SPIELABFRAGE_JANEIN",
                             "PANEL_INGAME_SPIELWAHL"}) {
        TovWindow* panel = menus().findWindow(name);
        ASSERT_NE(panel, nullptr) << name;
        const std::string before = panel->getDesignName();
        panel->setDesign(landscape ? "inside_hori" : "inside");
        EXPECT_GE(panel->screenContentRect(screen()).top / screen().bottom, barBottom) << name;
        panel->setDesign(before);
    }
}

// Every player's calls stay in view while the user chooses his solo: the small "Vorbehalt"
// and the big "Pflichtsolo" of each seat lie on top of the game chooser or beside it, never
// under it (but the user's short call where no place by him leaves the controls free: it
// keeps its own place under the chooser), and leave its controls free, as the program draws them. Over the bubble's box
// the frame with the bubble differs from the one without it wherever the bubble's picture
// is opaque; a bubble under the chooser leaves that part unchanged.
TEST_P(TableLayout, NoBubbleLiesUnderTheGameChooser) {
    start();
    tours().enabled = false;
    while (TovWindow* shown = tours().getShownWindow())
        go(shown->findChild("BUTTON_TUTORIAL_" + shown->name().substr(std::string("WND_OVERLAY_TUTORIAL_").size()) +
                                "_OK",
                            false));
    ASSERT_NO_FATAL_FAILURE(dealToTheFirstQuestion());
    auto* screens = ingame::IngameScreens::of(*app);
    ASSERT_NE(screens, nullptr);
    model::HumanPlayer* user = screens->human();
    ASSERT_NE(user, nullptr);
    screens->answer123(2);
    app->paused = true;
    app->setFrameReuse(false, false, false);
    // the chooser opened as the user's solo is asked for
    screens->onHumanQuestion(model::HumanPlayer::SpielartAnsageFrage, *user);
    settle(5);
    const std::string mini = app->currentProfil() && app->currentProfil()->spielerOptionen.showProfilBilder ? "" : "_MINI";
    TovLocalization* loc = app->getLocalization();
    struct Call {
        int seat;
        std::string text;
        bool small;
        std::string window;
    };
    std::vector<Call> calls;
    for (int seat = 0; seat < 4; ++seat) {
        const std::string n = std::to_string(seat);
        calls.push_back({seat, loc->getText("TEXT_VORBEHALT"), true, "WND_INGAME_PLAYER" + n + mini + "_SPEACHBUBBLE_SMALL"});
        calls.push_back({seat, loc->getText("TEXT_PFLICHTSOLO"), false, "FRAME_INGAME_PLAYER" + n + mini + "_SPEACHBUBBLE_BIG"});
    }
    const TovRect chooser = menus().findWindow("PANEL_INGAME_SPIELWAHL")->screenContentRect(screen());
    for (const auto& call : calls) {
        SCOPED_TRACE("seat " + std::to_string(call.seat));
        // every player's bubbles closed: a computer player's call comes when its search ends
        for (int seat = 0; seat < 4; ++seat) {
            screens->closeSpeechBubble(seat, false);
            screens->closeSpeechBubble(seat, true);
        }
        settle(3);
        SDL_Surface* without = harness->readFrame();
        screens->openSpeechBubble(call.seat, call.text, call.small, 1000.0);
        settle(3);
        SDL_Surface* with = harness->readFrame();
        ASSERT_TRUE(without && with);
        const TovRect b = menus().findWindow(call.window)->screenContentRect(screen());
        // the middle of the bubble's box, in window pixels (the picture is opaque there)
        const float sx = float(with->w) / screen().right, sy = float(with->h) / screen().bottom;
        const int x0 = int((b.left + 0.2f * b.width()) * sx), x1 = int((b.right - 0.2f * b.width()) * sx);
        const int y0 = int((b.top + 0.25f * b.height()) * sy), y1 = int((b.bottom - 0.25f * b.height()) * sy);
        int inside = 0, shown = 0;
        for (int y = std::max(0, y0); y < std::min(with->h, y1); ++y)
            for (int x = std::max(0, x0); x < std::min(with->w, x1); ++x) {
                ++inside;
                shown += TovTest::surfacePixel(without, x, y) != TovTest::surfacePixel(with, x, y) ? 1 : 0;
            }
        EXPECT_GT(inside, 0) << call.text;
        // where no place by him leaves the chooser's controls free, the user's short call keeps
        // its own place above his hand, under the chooser, rather than stand by another seat
        TovWindow* drawn = menus().findWindow(call.window);
        const TovRect own = ingame::IngameScreens::smallBubbleOpened(0, !mini.empty(), landscape);
        const TovRect p = drawn->getParent()->screenContentRect(screen());
        const bool underAtItsOwnPlace = call.seat == 0 && call.small &&
                                        drawn->drawPass.value() == ingame::IngameScreens::kWindowsPass &&
                                        std::fabs(b.left + b.right - 2.f * p.left - (own.left + own.right) * p.width()) < 2.f;
        if (!underAtItsOwnPlace) {
            EXPECT_GE(shown, inside * 9 / 10)
                << "\"" << call.text << "\" at " << b.left << "," << b.top << "-" << b.right << "," << b.bottom
                << " shows " << shown << " of " << inside << " pixels beside the chooser " << chooser.left << ","
                << chooser.top << "-" << chooser.right << "," << chooser.bottom;
        }
        // and the chooser's controls and the game it shows stay as they were
        for (const char* control : {"BUTTON_INGAME_SPIELWAHL_LEFT", "BUTTON_INGAME_SPIELWAHL_RIGHT",
                                    "PANEL_INGAME_SPIELWAHL_SPIELART", "LABEL_INGAME_SPIELWAHL_SPIELART",
                                    "BUTTON_INGAME_SPIELWAHL_START"}) {
            const TovRect r = menus().findWindow(control)->screenContentRect(screen());
            int covered = 0;
            for (int y = std::max(0, int(r.top * sy)); y < std::min(with->h, int(r.bottom * sy)); ++y)
                for (int x = std::max(0, int(r.left * sx)); x < std::min(with->w, int(r.right * sx)); ++x)
                    covered += TovTest::surfacePixel(without, x, y) != TovTest::surfacePixel(with, x, y) ? 1 : 0;
            EXPECT_EQ(covered, 0) << "\"" << call.text << "\" covers " << covered << " pixels of " << control;
        }
        if (shown < inside * 9 / 10 || std::getenv("CG_TEST_OUTPUT"))
            harness->saveFrame("dkscreens_bubble_over_chooser_" + std::string(landscape ? "landscape" : "portrait") +
                               "_seat" + std::to_string(call.seat) + (call.small ? "_small" : "_big"));
        SDL_FreeSurface(without);
        SDL_FreeSurface(with);
    }
}

// The table at the window sizes of common screens (the window takes the desktop's size).
class TableAtScreenSizes : public DealtTable {
public:
    struct Size {
        int width, height;
    };
    static constexpr Size kSizes[] = {{1024, 768}, {1280, 1024}, {1280, 800}, {1920, 1080}, {1366, 768},
                                      {768, 1024}, {1024, 1280}, {800, 1280}, {1080, 1920}, {768, 1366}};

protected:
    // The menus stand still unless `animateMenus` (the players' setting) is given.
    void startAt(int w, int h, const std::string& profile, bool animateMenus = false) {
        width = w;
        height = h;
        landscape = w > h;
        std::filesystem::create_directories(folder.userFolder);
        std::ofstream(folder.userFolder + "profile0.yaml")
            << "AnimateMenus: " << (animateMenus ? 1 : 0) << "\nFirstAppStart: 0\nKartenFlugGeschwindigkeit: 3\n"
            << (profile.find("Language:") == std::string::npos ? "Language: 0\n" : "") << profile;
        app = std::make_unique<QuendalDoppelkopfNeuApplication>(TovTest::headlessSettings(w, h));
        harness = std::make_unique<TovTest::TestHarness>(*app, &clock);
        settle();
        tours().enabled = false;
        while (TovWindow* shown = tours().getShownWindow())
            go(shown->findChild(
                "BUTTON_TUTORIAL_" + shown->name().substr(std::string("WND_OVERLAY_TUTORIAL_").size()) + "_OK", false));
        // every frame drawn whole, so each card's last draw is where it lies now
        app->setFrameReuse(false, false, false);
    }
    void resizeTo(const Size& s) {
        width = s.width;
        height = s.height;
        landscape = s.width > s.height;
        harness->resizeWindow(s.width, s.height);
        settle(5);
    }
    // The box a card covers as last drawn, turn included, in logical pixels.
    static TovRect drawnBox(const view::KarteView& v) {
        const view::KarteDrawInfo& d = v.getLastDraw();
        const double a = d.angle * M_PI / 180.0, c = std::fabs(std::cos(a)), s = std::fabs(std::sin(a));
        const double cx = d.pixelRect.left + d.pixelCentre.x, cy = d.pixelRect.top + d.pixelCentre.y;
        const double hw = 0.5 * (d.pixelRect.width() * c + d.pixelRect.height() * s);
        const double hh = 0.5 * (d.pixelRect.width() * s + d.pixelRect.height() * c);
        return TovRect(float(cx - hw), float(cy - hh), float(cx + hw), float(cy + hh));
    }
    std::string sizeName() const { return std::to_string(app->getLogicalWidth()) + "x" + std::to_string(app->getLogicalHeight()); }
    // Whether a call's rectangle stands by the user, as drawn: its centre nearer to his name
    // or his hand than to another seat's name, or (where a question leaves no such place,
    // orOnHisHalf) on his half of the table, the one holding its designed place beside his
    // name. Elsewhere it reads as that seat's call.
    bool standsByTheUser(const TovRect& b, const std::string& set, bool orOnHisHalf, bool small = true) {
        const TovRect name = menus().findWindow("WND_INGAME_PLAYER0" + set)->screenContentRect(screen());
        const TovRect d = small ? ingame::IngameScreens::smallBubbleOpened(0, set == "_MINI", landscape)
                                : ingame::IngameScreens::bigBubbleOpened(0, set == "_MINI", landscape);
        const float middle = 0.5f * screen().right;
        if (orOnHisHalf &&
            (0.5f * (b.left + b.right) < middle) == (name.left + 0.5f * (d.left + d.right) * name.width() < middle))
            return true;
        auto gap = [](const TovRect& r, float x, float y) {
            return std::hypot(std::max({r.left - x, 0.f, x - r.right}), std::max({r.top - y, 0.f, y - r.bottom}));
        };
        const float x = 0.5f * (b.left + b.right), y = 0.5f * (b.top + b.bottom);
        float own = gap(menus().findWindow("WND_INGAME_PLAYER0" + set)->screenContentRect(screen()), x, y);
        for (model::Karte* k : app->partie->getPlayer(0)->getHand().karteListe())
            own = std::min(own, gap(drawnBox(*app->partieView->getKarteView(k)), x, y));
        for (int seat = 1; seat < 4; ++seat)
            if (gap(menus().findWindow("WND_INGAME_PLAYER" + std::to_string(seat) + set)->screenContentRect(screen()), x,
                    y) < own)
                return false;
        return true;
    }
    // How many pixels of a rectangle of the screen differ between two frames.
    int changedPixelsIn(SDL_Surface* with, SDL_Surface* without, const TovRect& r) {
        const float sx = float(with->w) / screen().right, sy = float(with->h) / screen().bottom;
        int count = 0;
        for (int y = std::max(0, int(r.top * sy)); y < std::min(with->h, int(r.bottom * sy)); ++y)
            for (int x = std::max(0, int(r.left * sx)); x < std::min(with->w, int(r.right * sx)); ++x)
                count += TovTest::surfacePixel(without, x, y) != TovTest::surfacePixel(with, x, y) ? 1 : 0;
        return count;
    }
    // Dealt to the first question at the size, the user's "Vorbehalt" answered, the table
    // held and every call taken off it: what his own calls are shown over.
    ingame::IngameScreens* dealtWithTheUsersReservation(int w, int h, bool pictures) {
        startAt(w, h, pictures ? "ShowProfilBilder: 1\n" : "");
        dealToTheFirstQuestion();
        auto* screens = ingame::IngameScreens::of(*app);
        if (!screens || !screens->human())
            return nullptr;
        screens->answer123(1);
        app->paused = true;
        screens->resetOverlays();
        return screens;
    }
};
constexpr TableAtScreenSizes::Size TableAtScreenSizes::kSizes[];

// One screen size a case, so that each stays short: the size's place in kSizes is the
// parameter's second field (the first one splits a test further where it says). The table is dealt at the size before it in the list and then
// resized, so every case lays the hand out by a resize (two of them by a turn).
class HandAtScreenSize : public TableAtScreenSizes {
protected:
    static const Size& sizeAt(int i) { return kSizes[size_t(i) % std::size(kSizes)]; }
    // Frames run without drawing (the cards still fly to their places), then one drawn whole:
    // a large window's frames are the dear part.
    void settleDrawnOnce(int frames) {
        app->suspended = true;
        harness->frames(frames - 1, 16);
        app->suspended = false;
        settle(1);
    }
    // The resize handled without drawing, then drawn once.
    void resizeDrawnOnce(const Size& s) {
        width = s.width;
        height = s.height;
        landscape = s.width > s.height;
        harness->resizeWindow(s.width, s.height);
        settleDrawnOnce(5);
    }
    const Size& size() const { return sizeAt(std::get<1>(GetParam())); }
    const Size& startSize() const { return sizeAt(std::get<1>(GetParam()) + int(std::size(kSizes)) - 1); }
};

// The same with the players' pictures shown or not (the parameter's first field), one start a case.
class UsersCallAtScreenSize : public HandAtScreenSize {
protected:
    bool pictures() const { return std::get<0>(GetParam()); }
};

// Every card of the user's hand lies inside the window's width, all drawn at one size, in
// every hand layout, and a whole hand ends above the bottom edge, clear of it (the halved
// hands run off the bottom edge on purpose, never off a side).
TEST_P(HandAtScreenSize, EveryCardOfTheHandLiesInsideTheWindow) {
    startAt(startSize().width, startSize().height, "");
    dealToTheFirstQuestion();
    profile::ProfilDaten* profil = profile::ProfilManager::instance()->current;
    ASSERT_NE(profil, nullptr);
    model::Player* user = app->partie->getPlayer(0);
    ASSERT_NE(user, nullptr);
    ASSERT_EQ(user->getHand().karteListe().size(), 12u);
    int checked = 0;
    auto expectInside = [&](const std::string& layout, bool whole) {
        const float right = float(app->getLogicalWidth()), bottom = float(app->getLogicalHeight());
        float lo = right, hi = 0.f, low = 0.f;
        std::set<std::pair<int, int>> cardSizes; // each card's drawn width and height
        for (model::Karte* k : user->getHand().karteListe()) {
            const view::KarteView& v = *app->partieView->getKarteView(k);
            const TovRect b = drawnBox(v);
            lo = std::min(lo, b.left);
            hi = std::max(hi, b.right);
            low = std::max(low, b.bottom);
            const TovRect& r = v.getLastDraw().pixelRect;
            cardSizes.emplace(int(std::lround(r.width())), int(std::lround(r.height())));
        }
        EXPECT_EQ(cardSizes.size(), 1u) << sizeName() << ", " << layout << ": the hand's cards differ in size";
        EXPECT_TRUE(lo >= 0.f && hi <= right)
            << sizeName() << ", " << layout << ": cards reach " << lo << " to " << hi << " of " << right;
        if (whole)
            EXPECT_LE(low, bottom - 0.005f * bottom)
                << sizeName() << ", " << layout << ": the hand reaches down to " << low << " of " << bottom;
        ++checked;
    };
    // the resize alone lays the hand out for the new screen
    resizeDrawnOnce(size());
    expectInside("after the resize", true);
    // the asking question leaves the cards' corners free
    float handTop = float(app->getLogicalHeight());
    for (model::Karte* k : user->getHand().karteListe())
        handTop = std::min(handTop, drawnBox(*app->partieView->getKarteView(k)).top);
    const TovRect question = menus().findWindow("PANEL_INGAME_SPIELABFRAGE_123")->screenContentRect(screen());
    EXPECT_LE(question.bottom, handTop + 1.f) << sizeName() << ": the question reaches into the hand";
    harness->saveFrame("dkscreens_hand_" + sizeName());
    // half the hand layouts a case (the parameter's first field picks which)
    const int firstLayout = std::get<0>(GetParam()) ? 2 : 0;
    for (int ausrichtung = firstLayout; ausrichtung < firstLayout + 2; ++ausrichtung)
        for (bool half : {false, true}) {
            profil->kartenOptionen.KartenAusrichtung = ausrichtung;
            profil->kartenOptionen.KartenZurHaelfteAnzeigen = half;
            app->partieView->applyLayout();
            app->partieView->syncAllStapel();
            app->partieView->layoutAllStapel();
            settleDrawnOnce(4);
            expectInside("hand layout " + std::to_string(ausrichtung) + (half ? " halved" : ""), !half);
        }
    EXPECT_EQ(checked, 5);
}

// The deck, and each seat's dealing and shuffling piles, lie beside the players' panels
// (with and without the pictures), in both orientations.
TEST_P(TableAtScreenSizes, NoPileOfTheDealLiesOnAPlayersPanel) {
    for (bool pictures : {false, true})
        for (bool land : {true, false}) {
            SCOPED_TRACE(std::string(land ? "landscape" : "portrait") + (pictures ? ", pictures" : ""));
            startAt(land ? 1024 : 768, land ? 768 : 1024, pictures ? "ShowProfilBilder: 1\n" : "");
            dealToTheFirstQuestion();
            model::Partie* partie = app->partie;
            const std::string set = pictures ? "" : "_MINI";
            TovRect panels[4];
            for (int seat = 0; seat < 4; ++seat)
                panels[seat] = menus().findWindow("WND_INGAME_PLAYER" + std::to_string(seat) + set)
                                   ->screenContentRect(screen());
            for (int pile : {22, 12, 13, 14, 15, 16, 17, 18, 19}) {
                model::KartenStapel* hand = partie->getStapel(pile == 22 ? 0 : (pile - 12) % 4);
                partie->moveAllKarten(hand, partie->getStapel(pile));
                settle(4);
                const std::vector<model::Karte*>& cards = partie->getStapel(pile)->karteListe();
                ASSERT_FALSE(cards.empty());
                TovRect box = drawnBox(*app->partieView->getKarteView(cards.front()));
                for (model::Karte* k : cards) {
                    const TovRect b = drawnBox(*app->partieView->getKarteView(k));
                    box = TovRect(std::min(box.left, b.left), std::min(box.top, b.top), std::max(box.right, b.right),
                                  std::max(box.bottom, b.bottom));
                }
                for (int seat = 0; seat < 4; ++seat) {
                    const TovRect i = box.intersect(panels[seat]);
                    EXPECT_FALSE(i.width() > 1.f && i.height() > 1.f)
                        << "pile " << pile << " at " << box.left << "," << box.top << "-" << box.right << ","
                        << box.bottom << " lies on seat " << seat << "'s panel " << panels[seat].left << ","
                        << panels[seat].top << "-" << panels[seat].right << "," << panels[seat].bottom;
                }
                if (pile == 15 || pile == 14)
                    harness->saveFrame("dkscreens_pile" + std::to_string(pile) + (land ? "_landscape" : "_portrait") +
                                       (pictures ? "_pictures" : ""));
                partie->moveAllKarten(partie->getStapel(pile), hand);
            }
            app->endMatch();
            harness->finish();
            harness.reset();
            app.reset();
        }
}

// The question to every seat in the table's middle ("Möchte jemand sein Pflichtsolo
// spielen?") is read whole: its text keeps within the window and off the side seats' panels,
// and fanned cards, which are drawn over it, at every lying screen size (upright they stand
// above it), with and without the players' pictures and in both languages (its ends stood
// under Peter's and Andi's panels and cards).
TEST_P(TableAtScreenSizes, TheQuestionToEverySeatKeepsOffTheSidePanels) {
    for (bool pictures : {false, true})
        for (int language : {0, 1}) {
            SCOPED_TRACE(std::string(pictures ? "pictures, " : "") + (language ? "English" : "German"));
            startAt(1024, 768, std::string(pictures ? "ShowProfilBilder: 1\n" : "") + "Language: " +
                                   std::to_string(language) + "\n");
            dealToTheFirstQuestion();
            auto* screens = ingame::IngameScreens::of(*app);
            ASSERT_NE(screens, nullptr);
            // the table as it asks the others: the user's question answered, the match held
            screens->answer123(1);
            screens->resetOverlays();
            app->paused = true;
            auto* centre = dynamic_cast<TovLabel*>(menus().findWindow("LABEL_INGAME_SCREEN_CENTER_MESSAGE0"));
            ASSERT_NE(centre, nullptr);
            const std::string set = pictures ? "" : "_MINI";
            for (const Size& size : kSizes) {
                if (size.width < size.height)
                    continue;
                resizeTo(size);
                for (const char* key : {"TEXT_PFLICHTSOLO_ABFRAGE", "TEXT_LUSTSOLO_ABFRAGE", "TEXT_HOCHZEIT_ABFRAGE"}) {
                    app->showCentreMessage(key);
                    settle(1);
                    const TovRect text = centre->measureText(screen(), *app->getRenderContext());
                    EXPECT_TRUE(text.left >= 0.f && text.right <= screen().right)
                        << sizeName() << ": " << key << " " << text.left << "-" << text.right;
                    for (int seat : {1, 3}) {
                        // the seat's panel and its fanned cards, both drawn over the message
                        std::vector<TovRect> over = {menus().findWindow("WND_INGAME_PLAYER" + std::to_string(seat) + set)
                                                         ->screenContentRect(screen())};
                        for (model::Karte* k : app->partie->getPlayer(seat)->getHand().karteListe())
                            over.push_back(drawnBox(*app->partieView->getKarteView(k)));
                        for (const TovRect& r : over) {
                            const TovRect i = text.intersect(r);
                            EXPECT_FALSE(i.width() > 1.f && i.height() > 1.f)
                                << sizeName() << ": " << key << " " << text.left << "," << text.top << "-" << text.right
                                << "," << text.bottom << " under seat " << seat << "'s panel or cards " << r.left << ","
                                << r.top << "-" << r.right << "," << r.bottom;
                        }
                    }
                }
                app->showCentreMessage(nullptr);
            }
            app->endMatch();
            harness->finish();
            harness.reset();
            app.reset();
        }
}

// The won-trick piles lie wholly inside the window at every screen size, in both
// orientations, with and without the players' pictures.
TEST_P(TableAtScreenSizes, WonTrickPilesLieInsideTheWindow) {
    for (bool pictures : {false, true}) {
        SCOPED_TRACE(pictures ? "pictures" : "no pictures");
        startAt(1024, 768, pictures ? "ShowProfilBilder: 1\n" : "");
        dealToTheFirstQuestion();
        model::Partie* partie = app->partie;
        // every seat's won tricks: its hand moved onto its pile
        for (int seat = 0; seat < 4; ++seat)
            partie->moveAllKarten(partie->getStapel(seat), partie->getStapel(8 + seat));
        for (const Size& size : kSizes) {
            resizeTo(size);
            const TovRect s = screen();
            for (int seat = 0; seat < 4; ++seat) {
                const std::vector<model::Karte*>& cards = partie->getStapel(8 + seat)->karteListe();
                ASSERT_FALSE(cards.empty());
                for (model::Karte* k : cards) {
                    const TovRect b = drawnBox(*app->partieView->getKarteView(k));
                    EXPECT_TRUE(b.left >= -1.f && b.top >= -1.f && b.right <= s.right + 1.f && b.bottom <= s.bottom + 1.f)
                        << sizeName() << ": seat " << seat << "'s won tricks reach " << b.left << "," << b.top << "-"
                        << b.right << "," << b.bottom;
                }
            }
            if (!pictures && (size.width == 1024 || size.width == 768))
                harness->saveFrame("dkscreens_won_tricks_" + sizeName());
        }
        app->endMatch();
        harness->finish();
        harness.reset();
        app.reset();
    }
}

// The game-type chooser, the score table and the match's end leave every player's name
// panel and the user's button-bar opener free, at every screen size.
TEST_P(TableAtScreenSizes, ChooserScoreTableAndMatchEndLeaveThePanelsAndTheOpenerFree) {
    startAt(1024, 768, "");
    dealToTheFirstQuestion();
    for (const Size& size : kSizes) {
        resizeTo(size);
        std::vector<std::pair<std::string, TovRect>> free;
        for (int seat = 0; seat < 4; ++seat)
            for (const char* set : {"", "_MINI"}) {
                const std::string name = "WND_INGAME_PLAYER" + std::to_string(seat) + set;
                TovWindow* w = menus().findWindow(name);
                if (w && drawn(w, menus().findWindow("WND_INGAME")))
                    free.emplace_back(name, w->screenContentRect(screen()));
            }
        TovWindow* opener = menus().findWindow("BUTTON_INGAME_PLAYER0_BUTTONBAR_OPEN");
        ASSERT_NE(opener, nullptr);
        free.emplace_back(opener->getName(), opener->screenContentRect(screen()));
        ASSERT_GE(free.size(), 5u);
        // while he chooses his solo the user reads his cards by their corner indices
        std::vector<std::pair<std::string, TovRect>> corners;
        for (model::Karte* k : ingame::IngameScreens::of(*app)->human()->getHand().karteListe()) {
            const TovRect c = drawnBox(*app->partieView->getKarteView(k));
            // the index lies in the top left of a card, within its bounding box's left half
            // whichever way the fan turns it
            corners.emplace_back("a card's corner",
                                 TovRect(c.left, c.top, c.left + 0.45f * c.width(), c.top + 0.25f * c.height()));
        }
        ASSERT_FALSE(corners.empty());
        for (const char* name : {"PANEL_INGAME_SPIELWAHL", "PANEL_INGAME_PUNKTETABELLE", "PANEL_INGAME_PARTY_FINISHED"}) {
            TovWindow* panel = menus().findWindow(name);
            ASSERT_NE(panel, nullptr) << name;
            const std::string before = panel->getDesignName();
            panel->setDesign(landscape ? "inside_hori" : "inside");
            const TovRect p = panel->screenContentRect(screen());
            auto mustStayFree = free;
            if (std::string(name) == "PANEL_INGAME_SPIELWAHL")
                mustStayFree.insert(mustStayFree.end(), corners.begin(), corners.end());
            for (const auto& [what, r] : mustStayFree) {
                const TovRect i = r.intersect(p);
                EXPECT_FALSE(i.width() > 1.f && i.height() > 1.f)
                    << sizeName() << ": " << name << " " << p.left << "," << p.top << "-" << p.right << "," << p.bottom
                    << " covers " << what << " " << r.left << "," << r.top << "-" << r.right << "," << r.bottom;
            }
            panel->setDesign(before);
        }
    }
    app->endMatch();
}

// Pixels of the user's cards, as last drawn, that differ between two frames; a card's
// edge is left out (its smoothing may differ under a neighbour's shadow).
int changedCardPixels(QuendalDoppelkopfNeuApplication& app, SDL_Surface* before, SDL_Surface* after) {
    model::Player* user = app.partie ? app.partie->getPlayer(0) : nullptr;
    if (!user || !before || !after || before->w != after->w || before->h != after->h)
        return -1;
    int changed = 0;
    for (model::Karte* k : user->getHand().karteListe()) {
        const view::KarteDrawInfo& d = app.partieView->getKarteView(k)->getLastDraw();
        const double a = d.angle * M_PI / 180.0, cs = std::cos(a), sn = std::sin(a);
        const double cx = d.pixelRect.left + d.pixelCentre.x, cy = d.pixelRect.top + d.pixelCentre.y;
        const double margin = 3.0;
        const double reach = d.pixelRect.width() + d.pixelRect.height();
        for (int y = std::max(0, int(cy - reach)); y < std::min(after->h, int(cy + reach)); ++y)
            for (int x = std::max(0, int(cx - reach)); x < std::min(after->w, int(cx + reach)); ++x) {
                // the point turned back into the card's own frame (the card is turned clockwise)
                const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
                const double ux = cx + dx * cs + dy * sn, uy = cy - dx * sn + dy * cs;
                if (ux < d.pixelRect.left + margin || ux > d.pixelRect.right - margin ||
                    uy < d.pixelRect.top + margin || uy > d.pixelRect.bottom - margin)
                    continue;
                changed += TovTest::surfacePixel(before, x, y) != TovTest::surfacePixel(after, x, y) ? 1 : 0;
            }
    }
    return changed;
}

// The user's own calls leave his hand in view, as the program draws them: the short ones
// ("Re", "No reservation") in the small bubble, a solo's name in the big one, at every
// screen size, with and without the players' pictures. The frame with the bubble open is
// compared with the one without it over the hand's cards.
TEST_P(UsersCallAtScreenSize, TheUsersAnnouncementLeavesTheHandInView) {
    // the small bubble's place is the same in both languages, the big one is fitted to its text
    SCOPED_TRACE(pictures() ? "pictures" : "no pictures");
    startAt(startSize().width, startSize().height, std::string(pictures() ? "ShowProfilBilder: 1\n" : "") + "Language: 0\n");
    dealToTheFirstQuestion();
    auto* screens = ingame::IngameScreens::of(*app);
    ASSERT_NE(screens, nullptr);
    screens->answer123(1);
    app->paused = true;
    settleDrawnOnce(30);
    TovLocalization* loc = app->getLocalization();
    model::HumanPlayer* user = screens->human();
    ASSERT_NE(user, nullptr);
    user->spielart = model::KoenigeBubenSolo;
    const struct {
        std::string text;
        bool small;
    } calls[] = {{loc->getText("TEXT_RE"), true},
                 {"No reservation", true}, // the English program's longest short answer
                 {app->partie->getSpiel()->getSpielartText(model::KoenigeBubenSolo), false}};
    resizeDrawnOnce(size());
    for (const auto& call : calls) {
        // the menus do not animate here: a bubble stands in its place at once
        screens->closeSpeechBubble(0, false);
        screens->closeSpeechBubble(0, true);
        settleDrawnOnce(3);
        SDL_Surface* without = harness->readFrame();
        screens->openSpeechBubble(0, call.text, call.small, 1000.0);
        settleDrawnOnce(3);
        SDL_Surface* with = harness->readFrame();
        const int covered = changedCardPixels(*app, without, with);
        EXPECT_EQ(covered, 0) << sizeName() << ": \"" << call.text << "\" covers " << covered
                              << " pixels of the user's cards";
        if (covered != 0)
            harness->saveFrame("dkscreens_own_bubble_" + sizeName() + (pictures() ? "_pictures" : "") +
                               (call.small ? "_small" : "_big"));
        SDL_FreeSurface(without);
        SDL_FreeSurface(with);
    }
}

// The user's "Vorbehalt" stands by him while the reservation's question asks him, at every
// screen size, with and without the players' pictures, said before the question opens or
// after: where the question leaves no room above his hand, the bubble keeps his hand and the
// question free, lies under no window and stands on his half of the table or nearer to his
// hand and name than to another seat's name (by another seat it read as that player's call).
// The frame with the bubble is compared with the one without it.
TEST_P(UsersCallAtScreenSize, TheUsersReservationStandsByHimBesideTheQuestion) {
    SCOPED_TRACE(pictures() ? "pictures" : "no pictures");
    ingame::IngameScreens* screens = dealtWithTheUsersReservation(size().width, size().height, pictures());
    ASSERT_NE(screens, nullptr);
    model::HumanPlayer* user = screens->human();
    settleDrawnOnce(30);
    const std::string set = pictures() ? "" : "_MINI";
    TovWindow* bubble = menus().findWindow("WND_INGAME_PLAYER0" + set + "_SPEACHBUBBLE_SMALL");
    TovWindow* name = menus().findWindow("WND_INGAME_PLAYER0" + set);
    TovWindow* question = menus().findWindow("PANEL_INGAME_SPIELABFRAGE_123");
    ASSERT_TRUE(bubble && name && question);
    auto text = [](const TovRect& r) {
        std::ostringstream o;
        o << int(r.left) << "," << int(r.top) << "-" << int(r.right) << "," << int(r.bottom);
        return o.str();
    };
    for (bool askedFirst : {true, false}) {
        SCOPED_TRACE(askedFirst ? "asked before he said it" : "asked after he said it");
        if (askedFirst)
            screens->onHumanQuestion(model::HumanPlayer::VorbehaltArtFrage, *user);
        screens->openSpeechBubble(0, app->getLocalization()->getText("TEXT_VORBEHALT"), true, 1000.0);
        if (!askedFirst)
            screens->onHumanQuestion(model::HumanPlayer::VorbehaltArtFrage, *user);
        settleDrawnOnce(3);
        SDL_Surface* with = harness->readFrame();
        const TovRect b = bubble->screenContentRect(screen());
        const TovRect q = question->screenContentRect(screen());
        screens->closeSpeechBubble(0, false);
        settleDrawnOnce(3);
        SDL_Surface* without = harness->readFrame();
        ASSERT_TRUE(with && without);
        const float sx = float(with->w) / screen().right, sy = float(with->h) / screen().bottom;
        auto changed = [&](const TovRect& r) { return changedPixelsIn(with, without, r); };
        const TovRect middleOfBubble(b.left + 0.2f * b.width(), b.top + 0.25f * b.height(),
                                     b.right - 0.2f * b.width(), b.bottom - 0.25f * b.height());
        const int inside = int(middleOfBubble.width() * sx) * int(middleOfBubble.height() * sy);
        EXPECT_GT(inside, 0) << sizeName() << ": the bubble " << text(b) << " is not shown";
        // where no place by him leaves the question free, it keeps its own place above his
        // hand, drawn under the question: what the question says and offers stays whole
        const TovRect own = ingame::IngameScreens::smallBubbleOpened(0, pictures() ? false : true, landscape);
        const TovRect p = name->screenContentRect(screen());
        const bool under = bubble->drawPass.value() == ingame::IngameScreens::kWindowsPass &&
                           std::fabs(b.left + b.right - 2.f * p.left - (own.left + own.right) * p.width()) < 2.f;
        if (!under)
            EXPECT_GE(changed(middleOfBubble), inside * 9 / 10)
                << sizeName() << ": the bubble " << text(b) << " lies under a window";
        const int hand = changedCardPixels(*app, without, with);
        EXPECT_EQ(hand, 0) << sizeName() << ": the bubble " << text(b) << " covers " << hand << " pixels of the hand";
        std::vector<TovRect> read = {q};
        if (under) {
            std::vector<TovWindow*> controls;
            question->collectSubtree(controls);
            read.clear();
            for (TovWindow* w : controls)
                if (dynamic_cast<TovLabel*>(w) || dynamic_cast<TovButton*>(w))
                    read.push_back(w->screenContentRect(screen()));
        }
        for (const TovRect& r : read) {
            const int asked = changed(r);
            EXPECT_EQ(asked, 0) << sizeName() << ": the bubble " << text(b) << " covers " << asked
                                << " pixels of the question " << text(r);
        }
        EXPECT_TRUE(standsByTheUser(b, set, true))
            << sizeName() << ": the bubble " << text(b) << " stands by another seat";
        if (std::getenv("CG_TEST_OUTPUT"))
            TovTest::saveSurface(with, "dkscreens_users_reservation_" + sizeName() + (pictures() ? "_pictures" : "") +
                                           (askedFirst ? "_asked_first" : "_said_first"));
        SDL_FreeSurface(with);
        SDL_FreeSurface(without);
        screens->resetOverlays();
        settleDrawnOnce(3);
    }
}

// The user's "Vorbehalt" stays by him while the others' calls open and close around it: with
// a side seat's long call and the top seat's short one taking the places near his hand, it
// stood at the right; when the short one closed, it went up under the top bar between Peter
// and Sabine and read as theirs.
TEST_P(TableAtScreenSizes, TheUsersCallStaysByHimWhileTheOthersCallsComeAndGo) {
    ingame::IngameScreens* screens = dealtWithTheUsersReservation(1280, 1024, false);
    ASSERT_NE(screens, nullptr);
    settle(30);
    TovLocalization* loc = app->getLocalization();
    TovWindow* bubble = menus().findWindow("WND_INGAME_PLAYER0_MINI_SPEACHBUBBLE_SMALL");
    ASSERT_NE(bubble, nullptr);
    screens->openSpeechBubble(0, loc->getText("TEXT_VORBEHALT"), true, 1000.0);
    const struct {
        int seat;
        bool big, opens;
    } steps[] = {{2, false, true}, {3, false, true}, {1, true, true},
                 {2, false, false}, {3, false, false}, {1, true, false}};
    for (const auto& step : steps) {
        if (step.opens)
            screens->openSpeechBubble(step.seat, loc->getText(step.big ? "TEXT_FLEISCHLOSER" : "TEXT_GESUND"),
                                      !step.big, 1000.0);
        else
            screens->closeSpeechBubble(step.seat, step.big);
        settle(3);
        const TovRect b = bubble->screenContentRect(screen());
        EXPECT_TRUE(standsByTheUser(b, "_MINI", false))
            << "seat " << step.seat << (step.opens ? " opened" : " closed") << " its call: the user's stands at "
            << b.left << "," << b.top << "-" << b.right << "," << b.bottom;
    }
}

// The user's own calls leave free what he reads at the same time, as the program draws
// them on a player's screen in both orientations: the short answers ("Ja", "Gesund",
// "Nein", "Vorbehalt") and a solo's name keep off the game chooser's controls and game, the
// question asking him, the message in the table's middle, the other seats' open calls and
// his hand, and lie under none of them. Each scene is set before or after the call opens;
// the frame with the call is compared with the one without it.
class UsersOwnCall : public TableAtScreenSizes {};

TEST_P(UsersOwnCall, LeavesWhatTheUserReadsFree) {
    const bool land = std::get<0>(GetParam()), pictures = std::get<1>(GetParam()) != 0;
    // what the computer seats said while dealt is off the table
    ingame::IngameScreens* screens = dealtWithTheUsersReservation(land ? 1280 : 1024, land ? 1024 : 1280, pictures);
    ASSERT_NE(screens, nullptr);
    model::HumanPlayer* user = screens->human();
    settle(30);
    TovLocalization* loc = app->getLocalization();
    const std::string set = pictures ? "" : "_MINI";
    auto* centre = dynamic_cast<TovLabel*>(menus().findWindow("LABEL_INGAME_SCREEN_CENTER_MESSAGE0"));
    ASSERT_NE(centre, nullptr);
    auto rect = [&](const std::string& name) { return menus().findWindow(name)->screenContentRect(screen()); };
    auto text = [](const TovRect& r) {
        std::ostringstream o;
        o << r.left << "," << r.top << "-" << r.right << "," << r.bottom;
        return o.str();
    };
    enum class Scene { Chooser, SideAnswers, SideCalls, CentreMessage, Question123, QuestionYesNo };
    const struct {
        const char* name;
        Scene scene;
        const char* said;
        bool small;
    } cases[] = {
        {"the chooser", Scene::Chooser, "TEXT_JA", true},
        {"the others' answers", Scene::SideAnswers, "TEXT_GESUND", true},
        {"the others' calls", Scene::SideCalls, "TEXT_GESUND", true},
        {"the centre message", Scene::CentreMessage, "TEXT_NEIN", true},
        {"the reservation's question", Scene::Question123, "TEXT_VORBEHALT", true},
        {"a yes/no question", Scene::QuestionYesNo, "TEXT_NEIN", true},
        // a solo's name in the big bubble
        {"the others' answers", Scene::SideAnswers, "TEXT_FLEISCHLOSER", false},
        {"the centre message", Scene::CentreMessage, "TEXT_FLEISCHLOSER", false},
    };
    auto setUp = [&](Scene s) {
        switch (s) {
        case Scene::Chooser:
            user->spielart = model::KoenigeBubenSolo;
            screens->onHumanQuestion(model::HumanPlayer::SpielartAnsageFrage, *user);
            break;
        case Scene::SideAnswers:
        case Scene::SideCalls:
            for (int seat = 1; seat < 4; ++seat)
                screens->openSpeechBubble(seat, loc->getText(seat == 2 ? "TEXT_GESUND" : "TEXT_VORBEHALT"),
                                          s == Scene::SideAnswers, 1000.0);
            break;
        case Scene::CentreMessage:
            // as the table shows it while the compulsory solo is asked for
            app->showCentreMessage("TEXT_PFLICHTSOLO_ABFRAGE");
            break;
        case Scene::Question123:
            screens->onHumanQuestion(model::HumanPlayer::VorbehaltArtFrage, *user);
            break;
        case Scene::QuestionYesNo:
            screens->onHumanQuestion(model::HumanPlayer::PflichtsoloFrage, *user);
            break;
        }
    };
    // What the user reads in the scene, where it stands.
    auto mustStayFree = [&](Scene s) {
        std::vector<std::pair<std::string, TovRect>> free;
        std::vector<std::string> names;
        switch (s) {
        case Scene::Chooser:
            names = {"BUTTON_INGAME_SPIELWAHL_LEFT", "BUTTON_INGAME_SPIELWAHL_RIGHT", "PANEL_INGAME_SPIELWAHL_SPIELART",
                     "LABEL_INGAME_SPIELWAHL_SPIELART", "BUTTON_INGAME_SPIELWAHL_START"};
            break;
        case Scene::SideAnswers:
        case Scene::SideCalls:
            for (int seat = 1; seat < 4; ++seat)
                names.push_back(s == Scene::SideAnswers
                                    ? "WND_INGAME_PLAYER" + std::to_string(seat) + set + "_SPEACHBUBBLE_SMALL"
                                    : "FRAME_INGAME_PLAYER" + std::to_string(seat) + set + "_SPEACHBUBBLE_BIG");
            break;
        case Scene::CentreMessage:
            free.emplace_back("the centre message", centre->measureText(screen(), *app->getRenderContext()));
            break;
        case Scene::Question123:
            names = {"PANEL_INGAME_SPIELABFRAGE_123"};
            break;
        case Scene::QuestionYesNo:
            names = {"PANEL_INGAME_SPIELABFRAGE_JANEIN"};
            break;
        }
        for (const std::string& name : names)
            free.emplace_back(name, rect(name));
        return free;
    };
    for (const auto& c : cases)
        for (bool sceneFirst : {true, false}) {
            SCOPED_TRACE(std::string(loc->getText(c.said)) + " with " + c.name +
                         (sceneFirst ? " open" : " opening after it"));
            const std::string bubble = c.small ? "WND_INGAME_PLAYER0" + set + "_SPEACHBUBBLE_SMALL"
                                               : "FRAME_INGAME_PLAYER0" + set + "_SPEACHBUBBLE_BIG";
            if (sceneFirst)
                setUp(c.scene);
            screens->openSpeechBubble(0, loc->getText(c.said), c.small, 1000.0);
            if (!sceneFirst)
                setUp(c.scene);
            // the hand comes to rest (the chooser sorts it for the solo) without drawing
            app->suspended = true;
            harness->frames(40, 16);
            app->suspended = false;
            settle(3);
            SDL_Surface* with = harness->readFrame();
            const TovRect b = rect(bubble);
            // where no place by him leaves what he reads free, his short call keeps its own
            // place above his hand, drawn under the window there
            TovWindow* drawn = menus().findWindow(bubble);
            const TovRect own = ingame::IngameScreens::smallBubbleOpened(0, !pictures, land);
            const TovRect p = drawn->getParent()->screenContentRect(screen());
            const bool under = c.small && drawn->drawPass.value() == ingame::IngameScreens::kWindowsPass &&
                               std::fabs(b.left + b.right - 2.f * p.left - (own.left + own.right) * p.width()) < 2.f;
            screens->closeSpeechBubble(0, !c.small);
            settle(3);
            SDL_Surface* without = harness->readFrame();
            ASSERT_TRUE(without && with);
            // the scene stood still over both frames; under a question, what it says and offers
            auto free = mustStayFree(c.scene);
            if (under && (c.scene == Scene::Question123 || c.scene == Scene::QuestionYesNo)) {
                std::vector<TovWindow*> controls;
                menus().findWindow(free.front().first)->collectSubtree(controls);
                free.clear();
                for (TovWindow* w : controls)
                    if (dynamic_cast<TovLabel*>(w) || dynamic_cast<TovButton*>(w))
                        free.emplace_back(w->name(), w->screenContentRect(screen()));
            }
            // drawn over his, the others' calls keep their bodies whole (his may show at their rims)
            if (under && (c.scene == Scene::SideAnswers || c.scene == Scene::SideCalls))
                for (auto& [what, r] : free)
                    r = TovRect(r.left + 0.2f * r.width(), r.top + 0.25f * r.height(), r.right - 0.2f * r.width(),
                                r.bottom - 0.25f * r.height());
            const float sx = float(with->w) / screen().right, sy = float(with->h) / screen().bottom;
            auto changed = [&](const TovRect& r) { return changedPixelsIn(with, without, r); };
            // the call is shown whole, on the screen and on top
            EXPECT_TRUE(b.left >= 0.f && b.top >= 0.f && b.right <= screen().right && b.bottom <= screen().bottom)
                << "the call " << text(b) << " leaves the screen";
            const TovRect middle(b.left + 0.2f * b.width(), b.top + 0.25f * b.height(), b.right - 0.2f * b.width(),
                                 b.bottom - 0.25f * b.height());
            const int inside = int(middle.width() * sx) * int(middle.height() * sy);
            EXPECT_GT(inside, 0) << "the call " << text(b) << " is not shown";
            if (!under)
                EXPECT_GE(changed(middle), inside * 9 / 10) << "the call " << text(b) << " lies under a window";
            int covered = changedCardPixels(*app, without, with);
            EXPECT_EQ(covered, 0) << "the call " << text(b) << " covers " << covered << " pixels of the hand";
            EXPECT_TRUE(standsByTheUser(b, set, true, c.small)) << "the call " << text(b) << " stands by another seat";
            for (const auto& [what, r] : free) {
                const int n = changed(r);
                covered += n;
                EXPECT_EQ(n, 0) << "the call " << text(b) << " covers " << n << " pixels of " << what << " "
                                << text(r);
            }
            if (covered != 0 || std::getenv("CG_TEST_OUTPUT"))
                TovTest::saveSurface(with, std::string("dkscreens_users_call_") + (land ? "landscape" : "portrait") +
                                               (pictures ? "_pictures" : "") + "_" + std::to_string(int(c.scene)) +
                                               (c.small ? "_small" : "_big") + (sceneFirst ? "_after" : "_before"));
            SDL_FreeSurface(without);
            SDL_FreeSurface(with);
            // every panel, question and bubble off the table for the next scene
            screens->resetOverlays();
            settle(3);
        }
}

// The user's "Vorbehalt" as a player meets it on a new profile: "Neues Spiel" clicked in the
// main menu, "Vorbehalt" clicked on the reservation's question, the menus moving and the
// table running on until the next question has stood a while. In every frame his call stands
// open it reads as his: its tail points down at his hand or name, and it stands nearer to
// them than to another seat's name or cards. Where no such place leaves what he reads free,
// it stands at its own place above his hand, drawn under the window there. With the next
// question standing, the frame with his call is compared with the one without it.
// (Opened by hand over a scene set by hand, the call met neither the others' answers nor the
// next question the way the deal brings them.)
// In the deals after another seat's reservation the message in the table's middle asks for
// a compulsory solo while his call stands: in no frame does his call lie on its text.
class UsersReservationAsClicked : public TableAtScreenSizes {
public:
    // The deals and sizes, each in German and English, with and without pictures.
    struct Deal {
        const char* name;
        uint32_t seed;
        int width, height;
    };
    static constexpr Deal kDeals[] = {
        {"Landscape1280x1024", 3, 1280, 1024},
        {"Portrait768x1024", 3, 768, 1024},
        // Sabine reserves before him
        {"AfterAnothersReservationLandscape1280x1024", 2, 1280, 1024},
        {"AfterAnothersReservationPortrait768x1024", 2, 768, 1024},
        {"AfterAnothersReservationPortrait1024x1280", 2, 1024, 1280},
    };
    static const Deal& deal(const Variant& v) { return kDeals[std::get<1>(v) / 4]; }
};

TEST_P(UsersReservationAsClicked, ReadsAsHisOnceTheNextQuestionOpens) {
    const Deal& dealt = deal(GetParam());
    const bool land = dealt.width > dealt.height;
    const int language = std::get<1>(GetParam()) % 2;
    const bool pictures = std::get<1>(GetParam()) / 2 % 2 != 0;
    struct ShuffleKept {
        std::function<uint32_t()> before = model::Partie::zufallsSeed();
        ~ShuffleKept() { model::Partie::zufallsSeed() = before; }
    } shuffleKept;
    model::Partie::zufallsSeed() = [&dealt] { return dealt.seed; };
    startAt(dealt.width, dealt.height,
            std::string(pictures ? "ShowProfilBilder: 1\n" : "") + "Language: " + std::to_string(language) + "\n",
            true);
    const std::string set = pictures ? "" : "_MINI";
    auto window = [&](const std::string& name) { return menus().findWindow(name); };
    auto text = [](const TovRect& r) {
        std::ostringstream o;
        o << int(r.left) << "," << int(r.top) << "-" << int(r.right) << "," << int(r.bottom);
        return o.str();
    };
    auto standing = [](TovWindow* w, const char* design) {
        return w->getDesignName().rfind(design, 0) == 0 && w->isIdle(true);
    };
    TovWindow* bubble = window("WND_INGAME_PLAYER0" + set + "_SPEACHBUBBLE_SMALL");
    TovWindow* panel = window("WND_INGAME_PLAYER0" + set);
    TovWindow* question = window("PANEL_INGAME_SPIELABFRAGE_123");
    ASSERT_TRUE(bubble && panel && question);
    // Laid out without drawing (the places and moves are the windows' own) until it is drawn.
    app->suspended = true;
    ASSERT_TRUE(harness->clickWindow("BUTTTON_MAIN_SINGLEPLAYER"));
    for (int i = 0; i < 4000 && !(app->pendingFrage123 != 0 && standing(question, "inside")); ++i)
        harness->frame(16);
    ASSERT_NE(app->pendingFrage123, 0) << "the reservation was not asked";
    auto* said = dynamic_cast<TovLabel*>(window("LABEL_INGAME_SPIELABFRAGE_123_2"));
    ASSERT_NE(said, nullptr);
    ASSERT_EQ(said->getText(), app->getLocalization()->getText("TEXT_VORBEHALT"));
    ASSERT_TRUE(harness->clickWindow("BUTTON_INGAME_SPIELABFRAGE_123_2"));
    harness->frame(16);
    ASSERT_TRUE(app->pendingFrage123 == 0 || !standing(question, "inside")) << "the click was not taken";

    const TovRect root = screen();
    auto places = [&](int seat) {
        std::vector<TovRect> out;
        out.push_back(window("WND_INGAME_PLAYER" + std::to_string(seat) + set)->screenContentRect(root));
        for (model::Karte* k : app->partie->getPlayer(seat)->getHand().karteListe())
            out.push_back(app->partieView->getKarteView(k)->restingBox(*app->getRenderContext()));
        return out;
    };
    auto gap = [](const TovRect& r, float x, float y) {
        return std::hypot(std::max({r.left - x, 0.f, x - r.right}), std::max({r.top - y, 0.f, y - r.bottom}));
    };
    // The message in the table's middle, its text where it stands while shown.
    auto* centre = dynamic_cast<TovLabel*>(window("LABEL_INGAME_SCREEN_CENTER_MESSAGE0"));
    ASSERT_NE(centre, nullptr);
    auto centreText = [&] {
        if (centre->getDesignName().rfind("normal", 0) != 0 || centre->getText().empty())
            return TovRect();
        return centre->measureText(root, *app->getRenderContext());
    };
    // The picture of the call, within its rectangle.
    auto picture = [&] {
        const TovRect r = bubble->screenContentRect(root);
        const TovRect f = bubble->contentBounds(r);
        return TovRect(r.left + f.left * r.width(), r.top + f.top * r.height(), r.left + f.right * r.width(),
                       r.top + f.bottom * r.height());
    };
    // Its tail comes out of its lower left corner.
    auto readsAsHis = [&](const TovRect& b) {
        const float air = 0.02f * root.right;
        const std::vector<TovRect> his = places(0);
        bool pointsAtHim = false;
        for (const TovRect& r : his)
            pointsAtHim = pointsAtHim || (b.left >= r.left - air && b.left <= r.right + air && r.bottom >= b.bottom);
        if (!pointsAtHim)
            return false;
        const float x = 0.5f * (b.left + b.right), y = 0.5f * (b.top + b.bottom);
        float own = root.right + root.bottom;
        for (const TovRect& r : his)
            own = std::min(own, gap(r, x, y));
        for (int seat = 1; seat < 4; ++seat)
            for (const TovRect& r : places(seat))
                if (gap(r, x, y) < own)
                    return false;
        return true;
    };
    // Its own place: the designed one, above his hand; there it is drawn under the windows.
    auto atItsOwnPlace = [&] {
        const TovRect p = panel->screenContentRect(root);
        const TovRect d = ingame::IngameScreens::smallBubbleOpened(0, !pictures, land);
        const TovRect r = bubble->screenContentRect(root);
        // the picture keeps its shape, centred in the rectangle
        return std::fabs(r.left + r.right - p.left * 2.f - (d.left + d.right) * p.width()) < 2.f &&
               bubble->drawPass.value() <= question->drawPass.value();
    };
    // The frame as the player sees it, with his call and without it, the table held for the look.
    auto look = [&] {
        app->paused = true;
        app->suspended = false;
        settle(1);
        auto [with, without] = harness->framesWithAndWithout({bubble});
        ASSERT_TRUE(with && without);
        const TovRect b = picture();
        const float sx = float(with->w) / root.right, sy = float(with->h) / root.bottom;
        const TovRect middle(b.left + 0.2f * b.width(), b.top + 0.25f * b.height(), b.right - 0.2f * b.width(),
                             b.bottom - 0.25f * b.height());
        const int inside = int(middle.width() * sx) * int(middle.height() * sy);
        const int hand = changedCardPixels(*app, without, with);
        EXPECT_EQ(hand, 0) << "his call " << text(b) << " covers " << hand << " pixels of his hand";
        // At its own place it is drawn under the question: what the question says and offers
        // stays whole (the panel's rim and shadow may let it show through).
        const bool under = atItsOwnPlace();
        std::vector<std::pair<std::string, TovRect>> read;
        for (const char* name : {"PANEL_INGAME_SPIELABFRAGE_123", "PANEL_INGAME_SPIELABFRAGE_JANEIN"}) {
            if (!standing(window(name), "inside"))
                continue;
            if (!under) {
                read.emplace_back(name, window(name)->screenContentRect(root));
                continue;
            }
            std::vector<TovWindow*> controls;
            window(name)->collectSubtree(controls);
            for (TovWindow* c : controls)
                if (dynamic_cast<TovLabel*>(c) || dynamic_cast<TovButton*>(c))
                    read.emplace_back(c->name(), c->screenContentRect(root));
        }
        if (const TovRect m = centreText(); m.width() > 0.f)
            read.emplace_back("the message in the table's middle", m);
        for (int seat = 1; seat < 4; ++seat)
            for (const std::string& name : {"WND_INGAME_PLAYER" + std::to_string(seat) + set + "_SPEACHBUBBLE_SMALL",
                                            "FRAME_INGAME_PLAYER" + std::to_string(seat) + set + "_SPEACHBUBBLE_BIG"})
                if (standing(window(name), "opened")) {
                    const TovRect r = window(name)->screenContentRect(root);
                    // drawn over his, a call's body stays whole (his may show beside its tail)
                    read.emplace_back(name, under ? TovRect(r.left + 0.2f * r.width(), r.top + 0.25f * r.height(),
                                                            r.right - 0.2f * r.width(), r.bottom - 0.25f * r.height())
                                                  : r);
                }
        int covered = 0;
        for (const auto& [what, r] : read) {
            const int n = changedPixelsIn(with, without, r);
            covered += n;
            EXPECT_EQ(n, 0) << "his call " << text(b) << " covers " << n << " pixels of " << what << " " << text(r);
        }
        if (!under) {
            EXPECT_TRUE(readsAsHis(b)) << "his call " << text(b) << " stands by another seat";
            EXPECT_GE(changedPixelsIn(with, without, middle), inside * 9 / 10)
                << "his call " << text(b) << " lies under a window";
        }
        if (covered != 0 || hand != 0 || std::getenv("CG_TEST_OUTPUT"))
            TovTest::saveSurface(with, "dkscreens_users_reservation_clicked_" + sizeName() +
                                           (pictures ? "_pictures" : "") + (language ? "_english" : "_german"));
        SDL_FreeSurface(with);
        SDL_FreeSurface(without);
        app->paused = false;
        app->suspended = true;
    };
    bool nextAsked = false, seenOpen = false, byAnotherSeat = false, looked = false, onTheMessage = false;
    int standingFor = 0;
    for (int frame = 0; frame < 1500 && standingFor < 60; ++frame) {
        harness->frame(16);
        nextAsked = nextAsked || (app->pendingFrage123 != 0 && standing(question, "inside")) ||
                    (app->pendingFrageJaNein != 0 && standing(window("PANEL_INGAME_SPIELABFRAGE_JANEIN"), "inside")) ||
                    (app->spielwahlShown && standing(window("PANEL_INGAME_SPIELWAHL"), "inside"));
        standingFor += nextAsked ? 1 : 0;
        // growing, standing or shrinking, his call keeps off the message's text
        const bool callShown = (bubble->getDesignName().rfind("closed", 0) != 0 || !bubble->isIdle(false)) &&
                               bubble->visible.value() > 0.0;
        if (const TovRect m = centreText(); callShown && m.width() > 0.f && !onTheMessage) {
            const TovRect b = picture();
            if (std::min(b.right, m.right) - std::max(b.left, m.left) > 0.f &&
                std::min(b.bottom, m.bottom) - std::max(b.top, m.top) > 0.f) {
                onTheMessage = true;
                ADD_FAILURE() << sizeName() << " at " << frame * 16 << " ms: his call " << text(b)
                              << " lies on the message in the table's middle " << text(m);
            }
        }
        if (!standing(bubble, "opened"))
            continue;
        seenOpen = true;
        const TovRect b = picture();
        // the first frame of the fault is told
        if (!readsAsHis(b) && !atItsOwnPlace() && !byAnotherSeat) {
            byAnotherSeat = true;
            ADD_FAILURE() << sizeName() << " at " << frame * 16 << " ms" << (nextAsked ? ", the next question open" : "")
                          << ": his call " << text(b) << " stands by another seat";
        }
        if (nextAsked && !looked) {
            looked = true;
            ASSERT_NO_FATAL_FAILURE(look());
        }
    }
    EXPECT_TRUE(seenOpen) << "his call was not shown";
    EXPECT_TRUE(nextAsked) << "the next question did not come";
    EXPECT_TRUE(looked) << "his call had closed before the next question stood";
}

// The user's own calls as a player meets them: the menus move as on a player's screen,
// he answers each question by clicking it (a reservation, then the first game offered, a
// yes, the chooser's start) and the table runs on until his bubbles have closed. In every
// frame, growing, standing, moving and shrinking, the body of each of his bubbles keeps
// off his hand, stays on the screen and lies on nothing he reads at that moment: the
// question panels and the game chooser (its controls and title) once they stand, the
// message in the table's middle, and the other seats' bubbles that stand open.
class UsersCallsAsAnswered : public TableAtScreenSizes {};

TEST_P(UsersCallsAsAnswered, KeepOffTheHandAndWhatHeReadsInEveryFrame) {
    const bool land = std::get<0>(GetParam()), pictures = std::get<1>(GetParam()) != 0;
    // German without pictures, English with them: both languages' answers pass
    startAt(land ? 1280 : 1024, land ? 1024 : 1280,
            pictures ? "ShowProfilBilder: 1\nLanguage: 1\n" : "Language: 0\n", true);
    auto* screens = ingame::IngameScreens::of(*app);
    ASSERT_NE(screens, nullptr);
    const std::string set = pictures ? "" : "_MINI";
    const TovRect root = screen();
    auto window = [&](const std::string& name) { return menus().findWindow(name); };
    auto meets = [](const TovRect& a, const TovRect& b) {
        return std::min(a.right, b.right) - std::max(a.left, b.left) > 1.f &&
               std::min(a.bottom, b.bottom) - std::max(a.top, b.top) > 1.f;
    };
    auto text = [](const TovRect& r) {
        std::ostringstream o;
        o << int(r.left) << "," << int(r.top) << "-" << int(r.right) << "," << int(r.bottom);
        return o.str();
    };
    // A bubble's body: its picture without the rounded rim and the tail.
    auto body = [&](TovWindow* bubble) {
        const TovRect b = bubble->screenContentRect(root);
        return TovRect(b.left + 0.2f * b.width(), b.top + 0.25f * b.height(), b.right - 0.2f * b.width(),
                       b.bottom - 0.25f * b.height());
    };
    auto shown = [](TovWindow* w) { return w->getDesignName().rfind("closed", 0) != 0 || !w->isIdle(false); };
    auto standing = [](TovWindow* w, const char* design) {
        return w->getDesignName().rfind(design, 0) == 0 && w->isIdle(true);
    };
    const std::string userBubbles[2] = {"WND_INGAME_PLAYER0" + set + "_SPEACHBUBBLE_SMALL",
                                        "FRAME_INGAME_PLAYER0" + set + "_SPEACHBUBBLE_BIG"};
    // What he reads in this frame, where it stands.
    auto read = [&] {
        std::vector<std::pair<std::string, TovRect>> out;
        for (const char* name : {"PANEL_INGAME_SPIELABFRAGE_123", "PANEL_INGAME_SPIELABFRAGE_JANEIN"})
            if (standing(window(name), "inside"))
                out.emplace_back(name, window(name)->screenContentRect(root));
        if (app->spielwahlShown && standing(window("PANEL_INGAME_SPIELWAHL"), "inside"))
            for (const char* name : {"BUTTON_INGAME_SPIELWAHL_LEFT", "BUTTON_INGAME_SPIELWAHL_RIGHT",
                                     "LABEL_INGAME_SPIELWAHL_SPIELART", "BUTTON_INGAME_SPIELWAHL_START"})
                out.emplace_back(name, window(name)->screenContentRect(root));
        if (app->spielwahlShown && standing(window("PANEL_INGAME_SPIELWAHL"), "inside"))
            if (auto* title = dynamic_cast<TovLabel*>(window("LABEL_INGAME_SPIELWAHL_HEADLINE")))
                out.emplace_back("the chooser's title", title->measureText(root, *app->getRenderContext()));
        auto* centre = dynamic_cast<TovLabel*>(window("LABEL_INGAME_SCREEN_CENTER_MESSAGE0"));
        if (centre && centre->getDesignName().rfind("normal", 0) == 0 && !centre->getText().empty())
            out.emplace_back("the centre message", centre->measureText(root, *app->getRenderContext()));
        for (int seat = 1; seat < 4; ++seat)
            for (const std::string& name : {"WND_INGAME_PLAYER" + std::to_string(seat) + set + "_SPEACHBUBBLE_SMALL",
                                            "FRAME_INGAME_PLAYER" + std::to_string(seat) + set + "_SPEACHBUBBLE_BIG"})
                if (standing(window(name), "opened"))
                    out.emplace_back(name, body(window(name)));
        return out;
    };
    // Fixed deals, so that each run meets the same calls: the others' reservations and
    // answers come as their hands give them.
    struct ShuffleKept {
        std::function<uint32_t()> before = model::Partie::zufallsSeed();
        ~ShuffleKept() { model::Partie::zufallsSeed() = before; }
    } shuffleKept;
    for (const uint32_t seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
        SCOPED_TRACE("deal " + std::to_string(seed));
        model::Partie::zufallsSeed() = [seed] { return seed; };
        // he has a reservation in every other deal, "Gesund" in the rest
        const bool reserve = seed % 2 == 1;
        std::set<std::string> faults;
        int framesWithABubble = 0;
        bool answered = false;
        ASSERT_NO_FATAL_FAILURE(dealToTheFirstQuestion());
        model::HumanPlayer* user = screens->human();
        ASSERT_NE(user, nullptr);
        // Laid out without drawing: the places and moves are the windows' own.
        app->suspended = true;
        for (int frame = 0; frame < 1500; ++frame) {
            harness->frame(16);
            const double at = frame * 0.016;
            // the user answers what stands before him
            if (app->pendingFrage123 != 0 && standing(window("PANEL_INGAME_SPIELABFRAGE_123"), "inside")) {
                // a reservation first, where the deal's plan has one, then the first answer offered
                int answer = answered || !reserve ? 1 : 2;
                while (answer <= 3 && window("BUTTON_INGAME_SPIELABFRAGE_123_" + std::to_string(answer) + "WRAP")
                                              ->getDesignName()
                                              .rfind("disabled", 0) == 0)
                    ++answer;
                ASSERT_LE(answer, 3);
                ASSERT_TRUE(harness->clickWindow("BUTTON_INGAME_SPIELABFRAGE_123_" + std::to_string(answer)));
                answered = true;
            } else if (app->pendingFrageJaNein != 0 && standing(window("PANEL_INGAME_SPIELABFRAGE_JANEIN"), "inside")) {
                ASSERT_TRUE(harness->clickWindow("BUTTON_INGAME_SPIELABFRAGE_JANEIN_YES"));
            } else if (app->spielwahlShown && standing(window("PANEL_INGAME_SPIELWAHL"), "inside")) {
                ASSERT_TRUE(harness->clickWindow("BUTTON_INGAME_SPIELWAHL_START"));
            }
            std::vector<TovRect> hand;
            for (model::Karte* k : user->getHand().karteListe())
                if (const view::KarteView* v = app->partieView->getKarteView(k))
                    hand.push_back(v->restingBox(*app->getRenderContext()));
            const auto free = read();
            bool open = false;
            for (const std::string& name : userBubbles) {
                TovWindow* bubble = window(name);
                ASSERT_NE(bubble, nullptr) << name;
                if (!shown(bubble))
                    continue;
                open = true;
                const TovRect b = body(bubble);
                if (b.width() <= 1.f || b.height() <= 1.f)
                    continue;
                // the first frame of each kind of fault is told
                auto fault = [&](const std::string& what, const TovRect& r) {
                    if (faults.insert(name + what).second)
                        ADD_FAILURE() << "deal " << seed << ": " << name << " " << text(b) << " at " << at << " s: " << what << " " << text(r);
                };
                if (b.left < 0.f || b.top < 0.f || b.right > root.right || b.bottom > root.bottom)
                    fault("off the screen", root);
                for (const TovRect& card : hand)
                    if (meets(b, card))
                        fault("on the hand", card);
                // where no place by him leaves what he reads free, his short call keeps its
                // own place, drawn under the windows and the others' calls, but not under the
                // message in the table's middle, which lies under every window
                const bool underTheWindows = bubble->drawPass.value() == ingame::IngameScreens::kWindowsPass;
                if (!(bubble->visible.value() > 0.0))
                    continue;
                for (const auto& [what, r] : free)
                    if ((!underTheWindows || what == "the centre message") && meets(b, r))
                        fault("on " + what, r);
            }
            framesWithABubble += open ? 1 : 0;
            model::Spiel* spiel = app->partie ? app->partie->getSpiel() : nullptr;
            const bool playing = spiel && spiel->getStateMachine() &&
                                 spiel->getStateMachine()->getCurrentIndex() == model::SpielStateMachine::Stechen;
            if (playing && !open && answered)
                break;
        }
        app->suspended = false;
        EXPECT_TRUE(answered);
        // his calls were shown
        EXPECT_GT(framesWithABubble, 60);
        app->endMatch();
        settle(3);
    }
}

// While the user is asked, what the others said stays readable: no question panel lies on
// an open speech bubble, short answers (as the reservations give them) or long calls (a
// reservation's kind, a solo) that were open when the question came.
TEST_P(TableAtScreenSizes, AQuestionLeavesTheOpenSpeechBubblesFree) {
    for (bool pictures : {false, true})
        for (bool land : {true, false})
            for (int lang : {0, 1}) {
                SCOPED_TRACE(std::string(land ? "landscape" : "portrait") + (pictures ? ", pictures" : "") +
                             (lang ? ", English" : ", German"));
                startAt(land ? 1024 : 768, land ? 768 : 1024,
                        std::string(pictures ? "ShowProfilBilder: 1\n" : "") + "Language: " + std::to_string(lang) +
                            "\n");
                auto* screens = ingame::IngameScreens::of(*app);
                ASSERT_NE(screens, nullptr);
                app->startIngame(nullptr, true);
                // laid out without drawing (the windows' places do not need it)
                auto quiet = [&](int frames) {
                    app->suspended = true;
                    harness->frames(frames, 16);
                    app->suspended = false;
                };
                quiet(20);
                TovLocalization* loc = app->getLocalization();
                const std::string set = pictures ? "" : "_MINI";
                const struct {
                    const char* name;
                    bool small;
                    std::string texts[4];
                } said[] = {
                    {"answers", true,
                     {loc->getText("TEXT_GESUND"), loc->getText("TEXT_VORBEHALT"), loc->getText("TEXT_GESUND"),
                      loc->getText("TEXT_VORBEHALT")}},
                    {"calls", false,
                     {loc->getText("TEXT_VORBEHALT"), loc->getText("TEXT_HOCHZEIT"),
                      loc->getText("TEXT_FLEISCHLOSER"),
                      loc->getText("TEXT_KEINE90") + ", " + loc->getText("TEXT_KONTRA")}},
                };
                for (const auto& s : said)
                    for (bool yesNo : {false, true}) {
                        SCOPED_TRACE(std::string(s.name) + (yesNo ? ", yes/no" : ", three answers"));
                        for (int seat = 0; seat < 4; ++seat)
                            screens->openSpeechBubble(seat, s.texts[seat], s.small, 1000.0);
                        quiet(2);
                        if (yesNo)
                            screens->showJaNeinQuestion(3, loc->getText("TEXT_ABFRAGE_HOCHZEIT"));
                        else
                            screens->show123Question(1, true, true, true, loc->getText("TEXT_ABFRAGE_VORBEHALTSMELDUNG"),
                                                     "1", "2", "3");
                        quiet(30);
                        const TovRect q =
                            menus()
                                .findWindow(yesNo ? "PANEL_INGAME_SPIELABFRAGE_JANEIN" : "PANEL_INGAME_SPIELABFRAGE_123")
                                ->screenContentRect(screen());
                        for (int seat = 0; seat < 4; ++seat) {
                            const std::string bubble =
                                s.small ? "WND_INGAME_PLAYER" + std::to_string(seat) + set + "_SPEACHBUBBLE_SMALL"
                                        : "FRAME_INGAME_PLAYER" + std::to_string(seat) + set + "_SPEACHBUBBLE_BIG";
                            const TovRect b = menus().findWindow(bubble)->screenContentRect(screen());
                            EXPECT_GT(b.width() * b.height(), 0.f) << bubble;
                            const TovRect i = b.intersect(q);
                            EXPECT_FALSE(i.width() > 1.f && i.height() > 1.f)
                                << "the question " << q.left << "," << q.top << "-" << q.right << "," << q.bottom
                                << " covers seat " << seat << "'s bubble " << b.left << "," << b.top << "-" << b.right
                                << "," << b.bottom;
                        }
                        if (lang == 0 && s.small && !yesNo && std::getenv("CG_TEST_OUTPUT")) {
                            settle(1);
                            harness->saveFrame(std::string("dkscreens_question_over_bubbles_") +
                                               (land ? "landscape" : "portrait") + (pictures ? "_pictures" : ""));
                        }
                        if (yesNo)
                            screens->answerJaNein(false);
                        else
                            screens->answer123(1);
                        for (int seat = 0; seat < 4; ++seat) {
                            screens->closeSpeechBubble(seat, true);
                            screens->closeSpeechBubble(seat, false);
                        }
                        quiet(25);
                    }
                app->endMatch();
                harness->finish();
                harness.reset();
                app.reset();
            }
}

// The calculation of a deal's evaluation gives each line's running total as "( = n )"; the
// total stands whole on one line at every screen size and in both languages, never broken
// so that its ")" or its figure starts the next line. A deal won in every trick against
// every announcement writes the longest lines. Where the label starts its lines is found
// as it lays them out: a line breaks only at a space, and a word starts a line where the
// text up to it takes more lines than the text before it.
TEST_P(TableAtScreenSizes, TheCalculationsRunningTotalStandsWholeOnOneLine) {
    startAt(768, 1024, "");
    dealToTheFirstQuestion();
    auto* screens = ingame::IngameScreens::of(*app);
    ASSERT_NE(screens, nullptr);
    app->paused = true;
    screens->resetOverlays();
    model::Partie* partie = app->partie;
    model::Spiel* spiel = partie->getSpiel();
    model::SpielVertrag contract;
    contract.spielart = model::Normalspiel;
    contract.re = {partie->getPlayer(0), partie->getPlayer(1), nullptr};
    contract.kontra = {partie->getPlayer(2), partie->getPlayer(3), nullptr};
    spiel->beginPlay(contract);
    std::vector<model::Karte*> cards;
    for (int seat = 0; seat < 4; ++seat)
        for (model::Karte* k : partie->getPlayer(seat)->getHand().karteListe())
            cards.push_back(k);
    for (size_t i = 0; i + 4 <= cards.size(); i += 4) {
        model::Stich trick;
        trick.karten.assign(cards.begin() + long(i), cards.begin() + long(i) + 4);
        trick.gewinner = partie->getPlayer(0);
        spiel->getStiche().push_back(trick);
    }
    spiel->reAnsage = 2;
    spiel->reAbsage = 1;
    spiel->kontraAnsage = 1;
    spiel->kontraAbsage = 1;
    screens->onSpielAuswertung(model::SimpleSpielAuswertung(spiel, app->getLocalization()));
    auto* text = dynamic_cast<TovLabel*>(menus().findWindow("LABEL_INGAME_AUSWERTUNG_TEXT0"));
    ASSERT_NE(text, nullptr);
    // the text's height as the label lays it out in its rectangle
    auto height = [&](const std::string& t) {
        text->setText(t);
        const int32_t flags = text->flags;
        text->flags |= 0x100;
        text->drawLayers(*app->getRenderContext(), text->screenContentRect(screen()), TovColor(1, 1, 1), 1.0);
        text->flags = flags;
        TovRect b = text->textBounds;
        b.normalize();
        return b.height();
    };
    int totals = 0;
    for (const Size& size : kSizes)
        for (int lang = 0; lang < 2; ++lang) {
            resizeTo(size);
            app->getLocalization()->setLanguage(lang);
            screens->fillAuswertungTexts();
            settle(2);
            const std::string whole = text->getText();
            const float line = height("Ag");
            std::istringstream lines(whole);
            for (std::string l; std::getline(lines, l);) {
                const size_t open = l.rfind('(');
                const size_t close = l.find(')', open == std::string::npos ? 0 : open);
                if (open == std::string::npos || close == std::string::npos || l.find('=', open) > close)
                    continue;
                ++totals;
                for (size_t space = l.find(' ', open); space < close; space = l.find(' ', space + 1)) {
                    const size_t next = l.find(' ', space + 1);
                    const std::string word = l.substr(space + 1, std::min(next, l.size()) - space - 1);
                    if (word.empty())
                        continue;
                    EXPECT_LT(height(l.substr(0, std::min(next, l.size()))), height(l.substr(0, space)) + 0.5f * line)
                        << sizeName() << (lang ? " English" : " German") << ": \"" << word
                        << "\" of the total starts a line in \"" << l << "\"";
                }
            }
            text->setText(whole);
            if (!landscape && std::getenv("CG_TEST_OUTPUT")) {
                // the calculation's end, where the longest lines stand
                if (auto* view = dynamic_cast<TovScrollView*>(menus().findWindow("SCROLLVIEW_INGAME_AUSWERTUNG_RECHNUNG")))
                    for (int notch = 0; notch < 30; ++notch)
                        view->wheel(false);
                settle(3);
                harness->saveFrame("dkscreens_calculation_" + sizeName() + (lang ? "_en" : "_de"));
            }
        }
    EXPECT_GE(totals, 2 * int(std::size(kSizes)) * 8) << "the deal wrote too few lines with a running total";
    screens->closeAuswertung();
}

// The evaluation leaves the top bar's chat and score buttons free at every screen size,
// also when the window is resized (or turned) while the evaluation is open or sliding in.
TEST_P(TableAtScreenSizes, TheEvaluationLeavesTheTopBarsButtonsFree) {
    for (bool animated : {false, true}) {
        SCOPED_TRACE(animated ? "animated" : "at once");
        startAt(1024, 768, animated ? "AnimateMenus: 1\n" : "");
        auto* screens = ingame::IngameScreens::of(*app);
        ASSERT_NE(screens, nullptr);
        app->startIngame(nullptr, true);
        settle(20);
        model::SimpleSpielAuswertung ausw;
        for (int lang = 0; lang < 2; ++lang)
            ausw.texte[size_t(lang)] = "Normalspiel\nRe: 151\n\n- gewonnen, +1\n- Doppelkopf, +1\n\nRe 2\nKontra -2";
        screens->onSpielAuswertung(ausw);
        for (const Size& size : kSizes) {
            for (int frames : {1, 40}) {
                // placed without drawing: where the windows lie needs no picture
                width = size.width;
                height = size.height;
                landscape = size.width > size.height;
                harness->resizeWindow(size.width, size.height);
                app->suspended = true;
                harness->frames(frames, 16);
                app->suspended = false;
                const TovRect panel = menus().findWindow("PANEL_INGAME_AUSWERTUNG")->screenContentRect(screen());
                for (const char* name : {"BUTTON_INGAME_MENUBAR_CHAT", "BUTTON_INGAME_MENUBAR_POINTS"}) {
                    auto* b = dynamic_cast<TovButton*>(menus().findWindow(name));
                    ASSERT_NE(b, nullptr);
                    const TovRect r = b->screenContentRect(screen());
                    const TovRect i = r.intersect(panel);
                    EXPECT_FALSE(i.width() > 1.f && i.height() > 1.f)
                        << sizeName() << " after " << frames << " frames: the evaluation " << panel.left << ","
                        << panel.top << "-" << panel.right << "," << panel.bottom << " covers " << name << " "
                        << r.left << "," << r.top << "-" << r.right << "," << r.bottom;
                    if (frames > 5)
                        EXPECT_TRUE(pressable(b)) << sizeName() << ": " << name;
                }
            }
        }
        app->endMatch();
        harness->finish();
        harness.reset();
        app.reset();
    }
}

// The opponents' fanned hands, from a dealt quarter to the whole hand, lie below the top
// bar: both orientations, with and without the pictures.
TEST_P(TableAtScreenSizes, OpponentsHandsLieBelowTheTopBarWhileDealt) {
    for (bool pictures : {false, true})
        for (bool land : {true, false}) {
            SCOPED_TRACE(std::string(land ? "landscape" : "portrait") + (pictures ? ", pictures" : ""));
            startAt(land ? 1024 : 768, land ? 768 : 1024, pictures ? "ShowProfilBilder: 1\n" : "");
            dealToTheFirstQuestion();
            model::Partie* partie = app->partie;
            const float barBottom = menus().findWindow("WND_INGAME_MENUBAR")->screenContentRect(screen()).bottom;
            for (int left : {3, 6, 9, 12}) {
                std::vector<std::pair<model::Karte*, int>> aside;
                for (int seat = 1; seat <= 3; ++seat) {
                    const std::vector<model::Karte*> cards = partie->getStapel(seat)->karteListe();
                    for (size_t i = size_t(left); i < cards.size(); ++i)
                        aside.emplace_back(cards[i], seat);
                }
                for (const auto& [k, seat] : aside)
                    partie->moveKarte(k, partie->getStapel(21));
                // laid out without drawing, then drawn once where they came to rest
                app->suspended = true;
                harness->frames(40, 16);
                app->suspended = false;
                settle(1);
                for (int seat = 1; seat <= 3; ++seat)
                    for (model::Karte* k : partie->getStapel(seat)->karteListe()) {
                        const TovRect b = drawnBox(*app->partieView->getKarteView(k));
                        EXPECT_GE(b.top, barBottom - 1.f) << left << " cards: seat " << seat << "'s card " << b.left
                                                          << "," << b.top << "-" << b.right << "," << b.bottom
                                                          << " under the top bar ending at " << barBottom;
                    }
                for (const auto& [k, seat] : aside)
                    partie->moveKarte(k, partie->getStapel(seat));
            }
            app->endMatch();
            harness->finish();
            harness.reset();
            app.reset();
        }
}

// The trick's cards, tidy, and turned and pushed as far as the untidy trick turns and pushes
// them, leave every name panel free: both orientations, with and without the pictures.
TEST_P(TableAtScreenSizes, TheTricksCardsLeaveEveryNamePanelFree) {
    for (bool pictures : {false, true})
        for (bool land : {true, false}) {
            SCOPED_TRACE(std::string(land ? "landscape" : "portrait") + (pictures ? ", pictures" : ""));
            startAt(land ? 1024 : 768, land ? 768 : 1024, pictures ? "ShowProfilBilder: 1\n" : "");
            dealToTheFirstQuestion();
            menus().findWindow("PANEL_INGAME_SPIELABFRAGE_123")->setDesign(land ? "outside_hori" : "outside");
            model::Partie* partie = app->partie;
            const std::string set = pictures ? "" : "_MINI";
            std::vector<std::pair<std::string, TovRect>> panels;
            for (int seat = 0; seat < 4; ++seat) {
                const std::string name = "WND_INGAME_PLAYER" + std::to_string(seat) + set;
                panels.emplace_back(name, menus().findWindow(name)->screenContentRect(screen()));
            }
            auto text = [](const TovRect& r) {
                std::ostringstream o;
                o << r.left << "," << r.top << "-" << r.right << "," << r.bottom;
                return o.str();
            };
            // each seat's card in the trick, tidy and untidy at its farthest
            view::KartenStapelLayout* trick = app->partieView->getStapelView(20);
            ASSERT_NE(trick, nullptr);
            profile::ProfilDaten* profil = profile::ProfilManager::instance()->current;
            // the pushes and turns an untidy trick draws from lie within these
            const TovPoint pushes[] = {{-0.075, -0.075}, {0.075, -0.075}, {-0.075, 0.075}, {0.075, 0.075}};
            for (int tidy : {0, 1})
                for (const TovPoint push : pushes)
                    for (double turn : {-15.0, 15.0}) {
                        if (tidy == 0 && (push.x > 0 || push.y > 0 || turn > 0))
                            continue;
                        profil->kartenOptionen.StichAusrichung = tidy;
                        app->partieView->applyLayout();
                        std::fill(trick->randomOffset.begin(), trick->randomOffset.end(), push);
                        std::fill(trick->randomAngle.begin(), trick->randomAngle.end(), turn);
                        std::vector<model::Karte*> played;
                        for (int seat = 0; seat < 4; ++seat) {
                            played.push_back(partie->getStapel(seat)->karteListe().front());
                            partie->moveKarte(played.back(), partie->getStapel(20));
                        }
                        // laid out without drawing, then drawn once where they came to rest
                        app->suspended = true;
                        harness->frames(40, 16);
                        app->suspended = false;
                        settle(1);
                        for (int seat = 0; seat < 4; ++seat) {
                            const TovRect b = drawnBox(*app->partieView->getKarteView(played[size_t(seat)]));
                            for (const auto& [name, r] : panels) {
                                const TovRect i = b.intersect(r);
                                EXPECT_FALSE(i.width() > 1.f && i.height() > 1.f)
                                    << (tidy ? "untidy" : "tidy") << " trick pushed " << push.x << "," << push.y
                                    << " turned " << turn << ": seat " << seat << "'s card " << text(b) << " covers "
                                    << name << " " << text(r);
                            }
                        }
                        if (tidy && push.y < 0 && turn > 0 && push.x > 0)
                            harness->saveFrame(std::string("dkscreens_trick_") + (land ? "landscape" : "portrait") +
                                               (pictures ? "_pictures" : ""));
                        for (int seat = 0; seat < 4; ++seat)
                            partie->moveKarte(played[size_t(seat)], partie->getStapel(seat));
                    }
            app->endMatch();
            harness->finish();
            harness.reset();
            app.reset();
        }
}

INSTANTIATE_TEST_SUITE_P(Screens, TableAtScreenSizes, ::testing::Values(Variant(true, 0)), variantName);

INSTANTIATE_TEST_SUITE_P(Screens, HandAtScreenSize, ::testing::Combine(::testing::Bool(), ::testing::Range(0, 10)),
                         [](const ::testing::TestParamInfo<Variant>& info) {
                             const TableAtScreenSizes::Size& s = TableAtScreenSizes::kSizes[std::get<1>(info.param)];
                             return std::to_string(s.width) + "x" + std::to_string(s.height) +
                                    (std::get<0>(info.param) ? "Layouts2And3" : "Layouts0And1");
                         });

INSTANTIATE_TEST_SUITE_P(Screens, UsersCallAtScreenSize, ::testing::Combine(::testing::Bool(), ::testing::Range(0, 10)),
                         [](const ::testing::TestParamInfo<Variant>& info) {
                             const TableAtScreenSizes::Size& s = TableAtScreenSizes::kSizes[std::get<1>(info.param)];
                             return std::to_string(s.width) + "x" + std::to_string(s.height) +
                                    (std::get<0>(info.param) ? "Pictures" : "");
                         });

INSTANTIATE_TEST_SUITE_P(Screens, UsersCallsAsAnswered, ::testing::Combine(::testing::Bool(), ::testing::Values(0, 1)),
                         [](const ::testing::TestParamInfo<Variant>& info) {
                             return std::string(std::get<0>(info.param) ? "Landscape" : "Portrait") +
                                    (std::get<1>(info.param) ? "PicturesEnglish" : "German");
                         });
// Each deal and size; German or English, with or without pictures.
INSTANTIATE_TEST_SUITE_P(Screens, UsersReservationAsClicked,
                         ::testing::Combine(::testing::Values(false),
                                            ::testing::Range(0, int(std::size(UsersReservationAsClicked::kDeals)) * 4)),
                         [](const ::testing::TestParamInfo<Variant>& info) {
                             return std::string(UsersReservationAsClicked::deal(info.param).name) +
                                    (std::get<1>(info.param) % 2 ? "English" : "German") +
                                    (std::get<1>(info.param) / 2 % 2 ? "Pictures" : "");
                         });
INSTANTIATE_TEST_SUITE_P(Screens, UsersOwnCall, ::testing::Combine(::testing::Bool(), ::testing::Values(0, 1)),
                         [](const ::testing::TestParamInfo<Variant>& info) {
                             return std::string(std::get<0>(info.param) ? "Landscape" : "Portrait") +
                                    (std::get<1>(info.param) ? "Pictures" : "");
                         });

INSTANTIATE_TEST_SUITE_P(Screens, TableLayout, ::testing::Combine(::testing::Bool(), ::testing::Values(0)),
                         variantName);
