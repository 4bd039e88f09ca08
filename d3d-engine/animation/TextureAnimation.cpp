/*
 * Plays sequences of texture pieces described in XML. readFromXml gathers the frames, applies
 * ORDER and REVERSE and sets speed and start; from then on advance moves one float, position, and
 * getCurrentFrameIndex turns it into a frame according to the play type. drawTiled splits the
 * target into tiles and maps them onto the parts of the current frame. Textures are looked up in
 * the animation's own list, then in the shared store, then in the graphics system, so texture
 * lists have to be loaded before the animations that name them.
 */
#include "TextureAnimation.h"

#include "GraphicsSystem.h"
#include "Logger.h"
#include "MarkupValues.h"
#include "Random.h"
#include "Sprite.h"
#include "Texture.h"
#include "TextureAnimation360.h"
#include "TextureManager.h"

#include <algorithm>
#include <cmath>
#include <cwchar>
#include <limits>

namespace Velkor {

namespace {

// What a damaged list may ask for stays bounded.
constexpr int MAX_GRID_FRAMES = 4096;
// Caps the frame list, which ORDER could otherwise multiply: 4096 grid cells repeated 1024 times
// would be over four million frames.
constexpr size_t MAX_FRAMES = 65536;
constexpr int MAX_REPEAT = 1024;

// Reads the number at the start of a word and ignores what follows, so "12a" gives 12. An empty
// word, no digits or a value beyond long return false and leave out unchanged. errno is cleared
// first because wcstol sets it on overflow but does not reset it.
bool readInteger(const std::wstring& word, long& out) {
    if (word.empty()) return false;
    wchar_t* end = nullptr;
    errno = 0;
    const long value = std::wcstol(word.c_str(), &end, 10);
    if (end == word.c_str() || errno != 0) return false;
    out = value;
    return true;
}

std::vector<std::wstring> splitBlanks(const std::wstring& text) {
    std::vector<std::wstring> words;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && (text[i] == L' ' || text[i] == L'\t')) ++i;
        size_t j = i;
        while (j < text.size() && text[j] != L' ' && text[j] != L'\t') ++j;
        if (j > i) words.push_back(text.substr(i, j - i));
        i = j;
    }
    return words;
}

// NaN fails v == v and becomes 0; clamp alone would pass it on to a cast without a defined result.
// The bound of 1048576 keeps the difference of two edges far inside int32_t, and the cast drops
// the fraction toward zero.
int32_t toInt(double v) {
    if (!(v == v)) return 0;
    return static_cast<int32_t>(std::clamp(v, -1048576.0, 1048576.0));
}

// Sizes from a file stay within what a texture rectangle can hold.
float toSize(double v) {
    if (!(v == v)) return 0;
    return static_cast<float>(std::clamp(v, -1048576.0, 1048576.0));
}

} // namespace

// Texture references

TextureRef::TextureRef(Texture2D* texture) : texture_(texture) {
    if (texture_) texture_->incRefCount();
}

// Counts the new texture up before the old one down, so assigning a reference to itself cannot
// bring the count to zero on the way.
TextureRef& TextureRef::operator=(const TextureRef& other) {
    if (other.texture_) other.texture_->incRefCount();
    if (texture_) texture_->decRefCount();
    texture_ = other.texture_;
    return *this;
}

TextureRef::~TextureRef() {
    if (texture_) texture_->decRefCount();
}

// Makes a frame of a single part with the same texture and rectangle. The subtraction runs in 64
// bits because edges near both ends of the int range would overflow 32.
AnimationFrame::AnimationFrame(Texture2D* tex, const RECT& r) : texture(tex), rect(r) {
    width = static_cast<float>(int64_t(r.right) - r.left);
    height = static_cast<float>(int64_t(r.bottom) - r.top);
    AnimationFramePart part;
    part.texture = TextureRef(tex);
    part.rect = r;
    parts.push_back(part);
}

namespace {
// A share of a part's pixels; the bounds come from data files, so nothing is assumed finite.
int32_t pixelShare(float fraction, float pixels) {
    // The bound 2147483520 is the largest float below 2^31; 2147483647 would round up to 2^31 as a
    // float and no longer fit the cast.
    const float v = fraction * pixels;
    if (!std::isfinite(v)) return 0;
    return static_cast<int32_t>(std::clamp(v, -2147483520.0f, 2147483520.0f));
}
} // namespace

