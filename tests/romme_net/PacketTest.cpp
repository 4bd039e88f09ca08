// Packet headers and game packets: wire sizes, round trips, short buffers,
// text fields and golden bytes.
#include "GamePackets.h"
#include "GameKiv.h"
#include "Random.h"
#include "RelayPackets.h"
#include "RelayTransport.h"
#include "RommeKiv.h"
#include "StyleKiv.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace Velkor;

namespace {

// Each id fills its 100-byte field to the last byte, leaving no room for a terminating NUL, so a
// reader has to stop at the field's length.
const std::string kSender(100, '1');
const std::string kReceiver(100, '2');

// Sizes the buffer by wireSize() and checks that write() reports the same number, so each use of
// this helper also tests that the two agree. The buffer starts as zeros, which keeps byte
// comparisons repeatable.
std::vector<char> written(const RelayBaseDatenpaket_OLD& packet) {
    std::vector<char> bytes(static_cast<size_t>(packet.wireSize()));
    EXPECT_EQ(packet.write(bytes.data(), static_cast<int>(bytes.size())), packet.wireSize());
    return bytes;
}

std::string hex(const std::vector<char>& bytes, size_t from) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (size_t i = from; i < bytes.size(); ++i) {
        // The cast to unsigned comes before the shift: where char is signed, the byte ff would be
        // -1 and index in front of the digit table.
        out.push_back(digits[static_cast<uint8_t>(bytes[i]) >> 4]);
        out.push_back(digits[static_cast<uint8_t>(bytes[i]) & 15]);
    }
    return out;
}

// Two seats are filled, a human with a full-length peer id and a computer player with none; the
// other two stay empty. The flag picks the wire form: 1706 bytes when compatible, 1717 when not.
StartParamsDatenpaketKiv startParams(bool compatibility) {
    StartRules rules;
    rules.anzJoker = 4;
    rules.assModus = 300; // only its low byte travels
    rules.sequenzenBegrenzt = 0;
    StartParamsDatenpaketKiv packet(kSender, "", {{L"Anna", std::string(100, '7'), true}, {L"Rechner", "", false}}, rules, compatibility);
    packet.seed = 424242;
    packet.isYou[1] = 1;
    return packet;
}

// The rows hold factories instead of packets because each check needs its own objects: one with
// data to write, and several default-made ones of the same class to read into.
struct PacketCase {
    const char* name;
    int wireSize;
    std::function<std::unique_ptr<RelayBaseDatenpaket_OLD>()> filled;
    std::function<std::unique_ptr<RelayBaseDatenpaket_OLD>()> empty;
};

// Returns the packet as a base pointer so that all rows share one type. It is also deleted through
// that pointer, which requires a virtual destructor in the base class.
template <class T, class... Args>
std::unique_ptr<RelayBaseDatenpaket_OLD> make(Args&&... args) {
    return std::make_unique<T>(std::forward<Args>(args)...);
}

} // namespace

