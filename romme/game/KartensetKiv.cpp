#include "KartensetKiv.h"

#include "Texture.h"
#include "TextureManager.h"
#include "XMLNode.h"

#include <set>

const wchar_t* const KartensetKiv::SUIT_PARTS[4] = {L"_HERZ", L"_KARO", L"_PIK", L"_KREUZ"};
const wchar_t* const KartensetKiv::RANK_PARTS[13] = {L"2", L"3",    L"4",    L"5",      L"6",  L"7", L"8",
                                                     L"9", L"10",   L"BUBE", L"DAME",   L"KOENIG", L"ASS"};

KartensetKiv::KartensetKiv(const Velkor::XMLNode& root) : textures(std::make_unique<Velkor::TextureManager>()) {
    if (const Velkor::XMLAttribute* name = root.findAttribute(L"NAME"))
        setName(name->getValue());
    else
        setName(std::to_wstring(getId()));
    textures->loadTextureList(root);
    const std::wstring set = getName();
    for (int suit = 0; suit < 4; ++suit) {
        for (int rank = 0; rank < 13; ++rank) {
            const std::wstring german = set + SUIT_PARTS[suit] + L"_" + RANK_PARTS[rank];
            const bool ownEnglish = rank == 9 || rank == 10;
            faces[suit][rank][0] = retain(german);
            faces[suit][rank][1] = retain(ownEnglish ? german + L"_ENG" : german);
        }
        faces[suit][13][0] = retain(set + L"_JOKER");
        faces[suit][13][1] = retain(set + L"_JOKER");
    }
    mark = retain(set + L"_MARK");
    for (int type = 0; type < 4; ++type)
        backs[type] = retain(set + L"_BACK_" + std::to_wstring(type));
    invalid = retain(set + L"_INVALID");
    stapel = retain(set + L"_STAPEL");
}

KartensetKiv::~KartensetKiv() {
    auto release = [](Velkor::Texture2D*& picture) {
        if (picture)
            picture->decRefCount();
        picture = nullptr;
    };
    for (auto& suit : faces)
        for (auto& rank : suit)
            for (auto& variant : rank)
                release(variant);
    for (auto& back : backs)
        release(back);
    release(mark);
    release(invalid);
    release(stapel);
    textures.reset();
}

Velkor::Texture2D* KartensetKiv::retain(const std::wstring& name) {
    Velkor::Texture2D* picture = textures->findTexture2D(name);
    if (picture)
        picture->incRefCount();
    return picture;
}

Velkor::Texture2D* KartensetKiv::getFace(int rank, int suit, bool german) const {
    if (rank < 0 || rank > 13 || suit < 0 || suit > 3)
        return nullptr;
    return faces[suit][rank][german ? 0 : 1];
}

Velkor::Texture2D* KartensetKiv::getBack(int type) const { return type >= 0 && type < 4 ? backs[type] : nullptr; }

int KartensetKiv::countPictures() const {
    std::set<const Velkor::Texture2D*> distinct;
    for (const auto& suit : faces)
        for (const auto& rank : suit)
            for (const auto* variant : rank)
                if (variant)
                    distinct.insert(variant);
    for (const auto* back : backs)
        if (back)
            distinct.insert(back);
    for (const auto* overlay : {mark, invalid, stapel})
        if (overlay)
            distinct.insert(overlay);
    return static_cast<int>(distinct.size());
}
