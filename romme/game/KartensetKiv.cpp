/*
 * Finds a deck's pictures by names built from the set's name, holds references on them until
 * destruction, and works out from their pixels the shadows and opaque insides that drawing asks
 * for. Results are made on first use and kept in mutable maps, so even const methods change the
 * object. A shadow request first turns the face into a hash, which lets faces with equal pixels
 * share one entry. prepareForTable fills the insides and outline hashes ahead of time through the
 * same methods.
 */
#include "KartensetKiv.h"

#include "PictureTexels.h"
#include "Texture.h"
#include "Texels.h"
#include "TextureManager.h"
#include "XMLNode.h"

#include <cmath>
#include <set>

const wchar_t* const KartensetKiv::SUIT_PARTS[4] = {L"_HERZ", L"_KARO", L"_PIK", L"_KREUZ"};
const wchar_t* const KartensetKiv::RANK_PARTS[13] = {L"2", L"3",    L"4",    L"5",      L"6",  L"7", L"8",
                                                     L"9", L"10",   L"BUBE", L"DAME",   L"KOENIG", L"ASS"};

// The texture list has to be loaded before the first retain, which looks names up in it. Without a
// NAME attribute the id serves as the name and so as the prefix of the picture names: a set X asks
// for X_PIK_BUBE and X_PIK_BUBE_ENG at suit 2, rank 9.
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
            // Ranks 9 (BUBE) and 10 (DAME) have a separate English picture. For the others the
            // same name is retained twice, so both variants point to one picture and hold two
            // references on it.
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

// Gives back one reference for each filled slot, matching retain, shared pictures included. The
// manager the pictures were found in goes last.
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

// Counts by pointer, so a picture filling several slots counts once: 4 suits of 13 ranks and 2
// extra English ones make 60, the joker 61, with 4 backs and 3 overlays 68.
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

Velkor::Texture2D* KartensetKiv::firstPicture() const {
    for (const auto& suit : faces)
        for (const auto& rank : suit)
            for (Velkor::Texture2D* variant : rank)
                if (variant)
                    return variant;
    return nullptr;
}

void KartensetKiv::decodePictures() const {
    // The faces, backs and overlays are parts of one picture: one read decodes it.
    if (Velkor::Texture2D* picture = firstPicture())
        picture->getNativeTexture();
}

void KartensetKiv::prepareForTable() const {
    for (const auto& suit : faces)
        for (const auto& rank : suit)
            for (Velkor::Texture2D* variant : rank)
                insideOf(variant);
    for (Velkor::Texture2D* back : backs)
        insideOf(back);
    Velkor::Texture2D* picture = firstPicture();
    const Velkor::NativeTexturePtr* native = picture ? picture->getNativeTexture() : nullptr;
    if (!native || !*native)
        return;
    (*native)->deviceTexture();
    // The outlines that black shadows are shared by.
    for (const auto& suit : faces)
        for (const auto& rank : suit)
            for (Velkor::Texture2D* variant : rank)
                if (variant)
                    faceHash(variant, **native, true);
}

// The setting goes to the parent texture where there is one, since the faces are parts of one
// picture. Letting go returns to the default instead of forcing suspension on.
void KartensetKiv::keepDecoded(bool keep) const {
    Velkor::Texture2D* picture = firstPicture();
    if (!picture)
        return;
    Velkor::Texture2D* file = picture->parentTexture() ? picture->parentTexture() : picture;
    file->setAutoSuspend(!keep && Velkor::BaseTexture::defaultAutoSuspend, 0xFFFFFFFFu);
}