TEST(RelayPackets, EveryPacketRoundTripsAtItsWireSize) {
    // The sizes build on each other: the base header takes 213 bytes and the user header 4 more,
    // 217. A chat adds its 256-byte text field for 473, and an undo packet adds one 4-byte index
    // for 221. A new field in a header therefore shifts every row that contains it.
    KartenZustand card{17, 1, 16, -1, 1, 300, 1, 25, 0.5f, 0.75f, 1};
    const PacketCase cases[] = {
        {"base", 213, [] { return make<RelayBaseDatenpaket_OLD>(kSender, kReceiver, 0); }, [] { return make<RelayBaseDatenpaket_OLD>(); }},
        {"connection", 280, [] {
             auto p = std::make_unique<RelayConnectionDatenPaket_OLD>(kSender, kReceiver, "Ole", 2);
             p->setGameInfo(RelayGameInfo(L"QDK", 1, 5, 0, 0));
             return std::unique_ptr<RelayBaseDatenpaket_OLD>(std::move(p));
         }, [] { return make<RelayConnectionDatenPaket_OLD>(); }},
        {"user header", 217, [] { return make<RelayUserDatenPaket_OLD>(kSender, kReceiver, 3); }, [] { return make<RelayUserDatenPaket_OLD>(); }},
        {"chat", 473, [] { return make<StringDatenPaketKiv>(kSender, kReceiver, L"100 % sicher, Grüße"); }, [] { return make<StringDatenPaketKiv>(); }},
        {"start, full", 1717, [] { return std::unique_ptr<RelayBaseDatenpaket_OLD>(startParams(false).clone()); }, [] { return make<StartParamsDatenpaketKiv>(); }},
        {"start, compatible", 1706, [] { return std::unique_ptr<RelayBaseDatenpaket_OLD>(startParams(true).clone()); }, [] { return make<StartParamsDatenpaketKiv>(); }},
        {"load finished", 217, [] { return make<LoadFinishedDatenpaketKiv>(kSender, kReceiver); }, [] { return make<LoadFinishedDatenpaketKiv>(); }},
        {"start signal", 217, [] { return make<StartSignalDatenpaketKiv>(kSender, kReceiver); }, [] { return make<StartSignalDatenpaketKiv>(); }},
        {"card", 252, [card] { return make<KartenDatenpaketKiv>(kSender, kReceiver, card); }, [] { return make<KartenDatenpaketKiv>(); }},
        {"player", 224, [] {
             auto p = std::make_unique<PlayerDatenPaketKiv>(kSender, kReceiver, 3);
             p->hasDrawn = 1;
             p->turnFinished = 1;
             return std::unique_ptr<RelayBaseDatenpaket_OLD>(std::move(p));
         }, [] { return make<PlayerDatenPaketKiv>(); }},
        {"create undo", 217, [] { return make<CreateUndoDatenPaketKiv>(kSender, kReceiver); }, [] { return make<CreateUndoDatenPaketKiv>(); }},
        {"use undo", 221, [] { return make<UseUndoDatenPaketKiv>(kSender, kReceiver, 7); }, [] { return make<UseUndoDatenPaketKiv>(); }},
        {"reset undo", 221, [] { return make<ResetUndoDatenPaketKiv>(kSender, kReceiver, 9); }, [] { return make<ResetUndoDatenPaketKiv>(); }},
        {"evaluation done", 217, [] { return make<AuswertungFertigPaketKiv>(kSender, kReceiver); }, [] { return make<AuswertungFertigPaketKiv>(); }},
        {"next round", 225, [] { return make<NextRoundPaketKiv>(kSender, kReceiver, -5, 1); }, [] { return make<NextRoundPaketKiv>(); }},
    };
    for (const PacketCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto packet = c.filled();
        ASSERT_EQ(packet->wireSize(), c.wireSize);
        const std::vector<char> bytes = written(*packet);
        // a copy reads back what was written, and writes it again byte for byte
        auto copy = c.empty();
        const std::vector<char> before = written(*copy);
        EXPECT_EQ(copy->read(bytes.data(), static_cast<int>(bytes.size())), c.wireSize);
        // Writing the copy again and comparing bytes covers every field on the wire without
        // needing a comparison operator for each packet class.
        EXPECT_EQ(written(*copy), bytes);
        EXPECT_EQ(copy->getSender(), kSender);
        // clone() hands over a raw pointer that the caller owns, hence the unique_ptr around it.
        std::unique_ptr<RelayBaseDatenpaket_OLD> cloned(copy->clone());
        EXPECT_EQ(written(*cloned), bytes);
        EXPECT_GE(cloned->objectSize(), static_cast<int>(sizeof(RelayBaseDatenpaket_OLD)));
        // one byte short: nothing written, nothing read
        std::vector<char> shortBuffer(static_cast<size_t>(c.wireSize - 1), 'x');
        EXPECT_EQ(packet->write(shortBuffer.data(), c.wireSize - 1), -1);
        // The buffer still holds nothing but 'x', so a refused write is refused as a whole and
        // does not leave half a packet behind.
        EXPECT_EQ(shortBuffer, std::vector<char>(static_cast<size_t>(c.wireSize - 1), 'x'));
        auto untouched = c.empty();
        // The bytes of an untouched packet serve as the reference: after a refused read the object
        // must still write exactly these, so read() has to check the length before it changes any
        // field.
        const std::vector<char> fresh = written(*untouched);
        if (c.wireSize != 1717) { // one byte short of the full form is the compatible form
            EXPECT_EQ(untouched->read(bytes.data(), c.wireSize - 1), -1);
            EXPECT_EQ(written(*untouched), fresh);
        }
        // The stated 5000 bytes exceed every packet here, so a length check alone would let these
        // calls through; the null pointer has to be checked for itself.
        EXPECT_EQ(packet->write(nullptr, 5000), -1);
        EXPECT_EQ(untouched->read(nullptr, 5000), -1);
        // a longer buffer: only the packet is read
        std::vector<char> longer = bytes;
        longer.resize(bytes.size() + 40, 'z');
        // The start parameters are left out because the buffer's length chooses their form: a
        // compatible packet with 40 bytes added is 1746 long and no longer below the full form's
        // 1717. The test goes by the row's name, so the wording of a name decides whether a row
        // runs here.
        if (std::string(c.name).find("start") == std::string::npos)
            EXPECT_EQ(c.empty()->read(longer.data(), static_cast<int>(longer.size())), c.wireSize);
    }
}

