/*
 * Turns chat lines, start parameters, card states, player flags, next-round data and table checks
 * into fixed-layout bytes and back. Each write has a matching read that uses the same offsets,
 * counted from the end of the user header, so a change to one side needs the same change on the
 * other and in wireSize. A packet is filled by a constructor, through its public members or by
 * read, and holds plain copies from then on. Writers answer a null or too short buffer with -1
 * before touching it, and otherwise return the bytes used. Only the start parameters have two
 * lengths, chosen by the compatibility mode when writing and by the received length when reading.
 */
#include "GamePackets.h"

#include "GameKiv.h"
#include "Random.h"

namespace Velkor {

namespace {
// Payload offsets below are relative to this point, so the header can change size without
// renumbering them.
constexpr int H = RelayUserDatenPaket_OLD::kWireSize;

// A 256-byte text field: up to 255 characters, low byte each, then zeros.
void putWide(char* out, const std::wstring& text) {
    // The cut comes before the conversion and leaves the last of the 256 bytes free, so even a
    // full text is followed by a zero.
    wire::putText(out, 256, relayToNarrow(text.substr(0, 255)));
}
std::wstring getWide(const char* in) { return relayToWide(wire::getText(in, 256, 255)); }
} // namespace

// ------------------------------------------------------------ chat line

StringDatenPaketKiv::StringDatenPaketKiv() : RelayUserDatenPaket_OLD(std::string(), std::string(), PaketString) {}

// The line is cut here already, so the sender's own copy shows the same text the receiver will
// get. The member is public and may be set longer later; putWide cuts it again on writing.
StringDatenPaketKiv::StringDatenPaketKiv(const std::string& sender, const std::string& receiver, const std::wstring& line)
    : RelayUserDatenPaket_OLD(sender, receiver, PaketString), text(line.substr(0, kMaxText)) {}

int StringDatenPaketKiv::write(char* buffer, int length) const {
    if (!buffer || length < wireSize()) return -1;
    writeUser(buffer);
    putWide(buffer + H, text);
    return wireSize();
}

// Length may exceed the packet: the surplus is ignored, and the result is the size of this packet,
// not the length passed in.
int StringDatenPaketKiv::read(const char* buffer, int length) {
    if (!buffer || length < wireSize()) return -1;
    readUser(buffer);
    text = getWide(buffer + H);
    return wireSize();
}

// ------------------------------------------------------------ start parameters

StartParamsDatenpaketKiv::StartParamsDatenpaketKiv()
    : RelayUserDatenPaket_OLD(std::string(), std::string(), PaketStartParams) {
    // The mask gives a seat from 0 to 3. Each default construction draws one number from
    // kissRandom, even for an object that is only made to be read into, where read replaces the
    // seat. Copies made by clone draw nothing.
    rules.openerSeat = static_cast<int32_t>(kissRandom() & 3);
}

StartParamsDatenpaketKiv::StartParamsDatenpaketKiv(const std::string& sender, const std::string& receiver,
                                                   const std::vector<StartSeat>& seats, const StartRules& startRules,
                                                   bool compatibility)
    : RelayUserDatenPaket_OLD(sender, receiver, PaketStartParams), rules(startRules), compatibilityMode(compatibility) {
    // Seats past the fourth are neither stored nor counted, so the two counters add up to at most
    // 4. With two humans and one computer player they become 2 and 1, and the fourth name and id
    // stay empty.
    for (size_t i = 0; i < std::min<size_t>(seats.size(), 4); ++i) {
        names[i] = seats[i].name.substr(0, 255);
        peerIds[i] = seats[i].peerId.substr(0, 100);
        (seats[i].human ? humanPlayers : computerPlayers) += 1;
    }
}

// Flags become exactly 0 or 1, which keeps the member-by-member comparison of two records
// meaningful. A new rule must be added here, in copyTo, and in the packet's write and read.
StartRules StartRules::fromParams(const GameParams& params) {
    StartRules rules;
    rules.anzJoker = params.ANZ_JOKER;
    rules.anzDecks = params.ANZ_DECKS;
    rules.minSizeStapelTisch = params.MIN_SIZE_STAPEL_TISCH;
    rules.rankLow = params.KARTENWERT_MIN;
    rules.rankHigh = params.KARTENWERT_MAX;
    rules.suitLow = params.FARBE_MIN;
    rules.suitHigh = params.FARBE_MAX;
    rules.minPunkteFuerRaus = params.MIN_PUNKTE_FUER_RAUS;
    rules.anzStartkarten = params.ANZ_STARTKARTEN;
    rules.useJokerAtStart = params.USE_JOKER_AT_START ? 1 : 0;
    rules.spielerOeffner = params.SPIELEROEFFNER;
    rules.openerSeat = params.STARTSPIELER_SITZ;
    rules.mpMaxTimePerPlayer = params.MP_MAX_TIME_PER_PLAYER;
    rules.jokerAbwerfenErlaubt = params.JOKER_ABWERFEN_ERLAUBT ? 1 : 0;
    rules.mehrJokerAlsReineKartenErlaubt = params.MEHR_JOKER_ALS_REINE_KARTEN_ERLAUBT ? 1 : 0;
    rules.aufeinanderfolgendeJokerErlaubt = params.AUFEINANDERFOLGENDE_JOKER_ERLAUBT ? 1 : 0;
    rules.assModus = params.ASS_MODUS;
    rules.assHochwert = params.ASS_HOCHWERT;
    rules.assUmDieEckeNiedrig = params.ASS_UM_DIE_ECKE_NIEDRIG ? 1 : 0;
    rules.erstmeldungMitEinemStapel = params.ERSTMELDUNG_MIT_EINEM_STAPEL ? 1 : 0;
    rules.sequenzenBegrenzt = params.SEQUENZEN_BEGRENZT ? 1 : 0;
    return rules;
}

// The inverse of fromParams. Flags may come from the wire as any byte, so every value but 0 counts
// as true.
void StartRules::copyTo(GameParams& params) const {
    params.ANZ_JOKER = anzJoker;
    params.ANZ_DECKS = anzDecks;
    params.MIN_SIZE_STAPEL_TISCH = minSizeStapelTisch;
    params.KARTENWERT_MIN = rankLow;
    params.KARTENWERT_MAX = rankHigh;
    params.FARBE_MIN = suitLow;
    params.FARBE_MAX = suitHigh;
    params.MIN_PUNKTE_FUER_RAUS = minPunkteFuerRaus;
    params.ANZ_STARTKARTEN = anzStartkarten;
    params.USE_JOKER_AT_START = useJokerAtStart != 0;
    params.SPIELEROEFFNER = spielerOeffner;
    params.STARTSPIELER_SITZ = openerSeat;
    params.MP_MAX_TIME_PER_PLAYER = mpMaxTimePerPlayer;
    params.JOKER_ABWERFEN_ERLAUBT = jokerAbwerfenErlaubt != 0;
    params.MEHR_JOKER_ALS_REINE_KARTEN_ERLAUBT = mehrJokerAlsReineKartenErlaubt != 0;
    params.AUFEINANDERFOLGENDE_JOKER_ERLAUBT = aufeinanderfolgendeJokerErlaubt != 0;
    params.ASS_MODUS = assModus;
    params.ASS_HOCHWERT = assHochwert;
    params.ASS_UM_DIE_ECKE_NIEDRIG = assUmDieEckeNiedrig != 0;
    params.ERSTMELDUNG_MIT_EINEM_STAPEL = erstmeldungMitEinemStapel != 0;
    params.SEQUENZEN_BEGRENZT = sequenzenBegrenzt != 0;
}

namespace {
// Null players are skipped and leave no gap: with the list A, null, B, player B becomes the second
// seat, not the third.
std::vector<StartSeat> seatsOf(const std::vector<PlayerKiv*>& players) {
    std::vector<StartSeat> seats;
    for (PlayerKiv* player : players)
        if (player) seats.push_back({player->getName(), player->getPeerId(), player->isHuman()});
    return seats;
}
} // namespace

// Delegates to the seat constructor, so the limits on seats, names and ids apply here as well.
StartParamsDatenpaketKiv::StartParamsDatenpaketKiv(const std::string& sender, const std::string& receiver,
                                                   const std::vector<PlayerKiv*>& players, const GameParams& params)
    : StartParamsDatenpaketKiv(sender, receiver, seatsOf(players), StartRules::fromParams(params),
                               params.MP_COMPABILITY_MODE) {}

// The mode is not one of the rule fields: it shows only in the packet's length, so it has to be
// handed over separately.
void StartParamsDatenpaketKiv::copyRulesTo(GameParams& params) const {
    rules.copyTo(params);
    params.MP_COMPABILITY_MODE = compatibilityMode;
}

// The payload is packed without gaps: three numbers fill 0 to 11, four names of 256 bytes reach
// 1036, four ids of 100 bytes reach 1436, and four flags reach 1440. The compatibility mode must
// be set before the buffer is sized, since wireSize depends on it.
int StartParamsDatenpaketKiv::write(char* buffer, int length) const {
    if (!buffer || length < wireSize()) return -1;
    writeUser(buffer);
    char* p = buffer + H;
    wire::putI32(p + 0, seed);
    wire::putI32(p + 4, humanPlayers);
    wire::putI32(p + 8, computerPlayers);
    for (int i = 0; i < 4; ++i) putWide(p + 12 + 256 * i, names[i]);
    for (int i = 0; i < 4; ++i) wire::putText(p + 1036 + 100 * i, 100, peerIds[i]);
    for (int i = 0; i < 4; ++i) p[1436 + i] = static_cast<char>(isYou[i]);
    // Order is the format here: read lists the same nine fields in the same sequence, and swapping
    // two on one side would silently exchange their values.
    const int32_t fields[] = {rules.anzJoker, rules.anzDecks, rules.minSizeStapelTisch, rules.rankLow, rules.rankHigh,
                              rules.suitLow, rules.suitHigh, rules.minPunkteFuerRaus, rules.anzStartkarten};
    for (int i = 0; i < 9; ++i) wire::putI32(p + 1440 + 4 * i, fields[i]);
    p[1476] = static_cast<char>(rules.useJokerAtStart);
    wire::putI32(p + 1477, rules.spielerOeffner);
    wire::putI32(p + 1481, rules.openerSeat);
    wire::putI32(p + 1485, rules.mpMaxTimePerPlayer);
    // The last number started at 1485, so the short form ends at 1489, which is kCompatPayload.
    // Fields of the full form may only follow this line, or the short form would change.
    if (compatibilityMode) return wireSize();
    p[1489] = static_cast<char>(rules.jokerAbwerfenErlaubt);
    p[1490] = static_cast<char>(rules.mehrJokerAlsReineKartenErlaubt);
    p[1491] = static_cast<char>(rules.aufeinanderfolgendeJokerErlaubt);
    // The mode is an int32_t in the record but has one byte on the wire, so only 0 to 255 survive
    // the trip; 256 would arrive as 0.
    p[1492] = static_cast<char>(rules.assModus & 0xFF);
    wire::putI32(p + 1493, rules.assHochwert);
    p[1497] = static_cast<char>(rules.assUmDieEckeNiedrig);
    p[1498] = static_cast<char>(rules.erstmeldungMitEinemStapel);
    p[1499] = static_cast<char>(rules.sequenzenBegrenzt);
    return wireSize();
}

int StartParamsDatenpaketKiv::read(const char* buffer, int length) {
    if (!buffer || length < H + kCompatPayload) return -1;
    // No field names the form, so the length decides: a payload of 1489 to 1499 bytes is taken as
    // the short form, 1500 or more as the full one. This must be settled before wireSize is used
    // for the result.
    compatibilityMode = length < H + kFullPayload;
    readUser(buffer);
    const char* p = buffer + H;
    seed = wire::getI32(p + 0);
    humanPlayers = wire::getI32(p + 4);
    computerPlayers = wire::getI32(p + 8);
    for (int i = 0; i < 4; ++i) names[i] = getWide(p + 12 + 256 * i);
    // An id of 100 characters fills its field completely, with no room for a closing zero, so the
    // limit is the whole field and not one less as for names.
    for (int i = 0; i < 4; ++i) peerIds[i] = wire::getText(p + 1036 + 100 * i, 100, 100);
    for (int i = 0; i < 4; ++i) isYou[i] = static_cast<uint8_t>(p[1436 + i]);
    int32_t* fields[] = {&rules.anzJoker, &rules.anzDecks, &rules.minSizeStapelTisch, &rules.rankLow, &rules.rankHigh,
                         &rules.suitLow, &rules.suitHigh, &rules.minPunkteFuerRaus, &rules.anzStartkarten};
    for (int i = 0; i < 9; ++i) *fields[i] = wire::getI32(p + 1440 + 4 * i);
    rules.useJokerAtStart = static_cast<uint8_t>(p[1476]);
    rules.spielerOeffner = wire::getI32(p + 1477);
    rules.openerSeat = wire::getI32(p + 1481);
    rules.mpMaxTimePerPlayer = wire::getI32(p + 1485);
    // The remaining rules keep what the object held before. In a fresh object these are the
    // StartRules defaults, such as 2 for assModus and 11 for assHochwert; a reused object keeps
    // those of its earlier packet.
    if (compatibilityMode) return wireSize();
    rules.jokerAbwerfenErlaubt = static_cast<uint8_t>(p[1489]);
    rules.mehrJokerAlsReineKartenErlaubt = static_cast<uint8_t>(p[1490]);
    rules.aufeinanderfolgendeJokerErlaubt = static_cast<uint8_t>(p[1491]);
    // Going through uint8_t keeps the value positive: where char is signed, a byte of 200 would
    // otherwise widen to -56.
    rules.assModus = static_cast<uint8_t>(p[1492]);
    rules.assHochwert = wire::getI32(p + 1493);
    rules.assUmDieEckeNiedrig = static_cast<uint8_t>(p[1497]);
    rules.erstmeldungMitEinemStapel = static_cast<uint8_t>(p[1498]);
    rules.sequenzenBegrenzt = static_cast<uint8_t>(p[1499]);
    return wireSize();
}

// ------------------------------------------------------------ card

KartenDatenpaketKiv::KartenDatenpaketKiv() : RelayUserDatenPaket_OLD(std::string(), std::string(), PaketKarte) {}

KartenDatenpaketKiv::KartenDatenpaketKiv(const std::string& sender, const std::string& receiver, const KartenZustand& state)
    : RelayUserDatenPaket_OLD(sender, receiver, PaketKarte), card(state) {}

// Takes a snapshot: neighbours and pile are stored as ids, because pointers mean nothing on
// another machine. Later changes to the card do not reach the packet.
KartenDatenpaketKiv::KartenDatenpaketKiv(const std::string& sender, const std::string& receiver, const KarteKiv& from,
                                         float screenWidth, float screenHeight)
    : RelayUserDatenPaket_OLD(sender, receiver, PaketKarte) {
    card.cardId = from.getId();
    card.ownerId = from.getOwnerId();
    card.vertical = from.isVertical() ? 1 : 0;
    card.faceUp = from.isFaceUp() ? 1 : 0;
    card.marked = from.isMarked() ? 1 : 0;
    card.groupDistance = from.getGroupDistance();
    // -1 stands for no neighbour, and likewise for no pile below.
    card.prevCardId = from.getPrevKarte() ? from.getPrevKarte()->getId() : -1;
    card.nextCardId = from.getNextKarte() ? from.getNextKarte()->getId() : -1;
    card.pileId = from.getStapel() ? from.getStapel()->getId() : -1;
    const D3DXVECTOR2 target = from.getPosition(false);
    // A fraction fits screens of different sizes: 480 on a width of 1920 gives 0.25, a quarter of
    // any width. A size of 0 or less gives 0 instead of a division by it.
    card.targetX = screenWidth > 0 ? target.x / screenWidth : 0.0f;
    card.targetY = screenHeight > 0 ? target.y / screenHeight : 0.0f;
}

// Single bytes sit directly between the numbers: marked at 16 moves the pile id to 17, and faceUp
// at 21 moves the group distance to 22. The compiler may pad KartenZustand, so the fields are
// written one by one rather than copied as a block; vertical at 34 ends the 35 bytes.
int KartenDatenpaketKiv::write(char* buffer, int length) const {
    if (!buffer || length < wireSize()) return -1;
    writeUser(buffer);
    char* p = buffer + H;
    wire::putI32(p + 0, card.cardId);
    wire::putI32(p + 4, card.ownerId);
    wire::putI32(p + 8, card.prevCardId);
    wire::putI32(p + 12, card.nextCardId);
    p[16] = static_cast<char>(card.marked);
    wire::putI32(p + 17, card.pileId);
    p[21] = static_cast<char>(card.faceUp);
    wire::putI32(p + 22, card.groupDistance);
    wire::putF32(p + 26, card.targetX);
    wire::putF32(p + 30, card.targetY);
    p[34] = static_cast<char>(card.vertical);
    return wireSize();
}

int KartenDatenpaketKiv::read(const char* buffer, int length) {
    if (!buffer || length < wireSize()) return -1;
    readUser(buffer);
    const char* p = buffer + H;
    card.cardId = wire::getI32(p + 0);
    card.ownerId = wire::getI32(p + 4);
    card.prevCardId = wire::getI32(p + 8);
    card.nextCardId = wire::getI32(p + 12);
    card.marked = static_cast<uint8_t>(p[16]);
    card.pileId = wire::getI32(p + 17);
    card.faceUp = static_cast<uint8_t>(p[21]);
    card.groupDistance = wire::getI32(p + 22);
    card.targetX = wire::getF32(p + 26);
    card.targetY = wire::getF32(p + 30);
    card.vertical = static_cast<uint8_t>(p[34]);
    return wireSize();
}

// ------------------------------------------------------------ player flags

PlayerDatenPaketKiv::PlayerDatenPaketKiv() : RelayUserDatenPaket_OLD(std::string(), std::string(), PaketPlayer) {}

// Only the id is set; the three flags stay 0 until setFlags or a direct assignment fills them.
PlayerDatenPaketKiv::PlayerDatenPaketKiv(const std::string& sender, const std::string& receiver, int32_t player)
    : RelayUserDatenPaket_OLD(sender, receiver, PaketPlayer), playerId(player) {}

// Reads the flags through the player's own record and then setFlags, so both ways of filling the
// packet share one mapping.
PlayerDatenPaketKiv::PlayerDatenPaketKiv(const std::string& sender, const std::string& receiver, const PlayerKiv& player)
    : RelayUserDatenPaket_OLD(sender, receiver, PaketPlayer), playerId(player.getPlayerId()) {
    PlayerFlags record;
    player.saveFlags(record);
    setFlags(record);
}

PlayerFlags PlayerDatenPaketKiv::flags() const {
    PlayerFlags record;
    record.hasDrawn = hasDrawn;
    record.hasComeOut = hasComeOut;
    record.turnFinished = turnFinished;
    return record;
}

// Leaves playerId alone, so the flags can be renewed without naming the player again.
void PlayerDatenPaketKiv::setFlags(const PlayerFlags& record) {
    hasDrawn = record.hasDrawn;
    hasComeOut = record.hasComeOut;
    turnFinished = record.turnFinished;
}

// Seven payload bytes: the id in 0 to 3, then one byte for each flag at 4, 5 and 6.
int PlayerDatenPaketKiv::write(char* buffer, int length) const {
    if (!buffer || length < wireSize()) return -1;
    writeUser(buffer);
    wire::putI32(buffer + H, playerId);
    buffer[H + 4] = static_cast<char>(hasDrawn);
    buffer[H + 5] = static_cast<char>(hasComeOut);
    buffer[H + 6] = static_cast<char>(turnFinished);
    return wireSize();
}

int PlayerDatenPaketKiv::read(const char* buffer, int length) {
    if (!buffer || length < wireSize()) return -1;
    readUser(buffer);
    playerId = wire::getI32(buffer + H);
    hasDrawn = static_cast<uint8_t>(buffer[H + 4]);
    hasComeOut = static_cast<uint8_t>(buffer[H + 5]);
    turnFinished = static_cast<uint8_t>(buffer[H + 6]);
    return wireSize();
}

// ------------------------------------------------------------ next round

NextRoundPaketKiv::NextRoundPaketKiv() : RelayUserDatenPaket_OLD(std::string(), std::string(), PaketNextRound) {}

NextRoundPaketKiv::NextRoundPaketKiv(const std::string& sender, const std::string& receiver, int32_t roundSeed, int32_t flag)
    : RelayUserDatenPaket_OLD(sender, receiver, PaketNextRound), seed(roundSeed), startPlayerFlag(flag) {}

// Two numbers side by side, the seed at 0 and the flag at 4, make up the 8 bytes that wireSize
// adds to the header.
int NextRoundPaketKiv::write(char* buffer, int length) const {
    if (!buffer || length < wireSize()) return -1;
    writeUser(buffer);
    wire::putI32(buffer + H, seed);
    wire::putI32(buffer + H + 4, startPlayerFlag);
    return wireSize();
}

int NextRoundPaketKiv::read(const char* buffer, int length) {
    if (!buffer || length < wireSize()) return -1;
    readUser(buffer);
    seed = wire::getI32(buffer + H);
    startPlayerFlag = wire::getI32(buffer + H + 4);
    return wireSize();
}

// ------------------------------------------------------------ table check

TableCheckPaketKiv::TableCheckPaketKiv() : RelayUserDatenPaket_OLD(std::string(), std::string(), PaketTableCheck) {}

// Sets the kind alone. Round, turn and digest start at 0 and the reason at PlayerLost, which is
// also 0, so the caller must fill in whatever its kind of message needs.
TableCheckPaketKiv::TableCheckPaketKiv(const std::string& sender, const std::string& receiver, Kind what)
    : RelayUserDatenPaket_OLD(sender, receiver, PaketTableCheck), kind(what) {}

int TableCheckPaketKiv::write(char* buffer, int length) const {
    if (!buffer || length < wireSize()) return -1;
    writeUser(buffer);
    char* p = buffer + H;
    wire::putI32(p + 0, kind);
    wire::putI32(p + 4, round);
    wire::putI32(p + 8, turn);
    // The 64-bit digest travels as two 32-bit halves, the low one first: 0x1122334455667788 puts
    // 0x55667788 at 12 and 0x11223344 at 16.
    wire::putI32(p + 12, static_cast<int32_t>(static_cast<uint32_t>(digest & 0xffffffffu)));
    wire::putI32(p + 16, static_cast<int32_t>(static_cast<uint32_t>(digest >> 32)));
    wire::putI32(p + 20, reason);
    putWide(p + 24, playerName);
    return wireSize();
}

int TableCheckPaketKiv::read(const char* buffer, int length) {
    if (!buffer || length < wireSize()) return -1;
    readUser(buffer);
    const char* p = buffer + H;
    kind = wire::getI32(p + 0);
    round = wire::getI32(p + 4);
    turn = wire::getI32(p + 8);
    // Each half passes through uint32_t before it is widened. Without that, a low half with its
    // top bit set, such as 0x80000000, would be negative and fill the upper 32 bits with ones, and
    // equal tables would seem to differ.
    digest = static_cast<uint64_t>(static_cast<uint32_t>(wire::getI32(p + 12))) |
             static_cast<uint64_t>(static_cast<uint32_t>(wire::getI32(p + 16))) << 32;
    reason = wire::getI32(p + 20);
    playerName = getWide(p + 24);
    return wireSize();
}

} // namespace Velkor