// Joins size, format and texels by xor and multiply, so their order counts. The entry is made with
// 0 and filled at the end; a later call with the same face and outlineOnly returns it without
// reading pixels.
uint64_t KartensetKiv::faceHash(Velkor::Texture2D* face, const Velkor::NativeTexture& atlas, bool outlineOnly) const {
    auto [known, fresh] = faceHashes.try_emplace({face, outlineOnly}, 0);
    if (!fresh)
        return known->second;
    const Velkor::RECT area = face->getRect();
    const unsigned texel = Velkor::texelSize(atlas.format);
    uint64_t hash = 0xCBF29CE484222325ull;
    auto mix = [&hash](uint64_t value) { hash = (hash ^ value) * 0x100000001B3ull; };
    // With the size mixed in, equal texels arranged as 2 by 6 and as 3 by 4 give different hashes.
    mix(static_cast<uint64_t>(area.right - area.left) << 32 | static_cast<uint32_t>(area.bottom - area.top));
    mix(atlas.format);
    if (texel != 0 && area.left >= 0 && area.top >= 0 && area.right <= atlas.width && area.bottom <= atlas.height)
        for (int y = area.top; y < area.bottom; ++y)
            for (int x = area.left; x < area.right; ++x) {
                const uint8_t* at = &atlas.bits[static_cast<size_t>(y) * atlas.pitch + static_cast<size_t>(x) * texel];
                if (outlineOnly) {
                    float rgba[4] = {0, 0, 0, 0};
                    texelRgba(atlas.format, at, rgba);
                    mix(static_cast<uint64_t>(std::lround(rgba[3] * 65535.0f)));
                } else {
                    for (unsigned b = 0; b < texel; ++b) mix(at[b]);
                }
            }
    known->second = hash;
    return hash;
}

// The result points into the map. Adding shadows leaves it good, but a later call may sweep or
// clear its entry, so it must not be kept beyond that. An unreadable face gets the shared empty
// picture.
const CardShadowPicture& KartensetKiv::shadowOf(Velkor::Texture2D* face, const CardShadowLook& look) const {
    static const CardShadowPicture none;
    if (!face)
        return none;
    const Velkor::NativeTexturePtr* native = face->getNativeTexture();
    if (!native || !*native)
        return none;
    const Velkor::NativeTexture& atlas = **native;
    const Velkor::RECT area = face->getRect();
    // A black tint shows only the face's outline, which most faces share.
    const uint64_t hash = faceHash(face, atlas, (look.tint & 0x00FFFFFFu) == 0);
    // Sizes a table no longer shows (laid out anew, a round over) go, with
    // their device textures, so that a round holds only what it draws.
    const uint32_t now = Velkor::textureClock;
    // Unsigned subtraction survives a wrap of the clock: from 0xFFFFFFFB to 5 are 10 ticks.
    if (static_cast<uint32_t>(now - lastShadowSweep) >= 1000) {
        lastShadowSweep = now;
        std::erase_if(shadows, [now](const auto& kept) {
            return static_cast<uint32_t>(now - kept.second.lastUse) > kShadowUnusedMs;
        });
    }
    // Within that time a bound all the same.
    constexpr size_t kMostShadows = 256;
    // A full map is emptied only for a key it lacks; a look already held is still found.
    if (shadows.size() >= kMostShadows && shadows.find({hash, look}) == shadows.end())
        shadows.clear();
    auto [shadow, made] = shadows.try_emplace({hash, look});
    if (made)
        shadow->second.picture = composeCardShadow(atlas, area, look);
    shadow->second.lastUse = now;
    return shadow->second.picture;
}

size_t KartensetKiv::shadowPictureBytes() const {
    size_t bytes = 0;
    for (const auto& [key, shadow] : shadows)
        if (shadow.picture.texture)
            bytes += shadow.picture.texture->bits.size();
    return bytes;
}

// A null or unreadable picture leaves its default-made entry in the map, and later calls return
// that without trying again.
const OpaqueInside& KartensetKiv::insideOf(Velkor::Texture2D* picture) const {
    auto [known, fresh] = insides.try_emplace(picture);
    if (fresh && picture) {
        const Velkor::NativeTexturePtr* native = picture->getNativeTexture();
        if (native && *native)
            known->second = findOpaqueInside(**native, picture->getRect());
    }
    return known->second;
}