TEST(RelayPackets, GoldenBytes) {
    // Made by data/golden_packets.py (struct.pack); both ids are 100 digits
    // ("1" sender, "2" receiver), so the hex starts at offset 200.
    struct Golden { const char* name; const char* tail; };
    // Fixed bytes catch what a round trip cannot: if write() and read() changed in the same way,
    // the round trip would still pass, but programs using the old layout could no longer read the
    // packets.
    const Golden golden[] = {
        {"connection", "000000000000294001000000000200000051444b0000000000000000000000000000000000000000000000000000000000010000000500000000000000000000004f6c65000000000000000000000000"},
        {"card", "0000000000002940010200000006000000110000000100000010000000ffffffff012c01000001190000000000003f0000403f01"},
        {"player", "000000000000294001020000000700000003000000010001"},
        {"nextRound", "000000000000294001020000000c000000eb32a4f801000000"},
    };
    auto connection = std::make_unique<RelayConnectionDatenPaket_OLD>(kSender, kReceiver, "Ole", 2);
    connection->setGameInfo(RelayGameInfo(L"QDK", 1, 5, 0, 0));
    auto card = std::make_unique<KartenDatenpaketKiv>(kSender, kReceiver, KartenZustand{17, 1, 16, -1, 1, 300, 1, 25, 0.5f, 0.75f, 1});
    auto player = std::make_unique<PlayerDatenPaketKiv>(kSender, kReceiver, 3);
    player->hasDrawn = 1;
    player->turnFinished = 1;
    auto nextRound = std::make_unique<NextRoundPaketKiv>(kSender, kReceiver, -123456789, 1);
    // Plain pointers to the packets owned above, in the order of the golden rows; the loop pairs
    // them by index, so both lists and its bound of 4 change together.
    RelayBaseDatenpaket_OLD* packets[] = {connection.get(), card.get(), player.get(), nextRound.get()};
    for (size_t i = 0; i < 4; ++i) {
        // A fixed send time keeps the bytes the same in every run, and 12.5 has an exact binary
        // form, so no rounding enters the comparison.
        packets[i]->setSendTime(12.5);
        const std::vector<char> bytes = written(*packets[i]);
        EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 200), kSender + kReceiver) << golden[i].name;
        EXPECT_EQ(hex(bytes, 200), golden[i].tail) << golden[i].name;
    }
}