// Cuts each tile against each part of the frame and appends a piece for every overlap. Both are
// first expressed as shares of the frame: topLeft counts from the left and top edges, bottomRight
// from the right and bottom edges. In a frame 100 wide, a part with topLeft 50 and bottomRight 0
// covers 0.5 to 1.
void AnimationFrame::mapTilesToParts(const std::vector<SpriteTile>& tiles, std::vector<SpriteTile>& out) const {
    // The negated > refuses NaN along with 0 and negative sizes.
    if (!(width > 0) || !(height > 0)) return;
    const float W = width, H = height;
    for (const SpriteTile& tile : tiles) {
        const float tl = tile.source.left / W, tr = tile.source.right / W;
        const float tt = tile.source.top / H, tb = tile.source.bottom / H;
        for (const AnimationFramePart& part : parts) {
            const float pl = part.topLeft[0] / W, pr = (part.bottomRight[0] + W) / W;
            const float pt = part.topLeft[1] / H, pb = (part.bottomRight[1] + H) / H;
            if (!std::isfinite(pl) || !std::isfinite(pr) || !std::isfinite(pt) || !std::isfinite(pb) || pr <= pl ||
                pb <= pt)
                continue;
            if (pl >= tr || pt >= tb || tl >= pr || tt >= pb) continue;
            SpriteTile piece = tile;
            piece.texture = part.texture.get();
            piece.source = part.rect;
            const float partWidth = static_cast<float>(int64_t(part.rect.right) - part.rect.left);
            const float partHeight = static_cast<float>(int64_t(part.rect.bottom) - part.rect.top);
            const float tileSourceWidth = static_cast<float>(int64_t(tile.source.right) - tile.source.left);
            const float tileSourceHeight = static_cast<float>(int64_t(tile.source.bottom) - tile.source.top);
            // A part starting left of the tile loses pixels there: 64 pixels covering 0 to 1,
            // under a tile from 0.25 to 0.75, lose 16 on this side and 16 on the right, leaving
            // 32.
            if (pl < tl) {
                piece.source.left += pixelShare((tl - pl) / (pr - pl), partWidth);
            } else if (tr > tl) {
                // The part begins inside the tile, so the piece moves right by that share of the
                // tile's scaled width. Taking the same amount from the pivot keeps position plus
                // pivot where the tile had it.
                const float shift = (pl - tl) / (tr - tl) * tileSourceWidth * tile.scale.x;
                piece.position.x += shift;
                piece.pivot.x -= shift;
            }
            if (pr > tr) piece.source.right -= pixelShare((pr - tr) / (pr - pl), partWidth);
            if (pt < tt) {
                piece.source.top += pixelShare((tt - pt) / (pb - pt), partHeight);
            } else if (tb > tt) {
                const float shift = (pt - tt) / (tb - tt) * tileSourceHeight * tile.scale.y;
                piece.position.y += shift;
                piece.pivot.y -= shift;
            }
            if (pb > tb) piece.source.bottom -= pixelShare((pb - tb) / (pb - pt), partHeight);
            out.push_back(piece);
        }
    }
}

// The store

Texture2DAnimationStore::Texture2DAnimationStore() : textures(std::make_unique<TextureManager>()) {}

// Runs before the members are destroyed, so the store drops its animations while its texture
// manager still exists.
Texture2DAnimationStore::~Texture2DAnimationStore() { clear(); }

// Empties the list before releasing anything, so code that runs during a release finds no
// half-released list.
void Texture2DAnimationStore::clear() {
    std::vector<Texture2DAnimation*> listed;
    listed.swap(animations);
    for (Texture2DAnimation* a : listed) a->decRefCount();
}

Texture2DAnimationStore& Texture2DAnimation::sharedTextureManager() {
    static Texture2DAnimationStore store;
    return store;
}

