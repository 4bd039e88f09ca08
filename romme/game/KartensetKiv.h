#pragma once
// The pictures of one deck: faces in a German and an English variant, four
// backs, the mark and invalid overlays and the pile underlay.

#include "CardCover.h"
#include "CardShadow.h"
#include "NamedObject.h"

#include <map>
#include <memory>
#include <string>

namespace Velkor {
class Texture2D;
class TextureManager;
class XMLNode;
} // namespace Velkor

class KartensetKiv : public Velkor::NamedObject {
public:
    explicit KartensetKiv(const Velkor::XMLNode& root);
    ~KartensetKiv() override;

    // rank 0..13 (13 the joker), suit 0..3; null when the set lacks it.
    Velkor::Texture2D* getFace(int rank, int suit, bool german) const;
    Velkor::Texture2D* getBack(int type) const;
    Velkor::Texture2D* getMark() const { return mark; }
    Velkor::Texture2D* getInvalid() const { return invalid; }
    Velkor::Texture2D* getStapel() const { return stapel; }
    // Face pictures present (of 4 x 14 x 2) plus backs and overlays; the data
    // audit counts 68 distinct pictures.
    int countPictures() const;
    // Decodes the deck's picture file now rather than at the first drawn card.
    void decodePictures() const;
    // The chosen deck's picture file stays decoded while unused, so that a
    // table starts without decoding it; other decks are let go as usual.
    void keepDecoded(bool keep) const;
    // What a table's first frame would otherwise work out: the opaque insides
    // of the faces and backs, the faces' outlines, and the picture file on the
    // device.
    void prepareForTable() const;
    // The shadow picture of a face in a look, made on first use and shared by
    // faces of the same pixels; null texture when the face cannot be read.
    const CardShadowPicture& shadowOf(Velkor::Texture2D* face, const CardShadowLook& look) const;
    // Shadow pictures held, and their texels in bytes. A shadow not drawn for
    // this long on the texture clock is let go.
    static constexpr uint32_t kShadowUnusedMs = 5000;
    size_t shadowPictureCount() const { return shadows.size(); }
    size_t shadowPictureBytes() const;
    // The picture's opaque inside, found on first use.
    const OpaqueInside& insideOf(Velkor::Texture2D* picture) const;

    static const wchar_t* const SUIT_PARTS[4];
    static const wchar_t* const RANK_PARTS[13];

private:
    Velkor::Texture2D* retain(const std::wstring& name);
    Velkor::Texture2D* firstPicture() const;
    // The face's pixels as a number (its alpha alone for an outline), found once.
    uint64_t faceHash(Velkor::Texture2D* face, const Velkor::NativeTexture& atlas, bool outlineOnly) const;

    std::unique_ptr<Velkor::TextureManager> textures;
    Velkor::Texture2D* faces[4][14][2] = {};
    Velkor::Texture2D* backs[4] = {};
    Velkor::Texture2D* mark = nullptr;
    Velkor::Texture2D* invalid = nullptr;
    Velkor::Texture2D* stapel = nullptr;
    // Faces by the hash of their pixels (alpha only where the tint is black).
    mutable std::map<std::pair<const Velkor::Texture2D*, bool>, uint64_t> faceHashes;
    // Shadows by outline (or face) and look, with the texture clock at their
    // last use: a layout that changes sizes leaves many a size never drawn again.
    struct KeptShadow {
        CardShadowPicture picture;
        uint32_t lastUse = 0;
    };
    mutable std::map<std::pair<uint64_t, CardShadowLook>, KeptShadow> shadows;
    mutable uint32_t lastShadowSweep = 0;
    mutable std::map<const Velkor::Texture2D*, OpaqueInside> insides;
};