TEST(RelayPackets, StartParametersInBothForms) {
    // Both packets carry the same rules and differ only in form. The full one is 11 bytes longer,
    // the space of the eight fields the compatible one leaves out.
    const std::vector<char> compatible = written(startParams(true));
    const std::vector<char> full = written(startParams(false));
    ASSERT_EQ(compatible.size(), 1706u);
    ASSERT_EQ(full.size(), 1717u);

    StartParamsDatenpaketKiv fromCompatible;
    ASSERT_EQ(fromCompatible.read(compatible.data(), 1706), 1706);
    // The reader learns the form from the length it is given, and records it in this flag.
    EXPECT_TRUE(fromCompatible.compatibilityMode);
    const StartRules defaults;
    EXPECT_EQ(fromCompatible.rules.anzJoker, 4);
    EXPECT_EQ(fromCompatible.rules.assModus, defaults.assModus); // the eight full-form fields keep their defaults
    EXPECT_EQ(fromCompatible.rules.sequenzenBegrenzt, defaults.sequenzenBegrenzt);
    EXPECT_EQ(fromCompatible.rules.assHochwert, 11);
    EXPECT_EQ(fromCompatible.rules.jokerAbwerfenErlaubt, 1);

    StartParamsDatenpaketKiv fromFull;
    ASSERT_EQ(fromFull.read(full.data(), 1717), 1717);
    EXPECT_FALSE(fromFull.compatibilityMode);
    // One byte holds 0 to 255, so 300 arrives as 300 - 256 = 44.
    EXPECT_EQ(fromFull.rules.assModus, 300 & 0xFF);
    EXPECT_EQ(fromFull.rules.sequenzenBegrenzt, 0);
    EXPECT_EQ(fromFull.humanPlayers, 1);
    EXPECT_EQ(fromFull.computerPlayers, 1);
    EXPECT_EQ(fromFull.names[1], L"Rechner");
    EXPECT_EQ(fromFull.peerIds[0], std::string(100, '7'));
    EXPECT_EQ(fromFull.isYou[1], 1);
    // seats 2 and 3 are zero bytes
    EXPECT_EQ(std::vector<char>(full.begin() + 217 + 12 + 512, full.begin() + 217 + 1036), std::vector<char>(512, 0));

    StartParamsDatenpaketKiv refused;
    // One byte less than the shorter form fits neither, so the packet is refused.
    EXPECT_EQ(refused.read(compatible.data(), 1705), -1);
}

TEST(RelayPackets, TextFields) {
    // ids: 100 characters fill the field, 101 are cut, empty is all NUL
    RelayUserDatenPaket_OLD longIds(std::string(101, '9'), "", 1);
    std::vector<char> bytes = written(longIds);
    RelayUserDatenPaket_OLD back;
    back.read(bytes.data(), 217);
    EXPECT_EQ(back.getSender(), std::string(100, '9'));
    EXPECT_EQ(back.getReceiver(), "");
    // The receiver field is bytes 100 to 199, right behind the sender. All of it must be zero, so
    // the cut-off 101st character has not spilled into it.
    EXPECT_EQ(std::vector<char>(bytes.begin() + 100, bytes.begin() + 200), std::vector<char>(100, 0));

    // chat: percent signs and umlauts arrive unchanged, above 255 as the low byte, 255 characters at most
    struct Chat { std::wstring sent; std::wstring arrives; };
    // Each character travels as one byte: the umlauts lie below 256 and survive, while 20AC hex
    // keeps only AC. Of 300 characters 255 arrive, since the last of the 256 bytes is left for the
    // NUL. The percent signs show that text is never taken as a format string.
    const Chat chats[] = {
        {L"100 %s %n %%", L"100 %s %n %%"},
        {L"Grüße, Bärbel", L"Grüße, Bärbel"},
        {std::wstring(1, wchar_t(0x20AC)), std::wstring(1, wchar_t(0xAC))},
        {std::wstring(300, L'x'), std::wstring(255, L'x')},
    };
    for (const Chat& chat : chats) {
        StringDatenPaketKiv received;
        const std::vector<char> wire = written(StringDatenPaketKiv(kSender, "", chat.sent));
        received.read(wire.data(), 473);
        EXPECT_EQ(received.text, chat.arrives);
    }
    // a chat field of 256 non-zero bytes yields 255 characters
    std::vector<char> full = written(StringDatenPaketKiv(kSender, "", L"x"));
    // Overwrites the whole text field from offset 217, terminator included, as a foreign sender
    // could. The reader must stop by itself after 255 characters.
    std::fill(full.begin() + 217, full.end(), 'y');
    StringDatenPaketKiv filled;
    filled.read(full.data(), 473);
    EXPECT_EQ(filled.text, std::wstring(255, L'y'));

    // the game id: "QDK" then 29 NUL; 32 bytes without a NUL read as 31 characters
    RelayConnectionDatenPaket_OLD connection(kSender, kReceiver, "Ole", 2);
    connection.setGameInfo(RelayGameInfo(L"QDK", 1, 5, 0, 0));
    std::vector<char> wire = written(connection);
    EXPECT_EQ(std::string(wire.begin() + 217, wire.begin() + 249), std::string("QDK") + std::string(29, '\0'));
    // Fills the 32-byte id field without a NUL. The name behind it must still read "Ole", which
    // shows that the reader keeps to the field.
    std::fill(wire.begin() + 217, wire.begin() + 249, 'G');
    RelayConnectionDatenPaket_OLD longId;
    longId.read(wire.data(), 280);
    EXPECT_EQ(longId.getGameInfo().gameId, std::wstring(31, L'G'));
    EXPECT_EQ(longId.getName(), "Ole");
}