// Texture lists come before the animations because an animation looks up its textures while it is
// being constructed. The first animation with a given name stays and later ones are skipped; those
// without a NAME are all added. A texture list file that cannot be read is logged and loading goes
// on.
void loadTextureAnimations(Texture2DAnimationStore& store, const XMLNode& node) {
    if (!store.textures) store.textures = std::make_unique<TextureManager>();
    if (const XMLNode* list = node.findChild(L"TEXTURES")) store.textures->loadTextureList(*list);
    if (const XMLNode* files = node.findChild(L"TEXTURE_FILES"))
        for (unsigned i = 0; i < files->getPropertyCount(); ++i)
            if (!store.textures->loadTextureListFile(files->getProperty(i)->getValue()))
                logWarning(L"Animation list: texture list " + files->getProperty(i)->getValue() + L" cannot be read");
    for (const XMLNode* child : node.children) {
        if (child->name != L"ANIMATION_2D") continue;
        if (const XMLAttribute* name = child->findAttribute(L"NAME"))
            if (findTextureAnimation(store, name->getValue())) continue;
        // The store takes over the reference that comes with the new object; clear() gives it
        // back.
        store.animations.push_back(createTextureAnimation(*child));
    }
}

// The result is borrowed: no reference is added for the caller.
Texture2DAnimation* findTextureAnimation(Texture2DAnimationStore& store, const std::wstring& name) {
    for (Texture2DAnimation* a : store.animations)
        if (a->getName() == name) return a;
    return nullptr;
}

Texture2DAnimation* createTextureAnimation(const XMLNode& node) {
    if (readText(node, L"TYPE") == L"360") return new Texture2DAnimation360(node);
    return new Texture2DAnimation(node);
}

// Frame orders and grids

std::vector<AnimationFrame> applyFrameOrder(const XMLNode& order, const std::vector<AnimationFrame>& source) {
    // An item is a single index ("3"), a walk ("2 - 5", or backward "5 - 2") or a repeated walk
    // ("2 x 3 - 1" gives 3 2 1 3 2 1). The frames are copied into a new list, so source may be the
    // very list the caller replaces with the result.
    std::vector<AnimationFrame> out;
    const long count = static_cast<long>(source.size());
    auto append = [&](long index) {
        if (index >= 0 && index < count && out.size() < MAX_FRAMES) out.push_back(source[static_cast<size_t>(index)]);
    };
    for (unsigned p = 0; p < order.getPropertyCount(); ++p) {
        const std::wstring& item = order.getProperty(p)->getValue();
        const bool hasX = item.find(L'x') != std::wstring::npos;
        if (!hasX && item.find(L'-') == std::wstring::npos) {
            long k = 0;
            if (readInteger(item, k)) append(k);
            continue;
        }
        // Blanks have to separate the numbers from the x and the dash of a walk, since a word
        // holding the sign is not read as a number there.
        const std::vector<std::wstring> words = splitBlanks(item);
        long repeat = 1, start = 0, end = 1;
        size_t w = 0;
        if (hasX) {
            // Before the x stands either a plain count or rand with one or two numbers: "rand 2 4
            // x 0 - 3" draws the count with the limits 2 and 4. With one number both limits are
            // the same.
            bool randomOpen = false;
            int randomNumbers = 0;
            long low = 0, high = 0;
            for (; w < words.size() && words[w].find(L'x') == std::wstring::npos; ++w) {
                long value = 0;
                if (words[w].find(L"rand") != std::wstring::npos) {
                    randomOpen = true;
                    randomNumbers = 0;
                } else if (readInteger(words[w], value)) {
                    if (randomOpen && randomNumbers == 0) {
                        low = high = value;
                        ++randomNumbers;
                    } else if (randomOpen && randomNumbers == 1) {
                        high = value;
                        ++randomNumbers;
                    } else if (!randomOpen) {
                        repeat = value;
                    }
                }
            }
            if (randomOpen) {
                const long lo = std::clamp(low, 0L, long(MAX_REPEAT)), hi = std::clamp(high, 0L, long(MAX_REPEAT));
                repeat = kissRandomInt(static_cast<unsigned>(lo), static_cast<unsigned>(hi));
            }
            ++w; // the word with the x
        }
        int dashes = 0;
        for (; w < words.size(); ++w) {
            long value = 0;
            if (words[w].find(L'-') != std::wstring::npos) {
                ++dashes;
                continue;
            }
            if (!readInteger(words[w], value)) continue;
            if (dashes == 0) start = end = value;
            else if (dashes == 1) end = value;
        }
        repeat = std::clamp(repeat, 0L, long(MAX_REPEAT));
        // Indices beyond the list are skipped; the walk stays within it.
        const long first = std::clamp(start, -1L, count), last = std::clamp(end, -1L, count);
        for (long n = 0; n < repeat && out.size() < MAX_FRAMES; ++n) {
            if (first <= last)
                for (long i = first; i <= last; ++i) append(i);
            else
                for (long i = first; i >= last; --i) append(i);
        }
    }
    return out;
}

