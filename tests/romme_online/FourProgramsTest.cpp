// One online round end to end: the relay server and four programs as their
// own processes (a host and three clients, each with its own user folder and
// so its own peer id), each driven by a scripted user through the mouse. The
// programs are this test binary run again with a role; each writes what its
// table looks like at every turn change, at the round's end and after the
// next deal, and the machines must agree.
#include "../romme_app/TableMouse.h"
#include "AppWindows.h"
#include "GUIButton.h"
#include "IngameChatKiv.h"
#include "KeyNames.h"
#include "LobbyKiv.h"
#include "MultiplayerControllerKiv.h"
#include "RommeKiv.h"
#include "SpielParamsMenuKiv.h"
#include "FourPrograms.h"
#include "GamePackets.h"
#include "TCPRelaySocket.h"

#include <sched.h>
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

// Far more turns than the round's fast rules need.
constexpr int kMaxTurns = 60;
constexpr int kPlacementsPerTurn = 4;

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

// The program's packed data, as the user's program has it.
const std::string kArchive = CG_BINARY_DIR "/bin/romme/romme.gob";

// What a user reads on a label: its literal text, or its language text.
std::wstring shownText(const std::wstring& name) {
    GUILabel* label = ::findLabel(name);
    if (!label) return L"<none>";
    return label->usesTextId() ? VelkorEngine::instance().getLanguageManager().getText(label->getTextId())
                               : label->getText();
}

// Whether the cards, in this order, form a meld under the round's rules:
// one rank in different suits, or one suit in rising ranks (no jokers dealt).
bool isMeld(const std::vector<KarteKiv*>& cards, size_t minimum) {
    if (cards.size() < minimum) return false;
    bool set = cards.size() <= 4, run = true;
    for (size_t i = 1; i < cards.size(); ++i) {
        set = set && cards[i]->getRank() == cards[0]->getRank();
        for (size_t j = 0; j < i; ++j) set = set && cards[i]->getSuit() != cards[j]->getSuit();
        run = run && cards[i]->getSuit() == cards[0]->getSuit() && cards[i]->getRank() == cards[i - 1]->getRank() + 1;
    }
    return set || run;
}

// One scripted user at the table.
class ScriptedPlayer : public TableMouse {
protected:
    std::string role, folder;
    bool host = false;

