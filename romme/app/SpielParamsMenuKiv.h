#pragma once
// The rule settings menus: EINZELSPIELER_MENU edits the solo working copy and
// the number of computer players, MEHRSPIELER_MENU the online copy the host
// sends. Each row has a value button and two arrows; the copies reach the
// active profile only when the program stores them.

#include "GameParams.h"
#include "sigslot.h"

#include <string>

namespace Velkor {
class GUISystem;
class GUIWindow;
class LanguageManager;
} // namespace Velkor

class MessageMenusKiv;
class NamenManagerKiv;
class ProfilKiv;

class SpielParamsMenuKiv : public sigslot::has_slots {
public:
    // A host seats up to three clients: the online deck check counts the
    // fullest table, so no online deal runs short.
    static constexpr int kOnlineCheckPlayers = 4;

    SpielParamsMenuKiv(Velkor::GUISystem& gui, const Velkor::LanguageManager& language, MessageMenusKiv& messages,
                       NamenManagerKiv& names);

    GameParams soloSpielParams;
    GameParams onlineSpielParams;
    int soloHumanPlayers = 1;
    int soloCpuPlayers = 1;
    // Edited and not yet stored into the profile.
    bool soloParamsChanged = false;
    bool onlineParamsChanged = false;

    // The working copies, player counts and names of a profile that became active.
    void loadFromProfil(const ProfilKiv& profile);

    // Click slots of the rows' windows, matched by window name.
    void changeSpielParam(Velkor::GUIWindow& clicked);
    void changeMpSpielParam(Velkor::GUIWindow& clicked);
    // Label writers; they also raise the decks when one deck cannot deal the start hands.
    void showSpielParams();
    void showMpSpielParams();

    // Cards the solo (true) or online (false) copy yields.
    int countSpielKarten(bool solo) const;

    // E_Start and E_Abbrechen: while the solo settings are changed, the rules,
    // player counts and names go into the profile. Without a profile nothing
    // is stored and false is returned.
    bool storeSoloSettings(ProfilKiv* active);
    // MP_SpielParamsBack: the same for the online rules.
    bool storeOnlineParams(ProfilKiv* active);

    // Start-up wiring: the solo menu has no human-player row, and every window
    // of a row reaches its menu's click slot.
    void removeHumanPlayerRow();
    void connectSoloRows();
    void connectOnlineRows();

private:
    void writeRows(bool solo);

    Velkor::GUISystem& gui;
    const Velkor::LanguageManager& language;
    MessageMenusKiv& messages;
    NamenManagerKiv& names;
};