std::vector<RECT> frameGrid(const XMLNode& params, const RECT& textureRect) {
    // Lays out the cells row by row. ANZ_FRAMES sets how many there are and SPALTEN how many stand
    // in a row; SPALTEN is raised to at least 1, so the divisions below never meet 0.
    const int frameCount = std::clamp(readInt(params, L"ANZ_FRAMES", 1), 0, MAX_GRID_FRAMES);
    const int columns = std::max(readInt(params, L"SPALTEN", 1), 1);
    const bool reverse = readBool(params, L"REVERSE", false);
    double edges[4] = {double(textureRect.left), double(textureRect.top), double(textureRect.right),
                       double(textureRect.bottom)};
    // RECT_START gives the first cell, whose size is also the step to the next one. Edges it
    // leaves out keep the texture's.
    if (const XMLAttribute* start = params.findAttribute(L"RECT_START")) {
        const std::vector<double> values = readNumberList(start->getValue());
        for (size_t i = 0; i < values.size() && i < 4; ++i) edges[i] = values[i];
    } else {
        int rows = frameCount / columns;
        // Rounds up: 10 frames in 4 columns leave a remainder, so 2.5 is cut to 2 and one more
        // makes 3 rows.
        if (frameCount % columns != 0) rows = static_cast<int>(static_cast<float>(frameCount) / columns) + 1;
        rows = std::max(rows, 1);
        edges[2] = edges[0] + double(int64_t(textureRect.right) - textureRect.left) / columns;
        edges[3] = edges[1] + double(int64_t(textureRect.bottom) - textureRect.top) / rows;
    }
    double margins[4] = {0, 0, 0, 0}; // left, top, right, bottom
    if (const XMLAttribute* cut = params.findAttribute(L"CUT_RAND")) {
        const std::vector<double> values = readNumberList(cut->getValue());
        // One value sets all four margins, a second replaces top and bottom, a third right, a
        // fourth bottom: "2 1" means 2 at the sides and 1 at top and bottom.
        if (values.size() > 0) margins[0] = margins[1] = margins[2] = margins[3] = values[0];
        if (values.size() > 1) margins[1] = margins[3] = values[1];
        if (values.size() > 2) margins[2] = values[2];
        if (values.size() > 3) margins[3] = values[3];
    }
    const double w = edges[2] - edges[0], h = edges[3] - edges[1];
    std::vector<RECT> cells;
    for (int i = 0; i < frameCount; ++i) {
        const int k = reverse ? frameCount - 1 - i : i;
        const int column = k % columns, row = k / columns;
        // Edges are rounded rather than sizes, so neighbours share an edge and errors do not add
        // up: 100 pixels in 3 columns have edges at 0, 33, 67 and 100.
        const double left = std::round(edges[0] + column * w), top = std::round(edges[1] + row * h);
        const double right = std::round(edges[0] + (column + 1) * w), bottom = std::round(edges[1] + (row + 1) * h);
        // The bottom margin is added like the top one, as the lists expect.
        cells.push_back(RECT{toInt(left + margins[0]), toInt(top + margins[1]), toInt(right - margins[2]),
                             toInt(bottom + margins[3])});
    }
    return cells;
}

// The animation

Texture2DAnimation::Texture2DAnimation(const XMLNode& node) : NamedObject(node), keptNode(node) { readFromXml(node); }

Texture2DAnimation::Texture2DAnimation(const Texture2DAnimation& other)
    : NamedObject(other), frames(other.frames), playType(other.playType), speed(other.speed),
      position(other.position), width(other.width), height(other.height), playing(other.playing),
      reversed(other.reversed), keptNode(other.keptNode), reloadOnClone(other.reloadOnClone),
      ownTextures(other.ownTextures) {
    // The term is held by a unique_ptr and needs a deep copy; the texture list in ownTextures is
    // shared with the original.
    if (other.speedTerm) speedTerm = std::make_unique<SpeedTermNode>(*other.speedTerm);
}