TEST(RelayPackets, GameInfoMatchesOnIdAndThreeVersions) {
    const RelayGameInfo ours(L"QDK", 1, 5, 0, 0);
    struct Case { RelayGameInfo theirs; bool matches; };
    // Only the last number may differ: 7 and 9 both match 0. The second must be equal, not merely
    // high enough, as 6 and 4 both fail against 5. The first and third are the same in every row.
    const Case cases[] = {
        {RelayGameInfo(L"QDK", 1, 5, 0, 7), true},
        {RelayGameInfo(L"QDK", 1, 5, 0, 9), true},
        {RelayGameInfo(L"QDK", 1, 6, 0, 0), false},
        {RelayGameInfo(L"QDK", 1, 4, 0, 0), false},
        {RelayGameInfo(L"QDX", 1, 5, 0, 0), false},
    };
    for (const Case& c : cases) {
        RelayConnectionDatenPaket_OLD packet(kSender, kReceiver, "n", 6);
        packet.setGameInfo(c.theirs);
        RelayConnectionDatenPaket_OLD received;
        // The comparison uses a packet that went over the wire, so the versions have to survive
        // write() and read() as well.
        const std::vector<char> wire = written(packet);
        received.read(wire.data(), 280);
        EXPECT_EQ(ours.matches(received), c.matches);
    }
}

