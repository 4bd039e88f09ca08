// One online round end to end: the relay server and four programs as their
// own processes (a host and three clients, each with its own user folder and
// so its own peer id), each driven by a scripted user through the mouse. The
// programs are this test binary run again with a role; each writes what its
// table looks like at every turn change, and the machines must agree.
#include "../romme_app/AppFixture.h"
#include "AppWindows.h"
#include "LobbyKiv.h"
#include "MultiplayerControllerKiv.h"
#include "RommeKiv.h"
#include "SpielParamsMenuKiv.h"
#include "FourPrograms.h"
#include "GamePackets.h"
#include "TCPRelaySocket.h"

#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <thread>

namespace {

using namespace RommeAppTest;
using namespace Velkor;
using fourprograms::appendLine;
using fourprograms::env;
using fourprograms::readLines;

constexpr int kTurns = 4;

// Every card: pile, owner, neighbours and mark; positions are each machine's own.
std::string tableState(const RommeKiv& game) {
    std::map<int, std::string> cards;
    for (KarteKiv* card : game.karteList())
        cards[card->getId()] = std::to_string(card->getId()) + ":" +
                               std::to_string(card->getStapel() ? card->getStapel()->getId() : -1) + ":" +
                               std::to_string(card->getOwnerId()) + ":" +
                               std::to_string(card->getPrevKarte() ? card->getPrevKarte()->getId() : -1) + ":" +
                               std::to_string(card->getNextKarte() ? card->getNextKarte()->getId() : -1) + ":" +
                               (card->isMarked() ? "m" : "-");
    std::string state;
    for (const auto& [id, text] : cards) state += text + " ";
    return state;
}

// The layout of the scripted programs: every button the online flow needs,
// small, along the top edge, clear of the piles and the user's hand.
std::string scriptedLayout() {
    const char* buttons[] = {"H_Multiplayer",         "MPH_CreateServerButton",      "MP_ClientButton",
                             "MPC_FindServerButton",  "MPC_ConnectButton",           "MPHWC_OKButton",
                             "MPHWC_NeinButton",      "MPHW_StartButton",            "MPHW_KickClientButton",
                             "MPHW_SperreHostButton", "MPHWC_ClientNameButton",      "MPGO_OKButton",
                             "MPGC_CancelButton",     "MPIC_SendChatNachrichtButton", "I_ButtonUndo_Hori",
                             "MPPB_BeendenButton",    "MPC_ServerVorlage",           "MPC_ClientVorlage"};
    const char* labels[] = {"MPGO_Label", "MPGC_Label", "MPGW_Label", "MPCW_ConnectedWithLabel", "MPCL_Label",
                            "MPIC_ChatNachrichtEingabe"};
    std::ostringstream gui;
    gui << "<GUI USE_QUALITY_STENCIL=\"0\">\n";
    int index = 0;
    auto place = [&](const std::string& name, const char* kind) {
        const int x = 4 + (index % 16) * 63, y = 2 + (index / 16) * 16;
        ++index;
        gui << "<WINDOW NAME=\"" << name << "\"" << (kind[0] ? std::string(" TYPE=\"") + kind + "\"" : "")
            << "><WINDOW_PARAMS><GUIRECT><POS_TL X_OFF=\"" << x << "\" Y_OFF=\"" << y
            << "\"/><SIZE X_OFF=\"60\" Y_OFF=\"14\"/></GUIRECT></WINDOW_PARAMS>";
        if (std::string(kind) == "BUTTON") gui << "<BUTTON_PARAMS><LABEL_PARAMS/></BUTTON_PARAMS>";
        else if (std::string(kind) == "LABEL") gui << "<LABEL_PARAMS/>";
        gui << "</WINDOW>\n";
    };
    for (const char* name : buttons) place(name, "BUTTON");
    for (const char* name : labels) place(name, "LABEL");
    // The two lists: entries stack from the panel's top.
    for (const auto& [name, x] : {std::pair{"MPC_ServerPanel", 200}, std::pair{"MPHW_ClientPanel", 600}})
        gui << "<WINDOW NAME=\"" << name << "\"><WINDOW_PARAMS><GUIRECT><POS_TL X_OFF=\"" << x
            << "\" Y_OFF=\"60\"/><SIZE X_OFF=\"200\" Y_OFF=\"90\"/></GUIRECT></WINDOW_PARAMS></WINDOW>\n";
    gui << "</GUI>\n";
    return gui.str();
}

std::string scriptedMenus() {
    const char* menus[] = {"STARTMENU",
                           "HAUPTMENU",
                           "NEUES_PROFILE_MENU",
                           "PROFILE_MENU",
                           "INGAMEMENU",
                           "AUSWERTUNGSMENUE",
                           "GENERALOKMENU",
                           "GENERALCANCELMENU",
                           "GENERALWAITMENU",
                           "MULTIPLAYERMENU",
                           "MEHRSPIELER_MENU",
                           "MULTIPLAYER_HOST_CREATE_MENU",
                           "MULTIPLAYER_HOST_WAITCLIENTS_MENU",
                           "MULTIPLAYER_HOST_CONNECT_CLIENTS_MENU",
                           "MULTIPLAYER_CLIENT_SEARCHSERVERS_MENU",
                           "MULTIPLAYER_CLIENT_WAITSTART_MENU",
                           "MULTIPLAYER_INGAME_MENU",
                           "AUSWERTUNGSMENUE_SERVER",
                           "AUSWERTUNGSMENUE_CLIENT",
                           "MULTIPLAYER_WAIT_MENU",
                           "MULTIPLAYER_CONNECTION_LOST_MENU"};
    std::ostringstream mnu;
    mnu << "<MENUS><GUI FILE=\"data\\GUI\\fixture.gui\"/><GUIMENUS ACTIVE_MENU=\"STARTMENU\">\n";
    int id = 1;
    for (const char* menu : menus) mnu << "<GUIMENU NAME=\"" << menu << "\" MENU_ID=\"" << id++ << "\"/>\n";
    mnu << "</GUIMENUS></MENUS>\n";
    return mnu.str();
}

// One scripted user at the table.
class ScriptedPlayer : public AppFixture {
protected:
    std::string role, folder;
    bool host = false;