Texture2DAnimation::~Texture2DAnimation() = default;

// A plain copy keeps the random speed, start and frame order drawn for the original. With
// reloadOnClone the copy reads its XML again and draws its own. The caller owns the result.
Texture2DAnimation* Texture2DAnimation::clone() const {
    auto* copy = new Texture2DAnimation(*this);
    if (copy->reloadOnClone) copy->reload();
    return copy;
}

// Clears frames and playType because readFromXml adds to them. reloadOnClone, keptNode and
// ownTextures stay: reload reads keptNode next, and a kept texture list need not be loaded again.
void Texture2DAnimation::resetState() {
    speedTerm.reset();
    frames.clear();
    playType = 0;
    speed = 20.f;
    position = 0;
    width = height = 0;
    playing = false;
    reversed = false;
}

void Texture2DAnimation::reload() {
    resetState();
    const XMLNode node(keptNode);
    readFromXml(node);
}

// The nearest list comes first, so an animation's own texture hides one of the same name
// elsewhere. The pointer is borrowed; frames hold on to it through TextureRef.
Texture2D* Texture2DAnimation::findTexture(const std::wstring& name) const {
    if (ownTextures)
        if (Texture2D* t = ownTextures->findTexture2D(name)) return t;
    Texture2DAnimationStore& store = sharedTextureManager();
    if (store.textures)
        if (Texture2D* t = store.textures->findTexture2D(name)) return t;
    return GraphicsSystem::instance().textures().findTexture2D(name);
}

// Without TEXTUR the animation's own name serves as the texture name, an unknown texture adds
// nothing, and without FRAME_PARAMS the whole texture is one frame. An ORDER inside FRAME_PARAMS
// rearranges only this element's cells.
void Texture2DAnimation::readFramesElement(const XMLNode& element, std::vector<AnimationFrame>& out) const {
    std::wstring name = readText(element, L"TEXTUR");
    if (name.empty()) name = getName();
    Texture2D* texture = findTexture(name);
    if (!texture) return;
    const XMLNode* params = element.findChild(L"FRAME_PARAMS");
    if (!params) {
        out.emplace_back(texture, texture->getRect());
        return;
    }
    std::vector<AnimationFrame> cut;
    for (const RECT& cell : frameGrid(*params, texture->getRect())) cut.emplace_back(texture, cell);
    if (const XMLNode* order = params->findChild(L"ORDER")) cut = applyFrameOrder(*order, cut);
    for (AnimationFrame& f : cut)
        if (out.size() < MAX_FRAMES) out.push_back(std::move(f));
}