    // The programs' clocks follow real time (at least 1 ms per pass): their
    // grace periods (the host's wait for its goodbyes at close, a peer's
    // minute of silence) are real-time figures, and a faster clock shrinks
    // them until a loaded machine looks like a lost connection.
    std::chrono::steady_clock::time_point realStart = std::chrono::steady_clock::now();
    uint64_t clockStart = 0;
    void tick(int count = 1) {
        for (int i = 0; i < count; ++i) {
            std::this_thread::sleep_for(std::chrono::microseconds(500));
            const auto real = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - realStart);
            clock.now = std::max<uint64_t>(clock.now + 1, clockStart + static_cast<uint64_t>(real.count()));
            engine().runPass();
        }
    }
    void step(int count = 1) override { tick(count); }
    // Waits at least that many passes and that many milliseconds: a pass that
    // has nothing to draw returns at once, and the other programs (one may
    // start late) keep real time.
    bool waitFor(const std::function<bool()>& done, int passes = 6000) {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0;; ++i) {
            if (done()) return true;
            if (i >= passes && std::chrono::steady_clock::now() - start >= std::chrono::milliseconds(passes)) break;
            tick();
        }
        return done();
    }
    // Whether another program has ended: what this one waits for from it will not come.
    bool anotherEnded() const {
        for (const char* other : fourprograms::kRoles)
            if (other != role && std::filesystem::exists(folder + "/" + other + ".exit")) return true;
        return false;
    }
    // Waits for what the other programs do for as long as they all run: how soon they come
    // depends on the machine's load (a late player's program first has to start), and the
    // parent ends the whole run at its deadline. Each menu passed meanwhile is a step.
    bool waitForOthers(const std::function<bool()>& done) {
        const auto start = std::chrono::steady_clock::now();
        std::wstring menu = activeMenu();
        while (!done() && !anotherEnded() && std::chrono::steady_clock::now() - start < std::chrono::minutes(2)) {
            tick();
            if (activeMenu() != menu) noteStep("menu " + wideToUtf8(menu = activeMenu()));
        }
        return done();
    }
    // When this program reached a step of the script, for the parent to show on a failure.
    void noteStep(const std::string& what) {
        appendLine(folder + "/" + role + ".steps", std::to_string(fourprograms::nowMs()) + " " + what);
    }
    bool othersWrote(const std::string& suffix) const {
        for (const char* other : fourprograms::kRoles)
            if (other != role && !std::filesystem::exists(folder + "/" + other + suffix)) return false;
        return true;
    }
    bool othersWroteTurns(size_t count) const {
        for (const char* other : fourprograms::kRoles)
            if (other != role && readLines(folder + "/" + other + ".states").size() < count) return false;
        return true;
    }
    void note(const std::string& what) { appendLine(folder + "/" + role + ".notes", what); }

    // One key as the keyboard's poll reports it: down, then up.
    void typeKey(unsigned char key) {
        KeyState& keys = DirectInputInterface::instance().getInputStates();
        keys.setKey(key, true);
        keys.setKey(key, false);
        tick();
    }
    // Text typed key by key through the active keyboard layout.
    void typeText(const std::wstring& text) {
        KeyState& keys = DirectInputInterface::instance().getInputStates();
        TastaturLayout* layout = TastaturLayoutManager::instance().getActiveLayout();
        ASSERT_NE(layout, nullptr);
        for (wchar_t c : text) {
            unsigned char key = 0;
            ASSERT_TRUE(layout->findKeyByChar(c, key)) << int(c);
            const bool shifted = std::iswupper(static_cast<wint_t>(c)) != 0;
            if (shifted) keys.setKey(Keys::LSHIFT, true);
            keys.setKey(key, true);
            keys.setKey(key, false);
            if (shifted) keys.setKey(Keys::LSHIFT, false);
            tick();
        }
    }
    // An arriving chat line opens the chat over the table: the user closes it to play on.
    void closeChat(QuendalRommeKiv& app) {
        if (app.ingameChat().isChatShown()) clickNamed(L"MPIC_CloseChatButton");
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
        drag(centre(card->getBounds(true, false)), centre(game.getDiscardBounds()), [&] { noteDrop(cardId); });
    }
    void drawFromStock(RommeKiv& game) {
        KarteKiv* top = game.getStock() ? game.getStock()->getTopKarte() : nullptr;
        moveTo(centre(game.getStockBounds()));
        press();
        if (top) noteDrop(top->getId());
        release();
    }

    // The largest meld in the hand that leaves a card to discard.
    static std::vector<KarteKiv*> findMeld(const std::vector<KarteKiv*>& hand, size_t keep, size_t minimum) {
        std::vector<KarteKiv*> best;
        if (hand.size() > 12) return best;
        for (unsigned mask = 1; mask < (1u << hand.size()); ++mask) {
            std::vector<KarteKiv*> cards;
            for (size_t i = 0; i < hand.size(); ++i)
                if (mask & (1u << i)) cards.push_back(hand[i]);
            if (cards.size() <= best.size() || cards.size() + keep > hand.size()) continue;
            std::sort(cards.begin(), cards.end(), [](KarteKiv* a, KarteKiv* b) {
                return a->getRank() != b->getRank() ? a->getRank() < b->getRank() : a->getSuit() < b->getSuit();
            });
            if (isMeld(cards, minimum)) best = cards;
        }
        return best;
    }
    // The first meld on the table a hand card extends at its end.
    static std::pair<KarteKiv*, KarteKiv*> findLayOff(RommeKiv& game, const std::vector<KarteKiv*>& hand, size_t minimum) {
        for (KarteKiv* first : game.karteList()) {
            if (!first->isMarked() || first->getPrevKarte() || first->getStapel()) continue;
            std::vector<KarteKiv*> meld;
            for (KarteKiv* card = first; card && meld.size() <= game.karteList().size(); card = card->getNextKarte())
                meld.push_back(card);
            for (KarteKiv* card : hand) {
                meld.push_back(card);
                const bool fits = isMeld(meld, minimum);
                meld.pop_back();
                if (fits) return {card, first};
            }
        }
        return {nullptr, nullptr};
    }
    // The hand card with the fewest partners, the highest of those.
    static KarteKiv* loneliest(const std::vector<KarteKiv*>& hand) {
        KarteKiv* choice = nullptr;
        int bestScore = -1000;
        for (KarteKiv* card : hand) {
            if (card->getPrevKarte() || card->getNextKarte()) continue;
            int partners = 0;
            for (KarteKiv* other : hand)
                if (other != card && (other->getRank() == card->getRank() ||
                                      (other->getSuit() == card->getSuit() && std::abs(other->getRank() - card->getRank()) <= 2)))
                    ++partners;
            const int score = card->getRank() - 20 * partners;
            if (score > bestScore) bestScore = score, choice = card;
        }
        return choice;
    }
    static std::vector<KarteKiv*> handCards(PlayerKiv& me) {
        std::vector<KarteKiv*> cards = me.getHandPile()->getKarten();
        std::sort(cards.begin(), cards.end(), [](KarteKiv* a, KarteKiv* b) { return a->getId() < b->getId(); });
        return cards;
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
        if (auto* entry = dynamic_cast<GUIButton*>(panel->getChildren().front()); entry && entry->getLabel())
            note("listed " + wideToUtf8(entry->getLabel()->getText()));
        clickNamed(L"MPC_ConnectButton");
        ASSERT_TRUE(waitForOthers([&] { return activeMenu() == L"MULTIPLAYER_CLIENT_WAITSTART_MENU"; }));
        note("connected " + wideToUtf8(shownText(L"MPCW_ConnectedWithLabel")));
        noteStep("connected");
    }

    void hostTable(QuendalRommeKiv& app) {
        // Fast rules: small hands, no first-meld minimum, melds of two, four
        // ranks and no jokers, so that melds come soon and somebody goes out.
        GameParams& rules = app.rules().onlineSpielParams;
        rules.ANZ_STARTKARTEN = 5;
        rules.MIN_PUNKTE_FUER_RAUS = 0;
        rules.ANZ_JOKER = 0;
        rules.MIN_SIZE_STAPEL_TISCH = 2;
        rules.KARTENWERT_MIN = 0;
        rules.KARTENWERT_MAX = 3;
        clickNamed(L"MPM_HostButton");
        ASSERT_TRUE(waitFor([&] { return activeMenu() == L"MULTIPLAYER_HOST_CREATE_MENU"; }));
        note("table " + wideToUtf8(shownText(L"MPH_ServerNameButton")));
        clickNamed(L"MPH_CreateServerButton");
        ASSERT_TRUE(waitFor([&] { return activeMenu() == L"MULTIPLAYER_HOST_WAITCLIENTS_MENU"; }));
        appendLine(folder + "/host.ready", "ready");
        noteStep("table open");
        LobbyKiv& lobby = *app.getLobby();
        ASSERT_TRUE(waitForOthers([&] {
            if (activeMenu() == L"MULTIPLAYER_HOST_CONNECT_CLIENTS_MENU") clickNamed(L"MPHWC_OKButton");
            return lobby.clients().size() == 3;
        }));
        noteStep("three guests");
        clickNamed(L"MPHW_StartButton");
    }

    // Where a group lies, against the table and the hands.
    static std::string where(RommeKiv& game, KarteKiv* first) {
        auto text = [](float l, float t, float r, float b) {
            return "(" + std::to_string(int(l)) + "," + std::to_string(int(t)) + "," + std::to_string(int(r)) + "," + std::to_string(int(b)) + ")";
        };
        const IntRect group = first->getBounds(true, true), table = game.getTableArea();
        std::string out = "group " + text(group.left, group.top, group.right, group.bottom) + " table " +
                          text(table.left, table.top, table.right, table.bottom) + " hands";
        for (int i = 0; i < game.getPlayerCount(); ++i) {
            const FloatRectLRTB& r = game.getPlayer(i)->getHandRect();
            out += " " + text(r.left, r.top, r.right, r.bottom);
        }
        return out;
    }

    // c1 lays its first meld, waits until every machine shows it, takes it
    // back and waits until every machine shows the table as before.
    void meldAndUndo(RommeKiv& game, PlayerKiv& me, const std::vector<KarteKiv*>& meld) {
        const std::string before = tableState(game);
        appendLine(folder + "/c1.before", before);
        buildGroup(game, me, meld);
        layOnTable(game, meld.front());
        for (KarteKiv* card : meld) ASSERT_TRUE(card->isMarked()) << "laid " << where(game, meld.front());
        std::string ids;
        for (KarteKiv* card : meld) ids += std::to_string(card->getId()) + " ";
        appendLine(folder + "/c1.meld", ids);
        ASSERT_TRUE(waitFor([&] { return othersWrote(".sawmeld"); }, 20000));
        clickNamed(L"I_ButtonUndo_Hori");
        settle(game);
        appendLine(folder + "/c1.undone", tableState(game) == before ? "as before" : tableState(game));
        ASSERT_TRUE(waitFor([&] { return othersWrote(".sawundo"); }, 20000));
    }

    // On the machines that watch c1: the meld seen whole, then the table as before it.
    void watchUndo(RommeKiv& game, std::vector<int>& meldIds, std::string& before, int& phase) {
        if (phase == 2) return;
        if (meldIds.empty()) {
            const std::vector<std::string> lines = readLines(folder + "/c1.meld");
            if (lines.empty()) return;
            std::istringstream in(lines.front());
            for (int id; in >> id;) meldIds.push_back(id);
            const std::vector<std::string> table = readLines(folder + "/c1.before");
            if (table.empty()) {
                meldIds.clear();
                return;
            }
            before = table.front();
        }
        if (phase == 0) {
            for (int id : meldIds) {
                KarteKiv* card = game.findKarteById(id);
                if (!card || !card->isMarked() || card->getStapel()) return;
            }
            appendLine(folder + "/" + role + ".sawmeld", "seen");
            phase = 1;
        } else if (tableState(game) == before) {
            appendLine(folder + "/" + role + ".sawundo", "as before");
            phase = 2;
        }
    }

    // Plays the round to its end, writing the table at each turn change.
    void playRound(QuendalRommeKiv& app) {
        RommeKiv& game = *app.getGame();
        const std::string states = folder + "/" + role + ".states";
        const size_t minimum = static_cast<size_t>(game.gameParams().MIN_SIZE_STAPEL_TISCH);
        int turns = 0, seen = -1, placements = 0, undoPhase = 0;
        bool undone = false, chatted = false, myTurnSeen = false;
        std::vector<int> meldIds;
        std::string beforeMeld;
        ASSERT_TRUE(waitFor([&] {
            if (game.isRoundOver()) return true;
            if (game.getCurrentIndex() != seen) {
                seen = game.getCurrentIndex();
                appendLine(states, "turn " + std::to_string(turns) + " " + tableState(game));
                if (++turns > kMaxTurns) return true;
            }
            if (role != "c1") watchUndo(game, meldIds, beforeMeld, undoPhase);
            PlayerKiv* me = game.findLocalNetPlayer();
            if (!me || game.getCurrentPlayer() != me || !me->isDran() || !resting(game)) {
                myTurnSeen = false;
                return false;
            }
            if (!myTurnSeen) {
                myTurnSeen = true;
                placements = 0;
            }
            // Every machine writes the table at the turn change before this turn's first move.
            if (!othersWroteTurns(static_cast<size_t>(turns))) return false;
            auto* rummy = dynamic_cast<RommePlayerKiv*>(me);
            if (!rummy) return false;
            if (role == "c2" && !chatted) {
                if (!app.ingameChat().isChatShown()) clickNamed(L"MPI_ShowHideChat");
                typeText(L"Hallo Tisch");
                typeKey(Keys::RETURN);
                note("chat input after Return: [" + wideToUtf8(shownText(L"MPIC_ChatNachrichtEingabe")) + "]");
                chatted = true;
            }
            closeChat(app);
            if (!rummy->hasDrawn()) {
                drawFromStock(game);
                return false;
            }
            const std::vector<KarteKiv*> hand = handCards(*me);
            // Nobody goes out before c1 has shown its undo on every machine.
            const size_t keep = role == "c1" ? (undone ? 1 : 2) : std::filesystem::exists(folder + "/c1.undone") ? 1 : 2;
            // A placement the table did not take is taken back, and the turn ends with a discard.
            auto keepOrUndo = [&](bool taken, const char* move) {
                if (taken) appendLine(folder + "/" + role + ".moves", move);
                else {
                    clickNamed(L"I_ButtonUndo_Hori");
                    settle(game);
                    placements = kPlacementsPerTurn;
                }
            };
            // Melds and lay-offs, a few a turn, always keeping a card to discard.
            if (placements < kPlacementsPerTurn) {
                ++placements;
                const std::vector<KarteKiv*> meld = findMeld(hand, keep, minimum);
                if (!meld.empty()) {
                    if (role == "c1" && !undone) {
                        undone = true;
                        meldAndUndo(game, *me, meld);
                        return HasFatalFailure();
                    }
                    buildGroup(game, *me, meld);
                    if (HasFatalFailure()) return true;
                    layOnTable(game, meld.front());
                    const bool laid = std::all_of(meld.begin(), meld.end(), [](KarteKiv* card) { return card->isMarked(); });
                    if (!laid) appendLine(folder + "/" + role + ".notes", "not laid " + where(game, meld.front()));
                    keepOrUndo(laid, "meld");
                    return false;
                }
                if (hand.size() > keep) {
                    const auto [card, target] = findLayOff(game, hand, minimum);
                    if (card) {
                        layOff(game, card, target);
                        std::vector<KarteKiv*> group;
                        for (KarteKiv* link = target->getFirstKarte(); link && group.size() <= game.karteList().size();
                             link = link->getNextKarte())
                            group.push_back(link);
                        keepOrUndo(card->isMarked() && card->isInGroup(target) && isMeld(group, minimum), "layoff");
                        return false;
                    }
                }
            }
            KarteKiv* out = loneliest(hand);
            if (!out && !hand.empty()) out = hand.front();
            if (out) discardByDrag(game, out);
            return false;
        }, 60000));
        ASSERT_LE(turns, kMaxTurns);
    }

    // The evaluation on this machine: every player's penalty and total, and what the menu says.
    std::string scores(RommeKiv& game) {
        std::string text;
        for (int id = 0; id < game.getPlayerCount(); ++id)
            if (auto* player = dynamic_cast<RommePlayerKiv*>(game.findPlayerById(id)))
                text += wideToUtf8(player->getName()) + ":" + std::to_string(player->getPenalty()) + ":" +
                        std::to_string(player->getTotal()) + " ";
        std::string label = wideToUtf8(shownText(host ? L"MPAH_AuswertungsLabel" : L"MPAC_AuswertungsLabel"));
        std::replace(label.begin(), label.end(), '\n', '|');
        return text + label;
    }

    // The evaluation on every machine, then the next deal once every client has closed it.
    void evaluateAndDealAgain(QuendalRommeKiv& app) {
        RommeKiv& game = *app.getGame();
        const std::wstring evaluation = host ? L"AUSWERTUNGSMENUE_SERVER" : L"AUSWERTUNGSMENUE_CLIENT";
        ASSERT_TRUE(waitFor([&] { return game.isRoundOver() && activeMenu() == evaluation; }, 20000));
        settle(game);
        appendLine(folder + "/" + role + ".states", "end " + tableState(game));
        appendLine(folder + "/" + role + ".scores", scores(game));
        if (host) {
            // Weiter waits, greyed, until every client has closed its evaluation; the host reads who is left.
            std::vector<std::wstring> waiting{shownText(L"MPAH_WarteAufLabel")};
            appendLine(folder + "/host.evaluating", "shown");
            ASSERT_TRUE(waitFor([&] {
                if (activeMenu() != evaluation) return true;
                if (shownText(L"MPAH_WarteAufLabel") != waiting.back()) waiting.push_back(shownText(L"MPAH_WarteAufLabel"));
                GUIWindow* next = windowById(L"MPAH_WeiterButton");
                if (next && next->getOptions().enabled) clickNamed(L"MPAH_WeiterButton");
                tick(20);
                return false;
            }, 4000));
            for (const std::wstring& line : waiting) appendLine(folder + "/host.waiting", wideToUtf8(line));
        } else {
            // The clients close theirs once the host's is up, so that it sees them go.
            ASSERT_TRUE(waitFor([&] { return std::filesystem::exists(folder + "/host.evaluating"); }, 20000));
            clickNamed(L"MPAC_WeiterButton");
        }
        ASSERT_TRUE(waitFor([&] {
            return activeMenu() == L"MULTIPLAYER_INGAME_MENU" && !game.isRoundOver() && resting(game);
        }, 20000));
        appendLine(folder + "/" + role + ".states", "deal " + tableState(game));
    }

    void runRole() {
        role = env("ROMME_SCRIPT_ROLE");
        folder = env("ROMME_SCRIPT_DIR");
        host = role == "host";
        const int port = std::atoi(env("ROMME_SCRIPT_PORT"));
        // The program's own menus, layouts and texts, as the user's program has them.
        std::filesystem::remove_all(dir + "/data");
        std::filesystem::remove_all(dir + "/Data");
        std::filesystem::copy_file(kArchive, dir + "/romme.gob");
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
            // A still screen's sleep (up to a second a pass, in looks that take
            // no real time here) would move this clock ahead of real time.
            engine().setFrameReuse(true, false);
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

    // One player's program is killed mid-round (the parent does it once every
    // program plays): every other program notes when and how it learnt of it.
    void playUntilDropped(QuendalRommeKiv& app) {
        RommeKiv& game = *app.getGame();
        appendLine(folder + "/" + role + ".playing", "playing");
        noteStep("playing");
        // The host names who is on turn; on its own turn it plays one turn first.
        ASSERT_TRUE(waitForOthers([&] {
            if (!host) return std::filesystem::exists(folder + "/kill.time");
            PlayerKiv* current = game.getCurrentPlayer();
            PlayerKiv* me = game.findLocalNetPlayer();
            if (!current || !resting(game)) return false;
            if (current == me) {
                auto* rummy = dynamic_cast<RommePlayerKiv*>(me);
                if (rummy && me->isDran() && !rummy->hasDrawn()) drawFromStock(game);
                else if (rummy && me->isDran()) {
                    const std::vector<KarteKiv*> hand = handCards(*me);
                    if (KarteKiv* out = loneliest(hand) ? loneliest(hand) : hand.front()) discardByDrag(game, out);
                }
                return false;
            }
            if (!std::filesystem::exists(folder + "/host.onturn"))
                appendLine(folder + "/host.onturn", wideToUtf8(current->getName()));
            return std::filesystem::exists(folder + "/kill.time");
        }));
        // The player on turn is killed meanwhile; the others learn of it.
        const std::wstring told = host ? L"MULTIPLAYER_CONNECTION_LOST_MENU" : L"GENERALOKMENU";
        ASSERT_TRUE(waitFor([&] { return activeMenu() == told; }, 20000));
        const wchar_t* label = host ? L"MPCL_Label" : L"MPGO_Label";
        appendLine(folder + "/" + role + ".told",
                   std::to_string(fourprograms::nowMs()) + " " + wideToUtf8(::findLabel(label)->getText()));
        noteStep("told");
        // The player ends the game from the message.
        clickWindow(GUISystem::instance().findWindow(host ? L"MPCL_OKButton" : L"MPGO_OKButton"));
        // The host leaves the table for the main menu; a client is back at the table search.
        const std::wstring after = host ? L"HAUPTMENU" : L"MULTIPLAYER_CLIENT_SEARCHSERVERS_MENU";
        ASSERT_TRUE(waitFor([&] { return activeMenu() == after && (!host || !app.getLobby()->hasTrace()); }, 20000));
        game.setRunning(false);
    }

    void script(QuendalRommeKiv& app) {
        noteStep("main menu");
        clickNamed(L"H_Multiplayer");
        ASSERT_TRUE(waitFor([&] { return activeMenu() == L"MULTIPLAYERMENU"; }));
        if (host) hostTable(app);
        else joinAsClient(app);
        if (HasFatalFailure()) return;
        // The host starts once the last guest is in, who may come late.
        ASSERT_TRUE(waitForOthers([&] { return activeMenu() == L"MULTIPLAYER_INGAME_MENU"; }));
        noteStep("at the table");
        if (!std::string(env("ROMME_SCRIPT_DROP")).empty()) {
            playUntilDropped(app);
            return;
        }
        arrivals.path = folder + "/" + role + ".arrivals";
        if (app.getLobby()->socket()) app.getLobby()->socket()->onUserPacket.connect(&arrivals, &Arrivals::onPacket);
        playRound(app);
        if (app.getLobby()->socket()) app.getLobby()->socket()->onUserPacket.disconnect(&arrivals);
        if (HasFatalFailure()) return;
        evaluateAndDealAgain(app);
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

// Each program's steps, in milliseconds since the run began: where a failed run stood.
void showSteps(const std::string& folder, long long since) {
    for (const char* role : fourprograms::kRoles)
        for (const std::string& line : readLines(folder + "/" + role + ".steps")) {
            std::istringstream in(line);
            long long at = 0;
            std::string what;
            in >> at;
            std::getline(in, what);
            std::printf("  %-4s %6lld ms %s\n", role, at - since, what.c_str());
        }
}

TEST_F(ScriptedPlayer, PlaysItsRole) {
    if (std::string(env("ROMME_SCRIPT_ROLE")).empty()) GTEST_SKIP() << "run by FourPrograms only";
    runRole();
}

TEST(FourPrograms, PlayOneOnlineRoundToTheNextDealAndAgreeAtEveryTurn) {
    if (!std::string(env("ROMME_SCRIPT_ROLE")).empty()) GTEST_SKIP();
    if (!std::filesystem::exists(kArchive)) GTEST_SKIP() << "built without data";
    // Four sanitized programs and the relay drawing in real time: on fewer
    // cores than four the round alone outlasts a minute.
    cpu_set_t cores;
    if (sched_getaffinity(0, sizeof cores, &cores) == 0 && CPU_COUNT(&cores) < 4)
        GTEST_SKIP() << "needs four cores, has " << CPU_COUNT(&cores);
    const std::string folder = TovTest::makeTempDir("romme_four");
    char self[4096] = {};
    ASSERT_GT(readlink("/proc/self/exe", self, sizeof self - 1), 0);
    const long long startedAt = fourprograms::nowMs();
    // The steps each program reached, should anything below fail.
    struct Steps {
        const std::string& folder;
        long long since;
        ~Steps() {
            if (::testing::Test::HasFailure()) showSteps(folder, since);
        }
    } steps{folder, startedAt};
    // The round takes a quarter minute on a quiet machine and longer on a busy
    // one: the programs decide when it ends, each bounded in what it waits for.
    const fourprograms::Outcome outcome = fourprograms::run(self, folder, fourprograms::kUntilTheyEnd);
    ASSERT_TRUE(outcome.relayStarted);
    EXPECT_EQ(outcome.relayExit, 0) << outcome.relayOutput;
    const std::map<std::string, int>& exits = outcome.exits;
    for (const auto& [role, code] : exits) {
        EXPECT_EQ(code, 0) << role;
        EXPECT_EQ(readLines(folder + "/" + role + ".exit"), std::vector<std::string>{"0"}) << role;
    }
    // Every turn change, the round's end and the next deal: the same on every machine.
    const std::vector<std::string> hostStates = readLines(folder + "/host.states");
    ASSERT_GE(hostStates.size(), 4u);
    EXPECT_EQ(hostStates[hostStates.size() - 2].substr(0, 4), "end ");
    EXPECT_EQ(hostStates.back().substr(0, 5), "deal ");
    const std::vector<std::string> hostScores = readLines(folder + "/host.scores");
    ASSERT_EQ(hostScores.size(), 1u);
    for (const char* client : {"c1", "c2", "c3"}) {
        const std::vector<std::string> states = readLines(folder + "/" + client + ".states");
        EXPECT_EQ(states.size(), hostStates.size()) << client;
        for (size_t turn = 0; turn < states.size() && turn < hostStates.size(); ++turn)
            EXPECT_TRUE(states[turn] == hostStates[turn]) << client << " differs at line " << turn;
        EXPECT_EQ(readLines(folder + "/" + client + ".scores"), hostScores) << client;
        const std::vector<std::string> notes = readLines(folder + "/" + client + ".notes");
        EXPECT_TRUE(!notes.empty() && notes.back() == "SERVER_CLOSED") << client;
    }
    // Melds and lay-offs were laid, and the round ended with one hand empty.
    int melds = 0, layOffs = 0;
    for (const char* role : fourprograms::kRoles)
        for (const std::string& move : readLines(folder + "/" + role + ".moves")) {
            melds += move == "meld";
            layOffs += move == "layoff";
        }
    EXPECT_GE(melds, 1);
    EXPECT_GE(layOffs, 1);
    EXPECT_NE(hostScores[0].find(":0:"), std::string::npos) << hostScores[0];
    // c1's meld showed on every machine, and its undo put every machine's table back.
    EXPECT_EQ(readLines(folder + "/c1.undone"), std::vector<std::string>{"as before"});
    for (const char* role : {"host", "c2", "c3"}) {
        EXPECT_EQ(readLines(folder + "/" + role + ".sawmeld"), std::vector<std::string>{"seen"}) << role;
        EXPECT_EQ(readLines(folder + "/" + role + ".sawundo"), std::vector<std::string>{"as before"}) << role;
    }
    // The host's table carries the profile's name, everywhere it is shown.
    EXPECT_EQ(readLines(folder + "/host.notes").front(), "table Hanna");
    for (const char* client : {"c1", "c2", "c3"}) {
        const std::vector<std::string> notes = readLines(folder + "/" + client + ".notes");
        EXPECT_TRUE(std::count(notes.begin(), notes.end(), "listed Hanna") == 1) << client;
        EXPECT_TRUE(std::any_of(notes.begin(), notes.end(), [](const std::string& line) {
            return line.rfind("connected ", 0) == 0 && line.size() > 15 && line.substr(line.size() - 5) == "Hanna";
        })) << client;
    }
    // The evaluation lists every player on every machine; the host saw who was still looking, counted.
    for (const char* name : {"Hanna:", "Anton:", "Berta:", "Carlo:"})
        EXPECT_NE(hostScores[0].find(std::string(name) + " "), std::string::npos) << hostScores[0];
    const std::vector<std::string> waiting = readLines(folder + "/host.waiting");
    ASSERT_GE(waiting.size(), 2u);
    for (const std::string& line : waiting) EXPECT_EQ(line.find('%'), std::string::npos) << line;
    EXPECT_NE(waiting.front().find(": 3"), std::string::npos) << waiting.front();
    EXPECT_EQ(waiting.back(), "Alle sind bereit für die nächste Runde.");
    // Return sent the typed line and left nothing in the input.
    const std::vector<std::string> writerNotes = readLines(folder + "/c2.notes");
    EXPECT_EQ(std::count(writerNotes.begin(), writerNotes.end(), "chat input after Return: []"), 1);
    // The chat line reached everybody but its writer, once.
    for (const char* role : {"host", "c1", "c3"}) {
        const std::vector<std::string> lines = readLines(folder + "/" + role + ".chat");
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "Berta: Hallo Tisch"), 1) << role;
    }
    if (HasFailure()) std::printf("The programs' records stay in %s\n", folder.c_str());
    else std::filesystem::remove_all(folder);
}