    MouseState& mouse() { return DirectInputInterface::instance().getInputStates().mouse; }
    // The programs' clocks follow real time (at least 1 ms per pass): their
    // grace periods (the host's two seconds to get its goodbyes out at close,
    // a peer's minute of silence) are real-time figures, and a faster clock
    // shrinks them until a loaded machine looks like a lost connection.
    static constexpr int kTimeScale = 1;
    std::chrono::steady_clock::time_point realStart = std::chrono::steady_clock::now();
    uint64_t clockStart = 0;
    void tick(int count = 1) {
        for (int i = 0; i < count; ++i) {
            std::this_thread::sleep_for(std::chrono::microseconds(500));
            const auto real = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - realStart);
            clock.now = std::max<uint64_t>(clock.now + 1, clockStart + static_cast<uint64_t>(real.count()) * kTimeScale);
            engine().runPass();
        }
    }
    bool waitFor(const std::function<bool()>& done, int passes = 6000) {
        for (int i = 0; i < passes; ++i) {
            if (done()) return true;
            tick();
        }
        return done();
    }
    void pressAt(float x, float y) {
        mouse().x = x;
        mouse().y = y;
        mouse().onAxis.emit(mouse(), ACHSE_X);
        tick();
        mouse().onButtonPressed.emit(mouse(), MB_LEFT);
        tick();
    }
    void releaseMouse() {
        mouse().onButtonReleased.emit(mouse(), MB_LEFT);
        tick();
    }
    void clickWindow(GUIWindow* window) {
        ASSERT_NE(window, nullptr);
        const FloatRect& rect = window->rect();
        pressAt((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
        releaseMouse();
    }
    void clickNamed(const std::wstring& name) { clickWindow(windowById(name)); }
    bool resting(RommeKiv& game) {
        for (KarteKiv* card : game.getKarten())
            if (card->isMoving()) return false;
        return true;
    }
    static float centreX(const IntRect& r) { return (r.left + r.right) / 2.0f; }
    static float centreY(const IntRect& r) { return (r.top + r.bottom) / 2.0f; }

    KarteKiv* topHandCard(RommeKiv& game, PlayerKiv& me) {
        const std::vector<KarteKiv*> order = game.getDrawOrderKarten();
        for (auto it = order.rbegin(); it != order.rend(); ++it)
            if ((*it)->getStapel() == me.getHandPile()) return *it;
        return nullptr;
    }
    // When a card left this user's hand or reached it, and when each card packet arrived.
    void noteDrop(int cardId) { appendLine(folder + "/" + role + ".drops", std::to_string(cardId) + " " + std::to_string(fourprograms::nowMs())); }
    struct Arrivals : sigslot::has_slots {
        std::string path;
        void onPacket(const std::string&, const RelayUserDatenPaket_OLD* header, const char* data, unsigned int length) {
            if (!header || header->getPacketType() != PaketKarte) return;
            KartenDatenpaketKiv packet;
            if (packet.read(data, static_cast<int>(length)) < 0) return;
            appendLine(path, std::to_string(packet.card.cardId) + " " + std::to_string(fourprograms::nowMs()));
        }
    } arrivals;

    void discardByDrag(RommeKiv& game, KarteKiv* card) {
        const int cardId = card->getId();
        const IntRect from = card->getBounds(true, false);
        pressAt(centreX(from), centreY(from));
        const IntRect to = game.getDiscardBounds();
        for (int step = 1; step <= 4; ++step) {
            mouse().x = centreX(from) + (centreX(to) - centreX(from)) * step / 4.0f;
            mouse().y = centreY(from) + (centreY(to) - centreY(from)) * step / 4.0f;
            mouse().onAxis.emit(mouse(), ACHSE_X);
            tick();
        }
        tick(30);
        noteDrop(cardId);
        releaseMouse();
    }
    void drawFromStock(RommeKiv& game) {
        KarteKiv* top = game.getStock() ? game.getStock()->getTopKarte() : nullptr;
        pressAt(centreX(game.getStockBounds()), centreY(game.getStockBounds()));
        if (top) noteDrop(top->getId());
        releaseMouse();
    }

    void joinAsClient(QuendalRommeKiv& app) {
        clickNamed(L"MP_ClientButton");
        LobbyKiv& lobby = *app.getLobby();
        // The host may not list yet: ask again until it does.
        for (int attempt = 0; attempt < 40 && lobby.servers().empty(); ++attempt) {
            waitFor([&] { return activeMenu() == L"MULTIPLAYER_CLIENT_SEARCHSERVERS_MENU" || activeMenu() == L"GENERALOKMENU"; });
            if (activeMenu() == L"GENERALOKMENU") clickNamed(L"MPGO_OKButton");
            if (!lobby.servers().empty()) break;
            tick(10);
            clickNamed(L"MPC_FindServerButton");
            waitFor([&] { return activeMenu() != L"GENERALCANCELMENU"; });
        }
        ASSERT_FALSE(lobby.servers().empty());
        GUIWindow* panel = windowById(L"MPC_ServerPanel");
        ASSERT_NE(panel, nullptr);
        ASSERT_FALSE(panel->getChildren().empty());
        tick(2); // the panel lays its entries out
        clickWindow(panel->getChildren().front());
        ASSERT_FALSE(lobby.selectedServerId().empty());
        clickNamed(L"MPC_ConnectButton");
        ASSERT_TRUE(waitFor([&] { return activeMenu() == L"MULTIPLAYER_CLIENT_WAITSTART_MENU"; }));
    }

    void hostTable(QuendalRommeKiv& app) {
        app.rules().onlineSpielParams.ANZ_STARTKARTEN = 5;
        app.rules().onlineSpielParams.MIN_PUNKTE_FUER_RAUS = 0;
        clickNamed(L"MPH_CreateServerButton");
        ASSERT_TRUE(waitFor([&] { return activeMenu() == L"MULTIPLAYER_HOST_WAITCLIENTS_MENU"; }));
        appendLine(folder + "/host.ready", "ready");
        LobbyKiv& lobby = *app.getLobby();
        ASSERT_TRUE(waitFor([&] {
            if (activeMenu() == L"MULTIPLAYER_HOST_CONNECT_CLIENTS_MENU") clickNamed(L"MPHWC_OKButton");
            return lobby.clients().size() == 3;
        }, 20000));
        clickNamed(L"MPHW_StartButton");
    }

    // Plays until every seat has had one turn, writing the table at each turn change.
    void playRound(QuendalRommeKiv& app) {
        RommeKiv& game = *app.getGame();
        const std::string states = folder + "/" + role + ".states";
        int turns = 0, seen = -1;
        bool undone = false, chatted = false, myTurnSeen = false;
        std::chrono::steady_clock::time_point myTurnSince;
        ASSERT_TRUE(waitFor([&] {
            if (game.isRoundOver()) return true;
            if (game.getCurrentIndex() != seen) {
                seen = game.getCurrentIndex();
                appendLine(states, "turn " + std::to_string(turns) + " " + tableState(game));
                if (++turns > kTurns) return true;
            }
            PlayerKiv* me = game.findLocalNetPlayer();
            if (!me || game.getCurrentPlayer() != me || !me->isDran() || !resting(game)) {
                myTurnSeen = false;
                return false;
            }
            // Every machine writes the table at the turn change before this turn's first move.
            if (!myTurnSeen) {
                myTurnSeen = true;
                myTurnSince = std::chrono::steady_clock::now();
            }
            if (std::chrono::steady_clock::now() - myTurnSince < std::chrono::milliseconds(400)) return false;
            auto* rummy = dynamic_cast<RommePlayerKiv*>(me);
            if (!rummy) return false;
            if (role == "c2" && !chatted) {
                if (GUILabel* input = ::findLabel(L"MPIC_ChatNachrichtEingabe")) input->setText(L"Hallo Tisch");
                clickNamed(L"MPIC_SendChatNachrichtButton");
                chatted = true;
            }
            if (!rummy->hasDrawn()) {
                drawFromStock(game);
                return false;
            }
            if (role == "c1" && !undone) {
                // Takes the draw back, then draws again.
                clickNamed(L"I_ButtonUndo_Hori");
                undone = true;
                appendLine(folder + "/" + role + ".notes", rummy->hasDrawn() ? "undo kept the draw" : "undo took the draw back");
                return false;
            }
            if (KarteKiv* card = topHandCard(game, *me)) discardByDrag(game, card);
            return false;
        }, 30000));
    }

    void runRole() {
        role = env("ROMME_SCRIPT_ROLE");
        folder = env("ROMME_SCRIPT_DIR");
        host = role == "host";
        const int port = std::atoi(env("ROMME_SCRIPT_PORT"));
        writeMarkup(dir + "/data/GUI/fixture.gui", scriptedLayout());
        writeMarkup(dir + "/data/GUI/menus.mnu", scriptedMenus());
        std::filesystem::create_directories(userFolder);
        const std::string name = host ? "Hanna" : role == "c1" ? "Anton" : role == "c2" ? "Berta" : "Carlo";
        writeMarkup(userFolder + "/profile.prf",
                    "<PROFILE ACTIVE_PROFIL=\"" + name + "\"><PROFIL NAME=\"" + name + "\"/></PROFILE>");
        const int code = runProgramWith(port);
        appendLine(folder + "/" + role + ".exit", std::to_string(code));
    }

    int runProgramWith(int port) {
        RommeProgramOptions options;
        options.app.slideshowMs = 10;
        options.app.seed = 4711;
        options.app.onlineSeed = static_cast<unsigned>(std::atoi(env("ROMME_SCRIPT_SEED")));
        options.drive = [&](QuendalRommeKiv& running) {
            app = &running;
            if (!engine().beginRun()) return -1;
            pass();
            realStart = std::chrono::steady_clock::now();
            clockStart = clock.now;
            running.getLobby()->relay.port = port;
            struct Ear : sigslot::has_slots {
                std::string path;
                void onLine(const std::wstring& line) { appendLine(path, wideToUtf8(line)); }
            } ear;
            ear.path = folder + "/" + role + ".chat";
            running.getController()->chatLine.connect(&ear, &Ear::onLine);
            script(running);
            running.getController()->chatLine.disconnect(&ear);
            if (engine().isRunning()) engine().requestExit(0);
            while (engine().runPass()) {
            }
            app = nullptr;
            return engine().endRun();
        };
        return runRommeProgram("", options);
    }

    void script(QuendalRommeKiv& app) {
        clickNamed(L"H_Multiplayer");
        ASSERT_TRUE(waitFor([&] { return activeMenu() == L"MULTIPLAYERMENU"; }));
        if (host) hostTable(app);
        else joinAsClient(app);
        if (HasFatalFailure()) return;
        ASSERT_TRUE(waitFor([&] { return activeMenu() == L"MULTIPLAYER_INGAME_MENU"; }));
        arrivals.path = folder + "/" + role + ".arrivals";
        if (app.getLobby()->socket()) app.getLobby()->socket()->onUserPacket.connect(&arrivals, &Arrivals::onPacket);
        playRound(app);
        if (app.getLobby()->socket()) app.getLobby()->socket()->onUserPacket.disconnect(&arrivals);
        if (HasFatalFailure()) return;
        appendLine(folder + "/" + role + ".done", "done");
        if (host) {
            // Everybody has written the table: the host ends, the clients are told.
            ASSERT_TRUE(waitFor([&] {
                for (const char* client : {"c1", "c2", "c3"})
                    if (!std::filesystem::exists(folder + "/" + client + ".done")) return false;
                return true;
            }, 20000));
            clickNamed(L"MPPB_BeendenButton");
            EXPECT_EQ(activeMenu(), L"GENERALWAITMENU");
            ASSERT_TRUE(waitFor([&] { return activeMenu() == L"HAUPTMENU" && !app.getLobby()->hasTrace(); }));
        } else {
            ASSERT_TRUE(waitFor([&] { return activeMenu() == L"GENERALOKMENU"; }, 20000));
            GUILabel* told = ::findLabel(L"MPGO_Label");
            appendLine(folder + "/" + role + ".notes", told ? wideToUtf8(told->getTextId()) : "none");
        }
    }
};

TEST_F(ScriptedPlayer, PlaysItsRole) {
    if (std::string(env("ROMME_SCRIPT_ROLE")).empty()) GTEST_SKIP() << "run by FourPrograms only";
    runRole();
}

TEST(FourPrograms, PlayOneOnlineRoundAndAgreeAtEveryTurn) {
    if (!std::string(env("ROMME_SCRIPT_ROLE")).empty()) GTEST_SKIP();
    const std::string folder = TovTest::makeTempDir("romme_four");
    char self[4096] = {};
    ASSERT_GT(readlink("/proc/self/exe", self, sizeof self - 1), 0);
    const fourprograms::Outcome outcome = fourprograms::run(self, folder);
    ASSERT_TRUE(outcome.relayStarted);
    EXPECT_EQ(outcome.relayExit, 0);
    const std::map<std::string, int>& exits = outcome.exits;
    for (const auto& [role, code] : exits) {
        EXPECT_EQ(code, 0) << role;
        EXPECT_EQ(readLines(folder + "/" + role + ".exit"), std::vector<std::string>{"0"}) << role;
    }
    const std::vector<std::string> hostStates = readLines(folder + "/host.states");
    ASSERT_EQ(hostStates.size(), static_cast<size_t>(kTurns + 1));
    for (const char* client : {"c1", "c2", "c3"}) {
        const std::vector<std::string> states = readLines(folder + "/" + client + ".states");
        EXPECT_EQ(states.size(), hostStates.size()) << client;
        for (size_t turn = 0; turn < states.size() && turn < hostStates.size(); ++turn)
            EXPECT_TRUE(states[turn] == hostStates[turn]) << client << " differs at turn " << turn;
        const std::vector<std::string> notes = readLines(folder + "/" + client + ".notes");
        EXPECT_TRUE(!notes.empty() && notes.back() == "SERVER_CLOSED") << client;
    }
    // The chat line reached everybody but its writer, once.
    for (const char* role : {"host", "c1", "c3"}) {
        const std::vector<std::string> lines = readLines(folder + "/" + role + ".chat");
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "Berta: Hallo Tisch"), 1) << role;
    }
    EXPECT_FALSE(readLines(folder + "/c1.notes").empty());
    std::filesystem::remove_all(folder);
}

} // namespace