// Packets built from the game's objects and applied back to fresh ones.
TEST(RelayPackets, ObjectsRoundTripThroughTheirPackets) {
    StyleManagerKiv::instance().clear();
    StyleManagerKiv::instance().setScreenSize({1024.0f, 768.0f});
    // A fixed seed makes the cards dealt further down the same in every run.
    kissSeed(17);

    // rules record -> start parameters -> wire -> rules record
    GameParams rules;
    // The values are set away from the defaults, such as 3 jokers against 6 and ace mode 1 against
    // 2, so a field lost on the way shows up as the receiver's default.
    rules.ANZ_JOKER = 3;
    rules.ANZ_DECKS = 1;
    rules.KARTENWERT_MIN = 2;
    rules.FARBE_MAX = 2;
    rules.MIN_PUNKTE_FUER_RAUS = 30;
    rules.USE_JOKER_AT_START = false;
    rules.SPIELEROEFFNER = 2;
    rules.STARTSPIELER_SITZ = 3;
    rules.JOKER_ABWERFEN_ERLAUBT = false;
    rules.ASS_MODUS = 1;
    rules.ASS_HOCHWERT = 14;
    rules.ASS_UM_DIE_ECKE_NIEDRIG = true;
    rules.SEQUENZEN_BEGRENZT = false;
    RommeKiv game;
    game.createPlayers(2, 1);
    game.getPlayer(0)->setPeerId(std::string(100, '5'));
    game.getPlayer(0)->setName(L"Anna");
    const std::vector<PlayerKiv*> players{game.getPlayer(0), game.getPlayer(1), game.getPlayer(2)};
    // The same rules travel in both forms; only this flag, set on the record, changes what the
    // constructor builds.
    for (bool compatible : {false, true}) {
        SCOPED_TRACE(compatible ? "compatible" : "full");
        rules.MP_COMPABILITY_MODE = compatible;
        const std::vector<char> wire = written(StartParamsDatenpaketKiv(kSender, "", players, rules));
        ASSERT_EQ(wire.size(), compatible ? 1706u : 1717u);
        StartParamsDatenpaketKiv received;
        ASSERT_GT(received.read(wire.data(), static_cast<int>(wire.size())), 0);
        EXPECT_EQ(received.humanPlayers, 2);
        EXPECT_EQ(received.computerPlayers, 1);
        EXPECT_EQ(received.names[0], L"Anna");
        EXPECT_EQ(received.peerIds[0], std::string(100, '5'));
        GameParams back;
        received.copyRulesTo(back);
        // Both records are compared as StartRules, the part that goes into the packet.
        StartRules expected = StartRules::fromParams(rules);
        if (compatible) { // the full form's eight fields keep the receiver's values
            const StartRules defaults = StartRules::fromParams(GameParams());
            // These five are the fields changed above that the compatible form does not carry, so
            // the receiver's own defaults are expected for them.
            expected.jokerAbwerfenErlaubt = defaults.jokerAbwerfenErlaubt;
            expected.assModus = defaults.assModus;
            expected.assHochwert = defaults.assHochwert;
            expected.assUmDieEckeNiedrig = defaults.assUmDieEckeNiedrig;
            expected.sequenzenBegrenzt = defaults.sequenzenBegrenzt;
        }
        EXPECT_TRUE(StartRules::fromParams(back) == expected);
        EXPECT_EQ(back.MP_COMPABILITY_MODE, compatible);
    }

    // a player's turn flags -> wire -> another player
    auto* from = static_cast<RommePlayerKiv*>(game.getPlayer(0));
    auto* to = static_cast<RommePlayerKiv*>(game.getPlayer(1));
    from->setHasDrawn();
    from->setTurnFinished(true);
    const std::vector<char> flags = written(PlayerDatenPaketKiv(kSender, "", *from));
    PlayerDatenPaketKiv flagsBack;
    ASSERT_EQ(flagsBack.read(flags.data(), 224), 224);
    EXPECT_EQ(flagsBack.playerId, from->getPlayerId());
    to->loadFlags(flagsBack.flags());
    // Only two of the three flags were set on the sender. The middle one must stay false, which
    // would fail if the flags were swapped or shifted on the wire.
    EXPECT_TRUE(to->hasDrawn());
    EXPECT_FALSE(to->hasComeOut());
    EXPECT_TRUE(to->isTurnFinishedFlag());

    // a card: pile, neighbours, owner, flags and its target as screen fractions
    game.clearRoundStarted();
    game.newRound(true);
    // A card from inside the stock, because the expected state below follows both its neighbours
    // without a null check; a card at either end would have only one.
    KarteKiv* card = game.getStock()->karteList()[3];
    card->setMarked(true, false);
    // On the 1024 by 768 screen passed to the packet this target becomes 512/1024 = 0.5 and
    // 192/768 = 0.25, so a receiver with another screen size can scale it to its own.
    card->setMoveTarget({512.0f, 192.0f}, 0.0f);
    const std::vector<char> cardWire = written(KartenDatenpaketKiv(kSender, "", *card, 1024.0f, 768.0f));
    KartenDatenpaketKiv cardBack;
    ASSERT_EQ(cardBack.read(cardWire.data(), 252), 252);
    // The values are listed in the order of KartenZustand's members, as in the card row of the
    // packet table; several neighbours are plain integers, so a swapped pair would still compile.
    const KartenZustand expected{card->getId(), card->getOwnerId(), card->getPrevKarte()->getId(),
                                 card->getNextKarte()->getId(), 1, 100, card->isFaceUp() ? uint8_t(1) : uint8_t(0),
                                 card->getGroupDistance(), 0.5f, 0.25f, 0};
    EXPECT_TRUE(cardBack.card == expected);
    // in no pile and no group, owned by nobody: -1 throughout
    game.getStock()->removeKarte(card);
    // Zero could not stand for "none", as card ids count from 0: with the default 110 cards the
    // jokers have 104 to 109. Taking the card out of the stock must also clear its links to both
    // neighbours.
    const KartenZustand loose = KartenDatenpaketKiv(kSender, "", *card, 1024.0f, 768.0f).card;
    EXPECT_EQ(loose.pileId, -1);
    EXPECT_EQ(loose.prevCardId, -1);
    EXPECT_EQ(loose.nextCardId, -1);
    EXPECT_EQ(loose.ownerId, -1);
}