// The player on turn is killed mid-round (as kill -9 does): the host and the
// other two learn of it within moments, and the game ends for everyone.
// Carlo's program starts 5 s after the others, as a player who comes late:
// he finds the table with two guests seated, is taken in and plays along.
TEST(FourPrograms, AKilledPlayerIsKnownToEveryoneAtOnce) {
    if (!std::string(env("ROMME_SCRIPT_ROLE")).empty()) GTEST_SKIP();
    if (!std::filesystem::exists(kArchive)) GTEST_SKIP() << "built without data";
    const std::string folder = TovTest::makeTempDir("romme_drop");
    char self[4096] = {};
    ASSERT_GT(readlink("/proc/self/exe", self, sizeof self - 1), 0);
    const std::map<std::string, std::string> roleOf = {{"Anton", "c1"}, {"Berta", "c2"}, {"Carlo", "c3"}};
    std::string victim, victimName;
    long long killedAt = 0;
    // A few seconds on a quiet machine, longer on a busy one: the programs decide when it ends.
    const long long startedAt = fourprograms::nowMs();
    const fourprograms::Outcome outcome = fourprograms::run(
        self, folder, fourprograms::kUntilTheyEnd, {"ROMME_SCRIPT_DROP=1"}, [&](const std::map<std::string, pid_t>& programs) {
            // Until every program plays, or one has ended and never will.
            for (;;) {
                bool ready = std::filesystem::exists(folder + "/host.onturn");
                for (const char* role : fourprograms::kRoles)
                    ready = ready && std::filesystem::exists(folder + "/" + role + ".playing");
                if (ready || fourprograms::anyEnded(programs)) break;
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
            const std::vector<std::string> onTurn = readLines(folder + "/host.onturn");
            // A program that ended before the kill would be taken for the one killed.
            if (onTurn.empty() || !roleOf.count(onTurn.front()) || fourprograms::anyEnded(programs)) return;
            victim = roleOf.at(onTurn.front());
            victimName = onTurn.front();
            killedAt = fourprograms::nowMs();
            kill(programs.at(victim), SIGKILL);
            appendLine(folder + "/kill.time", std::to_string(killedAt));
        },
        "c3", 5000);
    ASSERT_TRUE(outcome.relayStarted);
    EXPECT_EQ(outcome.relayExit, 0) << outcome.relayOutput;
    if (victim.empty()) {
        showSteps(folder, startedAt);
        FAIL() << "not everybody came to play, or a program ended before the kill";
    }
    // The late player found the table, was taken in and came to the game.
    EXPECT_EQ(readLines(folder + "/c3.notes"), (std::vector<std::string>{"listed Hanna", "connected Verbunden mit Hanna"}));
    EXPECT_TRUE(std::filesystem::exists(folder + "/c3.playing"));
    const auto toldWithin = [&](const std::string& role, const std::string& message) {
        const std::vector<std::string> told = readLines(folder + "/" + role + ".told");
        ASSERT_EQ(told.size(), 1u) << role << " never learnt of it";
        std::istringstream line(told.front());
        std::string shown;
        long long at = 0;
        line >> at;
        std::getline(line, shown);
        EXPECT_NE(shown.find(message), std::string::npos) << role << " was told: " << shown;
        EXPECT_LT(at - killedAt, 5000) << role << " learnt of it late";
    };
    // Everyone learns who was lost, the guests from the host.
    for (const char* role : {"host", "c1", "c2", "c3"})
        if (role != victim) toldWithin(role, victimName + " hat die Verbindung verloren.");
    for (const auto& [role, code] : outcome.exits)
        if (role != victim) EXPECT_EQ(code, 0) << role;
    if (HasFailure()) showSteps(folder, startedAt);
    std::filesystem::remove_all(folder);
}

} // namespace