// The steps depend on their order: texture lists before the frames that look them up, FRAME
// elements before FRAMES wherever they stand in the XML, then ORDER over all of them. REVERSE
// follows ORDER, and START_FRAME counts in the reversed list.
void Texture2DAnimation::readFromXml(const XMLNode& node) {
    NamedObject::readFromXml(node);
    if (const XMLAttribute* a = node.findAttribute(L"ANIMSPEED")) {
        const std::vector<double> values = readNumberList(a->getValue());
        if (values.size() == 1) speed = static_cast<float>(values[0]);
        // Two values are the limits of a random speed, drawn once per reading.
        if (values.size() >= 2) speed = kissRandomRangeF(static_cast<float>(values[0]), static_cast<float>(values[1]));
    }
    if (const XMLAttribute* a = node.findAttribute(L"ANIMSPEED_TERM")) speedTerm = parseSpeedTerm(a->getValue());
    reloadOnClone = readBool(node, L"RELOAD_ON_CLONE", reloadOnClone);
    if (const XMLAttribute* a = node.findAttribute(L"PLAY_TYPE"))
        for (const std::wstring& word : splitBlanks(a->getValue())) {
            if (word == L"ONCE") playType |= PLAY_ONCE;
            if (word == L"FORWARD_BACKWARD") playType |= PLAY_FORWARD_BACKWARD;
        }
    // Loaded once and shared with clones, so a clone that reloads finds its textures without
    // reading the list again.
    if (!ownTextures) {
        const XMLNode* list = node.findChild(L"TEXTURES");
        const XMLAttribute* file = node.findAttribute(L"TEXTURE_FILE");
        if (list || file) {
            ownTextures = std::make_shared<TextureManager>();
            if (list) ownTextures->loadTextureList(*list);
            if (file && !ownTextures->loadTextureListFile(file->getValue()))
                logWarning(L"Animation " + getName() + L": texture list " + file->getValue() + L" cannot be read");
        }
    }
    for (const XMLNode* child : node.children) {
        if (child->name != L"FRAME" || frames.size() >= MAX_FRAMES) continue;
        AnimationFrame frame;
        Texture2D* fallback = findTexture(readText(*child, L"TEXTUR"));
        bool sized = false;
        if (const XMLAttribute* size = child->findAttribute(L"FRAME_SIZE")) {
            const std::vector<double> values = readNumberList(size->getValue());
            if (!values.empty()) {
                frame.width = frame.height = toSize(values[0]);
                if (values.size() > 1) frame.height = toSize(values[1]);
                sized = true;
            }
        }
        for (const XMLNode* partNode : child->children) {
            if (partNode->name != L"FRAME_PART") continue;
            AnimationFramePart part;
            Texture2D* texture = fallback;
            if (const XMLAttribute* t = partNode->findAttribute(L"TEXTUR"))
                if (Texture2D* found = findTexture(t->getValue())) texture = found;
            part.texture = TextureRef(texture);
            if (const XMLAttribute* tl = partNode->findAttribute(L"TL")) {
                const std::vector<double> v = readNumberList(tl->getValue());
                if (!v.empty()) part.topLeft[0] = part.topLeft[1] = static_cast<float>(v[0]);
                if (v.size() > 1) part.topLeft[1] = static_cast<float>(v[1]);
            }
            if (const XMLAttribute* rb = partNode->findAttribute(L"RB")) {
                const std::vector<double> v = readNumberList(rb->getValue());
                if (!v.empty()) part.bottomRight[0] = part.bottomRight[1] = static_cast<float>(v[0]);
                if (v.size() > 1) part.bottomRight[1] = static_cast<float>(v[1]);
            }
            if (const XMLAttribute* r = partNode->findAttribute(L"TEX_RECT")) {
                const std::vector<double> v = readNumberList(r->getValue());
                RECT& rect = part.rect;
                // Missing numbers are filled from earlier ones: "0 0 64" is the square 0, 0, 64,
                // 64, while two numbers give an empty rectangle at that point.
                if (v.size() > 0) rect.left = rect.right = toInt(v[0]);
                if (v.size() > 1) rect.top = rect.bottom = toInt(v[1]);
                if (v.size() > 2) rect.right = rect.bottom = toInt(v[2]);
                if (v.size() > 3) rect.bottom = toInt(v[3]);
            }
            frame.parts.push_back(part);
        }
        if (!frame.parts.empty()) {
            frame.texture = frame.parts.front().texture;
            frame.rect = frame.parts.front().rect;
            if (!sized) {
                // Without FRAME_SIZE the frame takes its first part's size.
                frame.width = static_cast<float>(frame.rect.right - frame.rect.left);
                frame.height = static_cast<float>(frame.rect.bottom - frame.rect.top);
            }
        }
        // A FRAME without parts is kept too: it draws nothing but takes its time in the sequence.
        frames.push_back(std::move(frame));
    }
    for (const XMLNode* child : node.children)
        if (child->name == L"FRAMES") readFramesElement(*child, frames);
    if (const XMLNode* order = node.findChild(L"ORDER")) frames = applyFrameOrder(*order, frames);
    if (!frames.empty()) {
        // The size comes from the first frame after ORDER but before REVERSE turns the list;
        // DESIRED_SIZE may replace the width or both.
        width = static_cast<float>(frames.front().rect.right - frames.front().rect.left);
        height = static_cast<float>(frames.front().rect.bottom - frames.front().rect.top);
    }
    if (const XMLAttribute* a = node.findAttribute(L"DESIRED_SIZE")) {
        const std::vector<double> values = readNumberList(a->getValue());
        if (!values.empty()) width = toSize(values[0]);
        if (values.size() > 1) height = toSize(values[1]);
    }
    if (readBool(node, L"REVERSE", false)) setReversed(true);
    if (readBool(node, L"PLAY", false)) play();
    if (const XMLAttribute* a = node.findAttribute(L"START_FRAME")) {
        const std::vector<double> values = readNumberList(a->getValue());
        const float count = static_cast<float>(frames.size());
        // Only the upper end is limited; negative positions are allowed and counted from the back
        // by getCurrentFrameIndex.
        if (!values.empty()) position = std::min(static_cast<float>(values[0]), count);
        if (values.size() > 1) position = kissRandomRangeF(position, std::min(static_cast<float>(values[1]), count));
        if (!std::isfinite(position)) position = 0;
    }
    // The frames hold their textures themselves by now; the list is only needed for another
    // reload.
    if (!reloadOnClone) ownTextures.reset();
}

