#pragma once
// The game packets online Rommé exchanges behind the 217-byte user header:
// chat, start parameters, the round handshake, one card, one player's turn
// flags, undo events and the next round. Every reader checks the length
// first and leaves the object unchanged when it is short.

#include "RelayPackets.h"

#include <array>
#include <string>

class KarteKiv;
class PlayerKiv;
struct GameParams;
struct PlayerFlags;

namespace Velkor {

enum RelayUserPaketTyp : int32_t {
    PaketString = 1,
    PaketStartParams = 2,
    PaketWaitMenu = 3, // receive-only: the bare header
    PaketLoadFinished = 4,
    PaketStartSignal = 5,
    PaketKarte = 6,
    PaketPlayer = 7,
    PaketCreateUndo = 8,
    PaketUseUndo = 9,
    PaketResetUndo = 10,
    PaketAuswertungFertig = 11,
    PaketNextRound = 12,
    // From the version that checks tables on.
    PaketTableCheck = 13,
};

class StringDatenPaketKiv : public RelayUserDatenPaket_OLD {
public:
    static constexpr size_t kMaxText = 255;
    StringDatenPaketKiv();
    StringDatenPaketKiv(const std::string& sender, const std::string& receiver, const std::wstring& text);
    RelayBaseDatenpaket_OLD* clone() const override { return new StringDatenPaketKiv(*this); }
    int objectSize() const override { return sizeof(*this); }
    int write(char* buffer, int length) const override;
    int read(const char* buffer, int length) override;
    int wireSize() const override { return kWireSize + 256; }
    std::wstring text;
};

// The rule fields a new online game carries.
struct StartRules {
    int32_t anzJoker = 6;
    int32_t anzDecks = 2;
    int32_t minSizeStapelTisch = 3;
    int32_t rankLow = 0, rankHigh = 12;
    int32_t suitLow = 0, suitHigh = 3;
    int32_t minPunkteFuerRaus = 40;
    int32_t anzStartkarten = 12;
    uint8_t useJokerAtStart = 1;
    int32_t spielerOeffner = 0;
    int32_t openerSeat = 0;
    int32_t mpMaxTimePerPlayer = 180;
    // the full form only
    uint8_t jokerAbwerfenErlaubt = 1;
    uint8_t mehrJokerAlsReineKartenErlaubt = 1;
    uint8_t aufeinanderfolgendeJokerErlaubt = 1;
    int32_t assModus = 2;
    int32_t assHochwert = 11;
    uint8_t assUmDieEckeNiedrig = 0;
    uint8_t erstmeldungMitEinemStapel = 1;
    uint8_t sequenzenBegrenzt = 1;
    bool operator==(const StartRules&) const = default;

    // The fields a rules record carries; the others keep what `params` had.
    static StartRules fromParams(const GameParams& params);
    void copyTo(GameParams& params) const;
};

// One seat as the start parameters name it.
struct StartSeat {
    std::wstring name;
    std::string peerId;
    bool human = true;
};

class StartParamsDatenpaketKiv : public RelayUserDatenPaket_OLD {
public:
    static constexpr int kFullPayload = 1500;
    static constexpr int kCompatPayload = 1489;
    StartParamsDatenpaketKiv();
    // At most four seats; names cut to 255 characters, ids to 100 bytes.
    StartParamsDatenpaketKiv(const std::string& sender, const std::string& receiver, const std::vector<StartSeat>& seats,
                             const StartRules& rules, bool compatibilityMode);
    // From the game's player list and rules record; seed and is-you flags 0.
    StartParamsDatenpaketKiv(const std::string& sender, const std::string& receiver, const std::vector<PlayerKiv*>& players,
                             const GameParams& params);
    // The rule fields and the compatibility mode into a rules record.
    void copyRulesTo(GameParams& params) const;
    RelayBaseDatenpaket_OLD* clone() const override { return new StartParamsDatenpaketKiv(*this); }
    int objectSize() const override { return sizeof(*this); }
    int write(char* buffer, int length) const override;
    int read(const char* buffer, int length) override;
    int wireSize() const override { return kWireSize + (compatibilityMode ? kCompatPayload : kFullPayload); }