// Goes on from the current position. started is emitted only on the change from still to playing;
// a second call does nothing.
void Texture2DAnimation::play() {
    if (playing) return;
    playing = true;
    started.emit(this);
}

// Turns the frame list round instead of running position backward. position stays, so with 4
// frames at position 0 the picture changes from the old frame 0 to the old frame 3.
void Texture2DAnimation::setReversed(bool value) {
    if (value != reversed) std::reverse(frames.begin(), frames.end());
    reversed = value;
}

// With 4 frames, looping takes position 5 to frame 1. FORWARD_BACKWARD repeats every 8 positions,
// and 4, 5, 6, 7 show 3, 2, 1, 0, so the end frames last two steps at the turn. Negative results
// are raised by the frame count until they fit: -1 becomes 3.
int Texture2DAnimation::getCurrentFrameIndex() const {
    const long long n = static_cast<long long>(frames.size());
    if (n == 0) return 0;
    const double p = std::isfinite(position) ? static_cast<double>(position) : 0.0;
    const long long whole = static_cast<long long>(std::clamp(p, -1e15, 1e15)); // toward zero
    const bool once = playType & PLAY_ONCE, backAndForth = playType & PLAY_FORWARD_BACKWARD;
    long long i = 0;
    if (once && backAndForth) {
        i = std::clamp(whole, -2 * n, 2 * n);
        if (i >= n) i = 2 * n - 1 - i;
    } else if (once) {
        i = std::clamp(whole, -n, n);
    } else if (backAndForth) {
        i = whole % (2 * n);
        if (i >= n) i = 2 * n - 1 - i;
    } else {
        i = whole % n;
    }
    while (i < 0) i += n;
    return static_cast<int>(i);
}

// With no frames the index is 0, and in ONCE play it can equal the frame count when position
// stands at the end; both give emptyFrame.
const AnimationFrame& Texture2DAnimation::getCurrentFrame() const {
    const int index = getCurrentFrameIndex();
    if (index >= 0 && static_cast<size_t>(index) < frames.size()) return frames[static_cast<size_t>(index)];
    return emptyFrame;
}

// The pointer goes into frames and is good only until that list changes.
const AnimationFrame* Texture2DAnimation::getFrame(unsigned index) const {
    return index < frames.size() ? &frames[index] : nullptr;
}

// Tells how long the present picture lasts. At position 2.25 and speed 5, 0.75 of a frame is left,
// so the answer is 0.15 seconds. Infinity means that nothing will change by itself.
double Texture2DAnimation::secondsToNextFrame() const {
    constexpr double never = std::numeric_limits<double>::infinity();
    // A speed of 0 ends here even with a term, since advance multiplies the term by speed.
    if (!playing || frames.size() < 2 || speed == 0 || !std::isfinite(speed)) return never;
    if (speedTerm) return 0; // its pace is only known by evaluating it
    const float last = static_cast<float>(frames.size()) - 1;
    if ((playType & PLAY_ONCE) && !(playType & PLAY_FORWARD_BACKWARD) && (speed > 0 ? position >= last : position <= 0))
        return never;
    // Frames change where the position crosses a whole number.
    double ahead = speed > 0 ? std::floor(position) + 1.0 - position : position - std::floor(position);
    if (ahead <= 0) ahead = 1.0;
    return ahead / std::fabs(static_cast<double>(speed));
}

// Moves position by speed times seconds, with the term as a further factor: speed 20, term 0.5 and
// 0.1 seconds give one frame. endReached is emitted before position is brought back into range, so
// a listener still sees the value that ran over.
void Texture2DAnimation::advance(double seconds) {
    if (!playing) return;
    float s = speed;
    if (speedTerm) {
        const double factor = speedTerm->evaluate();
        if (!std::isfinite(factor)) return; // a term without a value holds the animation
        s = static_cast<float>(factor) * speed;
    }
    const float step = static_cast<float>(static_cast<double>(s) * seconds);
    if (!std::isfinite(step)) return;
    position += step;
    const float n = static_cast<float>(frames.size());
    const bool backAndForth = playType & PLAY_FORWARD_BACKWARD;
    const float cycle = n * (backAndForth ? 2.f : 1.f);
    if (position < 0 || position >= cycle) endReached.emit(this);
    if (playType & PLAY_ONCE) {
        const float d = n - 1;
        if (!backAndForth) {
            // Holds the last frame: with 4 frames, 4.2 goes back to 3. playing stays true.
            if (position >= d + 1) position = d;
            if (position <= 0) position = 0;
        } else {
            // There and back takes twice the frame count: with 4 frames, 8 goes back to 7, which
            // shows frame 0 again.
            if (position >= 2 * d + 2) position = 2 * d + 1;
            if (position <= -2 * d - 2) position = -2 * d - 1;
        }
    } else if (cycle > 0) {
        // Within one cycle, the same frame shows and the float keeps its precision.
        position = std::fmod(position, cycle);
    }
}

// Works whether playing or not. A looping animation keeps the value as given and leaves the
// wrapping to getCurrentFrameIndex; with 4 frames ONCE limits it to 3, or to 6 when it also runs
// back.
void Texture2DAnimation::setFrame(float value) {
    if (!std::isfinite(value)) return;
    position = value;
    const float n = static_cast<float>(frames.size());
    const bool backAndForth = playType & PLAY_FORWARD_BACKWARD;
    if (value < 0 || value > n * (backAndForth ? 2.f : 1.f)) endReached.emit(this);
    if (playType & PLAY_ONCE) {
        const float d = n - 1;
        const float limit = backAndForth ? 2 * d : d;
        // fabs keeps the bounds in order for an empty list, where limit is negative and clamp
        // would have no defined result.
        position = std::clamp(position, -std::fabs(limit), std::fabs(limit));
    }
}

// Names and forms differ from those readFromXml takes: SPEED is one number and PLAYTYPE holds the
// flag bits, not words. reversed and the speed term are not stored.
void Texture2DAnimation::writePlayState(XMLNode& node) const {
    node.addAttribute(new XMLAttribute(L"PLAY", playing));
    node.addAttribute(new XMLAttribute(L"SPEED", speed));
    node.addAttribute(new XMLAttribute(L"PLAYTYPE", static_cast<unsigned int>(playType)));
    node.addAttribute(new XMLAttribute(L"FRAME", position));
}

// Sets playing directly, so started is not emitted. Missing attributes keep the present values; a
// FRAME that is not finite is ignored, and a speed that is not finite becomes 0.
void Texture2DAnimation::readPlayState(const XMLNode& node) {
    playing = readBool(node, L"PLAY", playing);
    speed = readFloat(node, L"SPEED", speed);
    if (const XMLAttribute* a = node.findAttribute(L"PLAYTYPE")) playType = a->asUnsigned();
    const float frame = readFloat(node, L"FRAME", position);
    if (std::isfinite(frame)) position = frame;
    if (!std::isfinite(speed)) speed = 0;
}

// Tiles are laid out as if the frame were one texture of its width and height at the origin;
// mapTilesToParts then puts the real parts in place of that source, with one draw call per piece.
// A frame without size or parts draws nothing.
void Texture2DAnimation::drawTiled(BaseSprite& sprite, const SpritePlacement& placement, unsigned horizontalMode,
                                   unsigned verticalMode, uint32_t colour) const {
    const AnimationFrame& frame = getCurrentFrame();
    const RECT source{0, 0, toInt(frame.width), toInt(frame.height)};
    std::vector<SpriteTile> tiles, pieces;
    splitSpritePlacement(tiles, placement, source, horizontalMode, verticalMode);
    frame.mapTilesToParts(tiles, pieces);
    for (const SpriteTile& piece : pieces)
        sprite.DrawTexture2D(static_cast<Texture2D*>(piece.texture), &piece.source, &piece.scale, &piece.pivot,
                             &piece.angle, &piece.position, &colour);
}

} // namespace Velkor