    int32_t seed = 0;
    int32_t humanPlayers = 0;
    int32_t computerPlayers = 0;
    std::array<std::wstring, 4> names;
    std::array<std::string, 4> peerIds;
    std::array<uint8_t, 4> isYou = {0, 0, 0, 0};
    StartRules rules;
    bool compatibilityMode = false;
};

// Packets that are the bare header with their type.
template <int32_t Type>
class HeaderOnlyPaket : public RelayUserDatenPaket_OLD {
public:
    HeaderOnlyPaket() : RelayUserDatenPaket_OLD(std::string(), std::string(), Type) {}
    HeaderOnlyPaket(const std::string& sender, const std::string& receiver) : RelayUserDatenPaket_OLD(sender, receiver, Type) {}
    RelayBaseDatenpaket_OLD* clone() const override { return new HeaderOnlyPaket(*this); }
    int objectSize() const override { return sizeof(*this); }
};
using LoadFinishedDatenpaketKiv = HeaderOnlyPaket<PaketLoadFinished>;
using StartSignalDatenpaketKiv = HeaderOnlyPaket<PaketStartSignal>;
using CreateUndoDatenPaketKiv = HeaderOnlyPaket<PaketCreateUndo>;
using AuswertungFertigPaketKiv = HeaderOnlyPaket<PaketAuswertungFertig>;

// The state of one card; the move target as fractions of the screen.
struct KartenZustand {
    int32_t cardId = -1;
    int32_t ownerId = -1;
    int32_t prevCardId = -1;
    int32_t nextCardId = -1;
    uint8_t marked = 0;
    int32_t pileId = -1;
    uint8_t faceUp = 0;
    int32_t groupDistance = -1;
    float targetX = 0;
    float targetY = 0;
    uint8_t vertical = 0;
    bool operator==(const KartenZustand&) const = default;
};

class KartenDatenpaketKiv : public RelayUserDatenPaket_OLD {
public:
    KartenDatenpaketKiv();
    KartenDatenpaketKiv(const std::string& sender, const std::string& receiver, const KartenZustand& card);
    // The card as it lies now; its move target as fractions of `screenWidth`
    // and `screenHeight`.
    KartenDatenpaketKiv(const std::string& sender, const std::string& receiver, const KarteKiv& card, float screenWidth,
                        float screenHeight);
    RelayBaseDatenpaket_OLD* clone() const override { return new KartenDatenpaketKiv(*this); }
    int objectSize() const override { return sizeof(*this); }
    int write(char* buffer, int length) const override;
    int read(const char* buffer, int length) override;
    int wireSize() const override { return kWireSize + 35; }
    KartenZustand card;
};

class PlayerDatenPaketKiv : public RelayUserDatenPaket_OLD {
public:
    PlayerDatenPaketKiv();
    PlayerDatenPaketKiv(const std::string& sender, const std::string& receiver, int32_t playerId);
    // The player's id and turn flags.
    PlayerDatenPaketKiv(const std::string& sender, const std::string& receiver, const PlayerKiv& player);
    PlayerFlags flags() const;
    void setFlags(const PlayerFlags& record);
    RelayBaseDatenpaket_OLD* clone() const override { return new PlayerDatenPaketKiv(*this); }
    int objectSize() const override { return sizeof(*this); }
    int write(char* buffer, int length) const override;
    int read(const char* buffer, int length) override;
    int wireSize() const override { return kWireSize + 7; }
    int32_t playerId = -1;
    uint8_t hasDrawn = 0;
    uint8_t hasComeOut = 0;
    uint8_t turnFinished = 0;
};

template <int32_t Type>
class UndoIndexPaket : public RelayUserDatenPaket_OLD {
public:
    UndoIndexPaket() : RelayUserDatenPaket_OLD(std::string(), std::string(), Type) {}
    UndoIndexPaket(const std::string& sender, const std::string& receiver, int32_t index)
        : RelayUserDatenPaket_OLD(sender, receiver, Type), undoIndex(index) {}
    RelayBaseDatenpaket_OLD* clone() const override { return new UndoIndexPaket(*this); }
    int objectSize() const override { return sizeof(*this); }
    int write(char* buffer, int length) const override {
        if (!buffer || length < wireSize()) return -1;
        writeUser(buffer);
        wire::putI32(buffer + kWireSize, undoIndex);
        return wireSize();
    }
    int read(const char* buffer, int length) override {
        if (!buffer || length < wireSize()) return -1;
        readUser(buffer);
        undoIndex = wire::getI32(buffer + kWireSize);
        return wireSize();
    }
    int wireSize() const override { return kWireSize + 4; }
    int32_t undoIndex = -1;
};
using UseUndoDatenPaketKiv = UndoIndexPaket<PaketUseUndo>;
using ResetUndoDatenPaketKiv = UndoIndexPaket<PaketResetUndo>;

class NextRoundPaketKiv : public RelayUserDatenPaket_OLD {
public:
    NextRoundPaketKiv();
    NextRoundPaketKiv(const std::string& sender, const std::string& receiver, int32_t seed, int32_t startPlayerFlag);
    RelayBaseDatenpaket_OLD* clone() const override { return new NextRoundPaketKiv(*this); }
    int objectSize() const override { return sizeof(*this); }
    int write(char* buffer, int length) const override;
    int read(const char* buffer, int length) override;
    int wireSize() const override { return kWireSize + 8; }
    int32_t seed = 0;
    int32_t startPlayerFlag = 0;
};

// Keeps one game on every machine. The host sends the digest of its table
// at each turn's start and at the round's end; a guest whose own differs
// reports it; the host tells its guests why the table ends.
class TableCheckPaketKiv : public RelayUserDatenPaket_OLD {
public:
    enum Kind : int32_t { Digest = 0, Differs = 1, TableEnds = 2 };
    enum Reason : int32_t { PlayerLost = 0, PlayerBroke = 1, GamesDiffered = 2, HostClosed = 3, PlayerLeft = 4 };
    // The turn of a round's end.
    static constexpr int32_t kRoundOver = -1;
    TableCheckPaketKiv();
    TableCheckPaketKiv(const std::string& sender, const std::string& receiver, Kind what);
    RelayBaseDatenpaket_OLD* clone() const override { return new TableCheckPaketKiv(*this); }
    int objectSize() const override { return sizeof(*this); }
    int write(char* buffer, int length) const override;
    int read(const char* buffer, int length) override;
    int wireSize() const override { return kWireSize + 24 + 256; }
    int32_t kind = Digest;
    int32_t round = 0;
    int32_t turn = 0;
    uint64_t digest = 0;
    int32_t reason = PlayerLost;
    std::wstring playerName; // the player the table ends for
};

} // namespace Velkor
