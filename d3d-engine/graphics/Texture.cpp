/*
 * Makes textures from image files, list entries, parts of other textures or nothing at all, and
 * keeps their texels in system memory in shared NativeTexture pictures. A loader records where the
 * texture came from, so that a texture suspended to save memory, or lost with the device, can be
 * built again by recreate(). A suspended texture merely probes its size; the first real use clears
 * the flag and runs the same loader again, this time decoding. deviceTexture() uploads a picture
 * when it is asked for and has changed. Direct texel access goes through lockRect and unlockRect,
 * one lock at a time.
 */
#include "Texture.h"

#include "D3DXMath.h"
#include "Engine.h"
#include "Files.h"
#include "FormatNames.h"
#include "ImageDecode.h"
#include "Logger.h"
#include "Texels.h"
#include "VelkorClock.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <set>

namespace Velkor {

// Uses are stamped with this value, and checkAutoSuspend measures a texture's age against it.
uint32_t textureClock = static_cast<uint32_t>(platform::tickCount());

// Made on first use and never destroyed, so a texture that dies while the program is exiting can
// still disconnect. The two device signals below work the same way.
sigslot::signal0& textureSuspendCheck() {
    static auto* signal = new sigslot::signal0();
    return *signal;
}
sigslot::signal0& textureDeviceLost() {
    static auto* signal = new sigslot::signal0();
    return *signal;
}
sigslot::signal0& textureDeviceReset() {
    static auto* signal = new sigslot::signal0();
    return *signal;
}

bool BaseTexture::suspendOnCreate = false;
bool BaseTexture::suspendOnLoad = false;
// This and the time below are read by the default constructor, so a later change leaves living
// textures as they are. Copies take both settings from their original.
bool BaseTexture::defaultAutoSuspend = false;
uint32_t BaseTexture::defaultAutoSuspendTime = 5000;

namespace {

const XMLAttribute* attr(const XMLNode& node, const wchar_t* key) { return node.findAttribute(key); }

// The match is exact and case-sensitive. Callers pass the current setting as fallback, so an
// unknown word changes nothing.
unsigned filterWord(const std::wstring& word, unsigned fallback) {
    static const struct {
        const wchar_t* name;
        unsigned value;
    } kWords[] = {{L"NONE", FILTER_NONE}, {L"POINT", FILTER_POINT}, {L"LINEAR", FILTER_LINEAR},
                  {L"TRIANGLE", FILTER_TRIANGLE}, {L"BOX", FILTER_BOX}};
    for (const auto& w : kWords)
        if (word == w.name) return w.value;
    return fallback;
}

// Gives 1 for 0, 128 for 100, and leaves 128 as it is. The upper bound on p ends the loop for huge
// values: one more shift would turn p into 0 and the loop would not stop.
unsigned nextPowerOfTwo(unsigned v) {
    unsigned p = 1;
    while (p < v && p < 0x80000000u) p <<= 1;
    return p;
}

// Device textures hold only formats with a per-texel layout; others become 32-bit.
D3DFORMAT storableFormat(D3DFORMAT wanted) {
    // Asking for no format is normal and gets the default silently; a named format that cannot be
    // stored is logged.
    if (wanted == D3DFMT_UNKNOWN) return D3DFMT_A8R8G8B8;
    if (texelSize(wanted) == 0) {
        logWarning(L"Texture format " + d3dFormatToName(wanted) + L" not available; using A8R8G8B8");
        return D3DFMT_A8R8G8B8;
    }
    return wanted;
}

// Mip levels a texture asks for: the whole chain when the device makes them.
unsigned mipLevelsOf(const TextureCreateParams& params) {
    return (params.usage & USAGE_AUTOGENMIPMAP) ? 0 : params.mipLevels;
}

// The limit also keeps the pitch well inside an int: 16384 texels of 16 bytes are 262144 bytes.
bool fitsTexture(unsigned w, unsigned h) { return w != 0 && h != 0 && w <= 16384 && h <= 16384; }

// Gives null when the size does not fit. The picture may hold another format than the one asked
// for, so callers have to read native->format before writing texels.
NativeTexturePtr makeNative(unsigned w, unsigned h, D3DFORMAT format) {
    if (!fitsTexture(w, h)) return nullptr;
    return std::make_shared<NativeTexture>(static_cast<int>(w), static_cast<int>(h), storableFormat(format));
}

} // namespace

// Starts from the defaults, so an attribute missing from the node does not keep an earlier value.
// Whoever wants inherited settings to survive has to put them back afterwards, as loadPartOf does
// with the format.
void TextureCreateParams::readFromXml(const XMLNode& node) {
    *this = TextureCreateParams();
    if (const XMLAttribute* a = attr(node, L"MipLevels")) mipLevels = a->asUnsigned();
    if (const XMLAttribute* a = attr(node, L"Format")) format = parseD3DFormatName(a->value);
    if (const XMLAttribute* a = attr(node, L"Pool")) {
        if (a->value == L"DEFAULT") pool = POOL_DEFAULT;
        else if (a->value == L"MANAGED") pool = POOL_MANAGED;
        else if (a->value == L"SYSTEMMEM") pool = POOL_SYSTEMMEM;
        else if (a->value == L"SCRATCH") pool = POOL_SCRATCH;
    }
    if (const XMLAttribute* a = attr(node, L"Filter")) filter = filterWord(a->value, filter);
    if (const XMLAttribute* a = attr(node, L"MipFilter")) mipFilter = filterWord(a->value, mipFilter);
    if (const XMLAttribute* a = attr(node, L"ColorKey")) colorKey = a->asHex();
    if (const XMLAttribute* a = attr(node, L"Width")) requestedWidth = a->asInt();
    if (const XMLAttribute* a = attr(node, L"Height")) requestedHeight = a->asInt();
    if (const XMLAttribute* a = attr(node, L"DEpth")) requestedDepth = a->asInt();
    if (const XMLAttribute* a = attr(node, L"Size")) requestedSize = a->asInt();
    if (const XMLNode* usageNode = node.findChild(L"Usage")) {
        // The flag is the property's value; its name is not looked at. Flags add up and unknown
        // words are skipped.
        for (unsigned i = 0; i < usageNode->getPropertyCount(); ++i) {
            const std::wstring& word = usageNode->getProperty(i)->value;
            if (word == L"RENDERTARGET") usage |= USAGE_RENDERTARGET;
            else if (word == L"DEPTHSTENCIL") usage |= USAGE_DEPTHSTENCIL;
            else if (word == L"DYNAMIC") usage |= USAGE_DYNAMIC;
            else if (word == L"AUTOGENMIPMAP") usage |= USAGE_AUTOGENMIPMAP;
        }
    }
}

namespace {
// Every picture alive, for the census; pictures are made on the loop's thread
// and on decoding threads.
std::mutex& censusLock() {
    static auto* lock = new std::mutex();
    return *lock;
}
// Hold censusLock() for as long as the returned set is in use.
std::set<const NativeTexture*>& livePictures() {
    static auto* pictures = new std::set<const NativeTexture*>();
    return *pictures;
}
} // namespace

// A picture's destructor needs the same lock before its members go, so the pointers in the set
// stay valid during the walk.
PictureCensus pictureCensus() {
    std::lock_guard<std::mutex> hold(censusLock());
    PictureCensus census;
    for (const NativeTexture* picture : livePictures()) {
        ++census.pictures;
        census.bytes += picture->bits.size();
        census.onDevice += picture->onDevice();
    }
    return census;
}

// The rows are packed without padding and the texels start as zero, which is transparent black in
// A8R8G8B8.
NativeTexture::NativeTexture(int w, int h, D3DFORMAT f)
    : width(w), height(h), format(f), pitch(w * static_cast<int>(texelSize(f))),
      bits(static_cast<size_t>(pitch) * h, 0) {
    std::lock_guard<std::mutex> hold(censusLock());
    livePictures().insert(this);
}

// Takes the buffer over without copying it. The caller must hand in pitch * h bytes already laid
// out in format f.
NativeTexture::NativeTexture(int w, int h, D3DFORMAT f, std::vector<uint8_t>&& texels)
    : width(w), height(h), format(f), pitch(w * static_cast<int>(texelSize(f))), bits(std::move(texels)) {}

NativeTexture::~NativeTexture() {
    {
        std::lock_guard<std::mutex> hold(censusLock());
        livePictures().erase(this);
    }
    // The id is given back only to the device that made it, and only while that device is current;
    // on another device the same number could name a different texture.
    if (gpu_ && device_ && device_ == platform::renderDevice()) device_->destroyTexture(gpu_);
}

// Uploads on demand and returns the id, or 0 without a device. A clean picture that is already on
// the current device returns at once. An edit therefore has to set dirty, as unlockRect does, or
// the device goes on showing the old texels.
platform::TextureId NativeTexture::deviceTexture() {
    platform::RenderDevice* device = platform::renderDevice();
    if (!device) return 0;
    // An id from an earlier device means nothing to the new one: it is forgotten, not destroyed,
    // and the texels go up afresh.
    if (device != device_) {
        gpu_ = 0;
        device_ = device;
        dirty = true;
    }
    if (gpu_ && !dirty) return gpu_;
    // Texels held as the device takes them go up from where they lie.
    const size_t texels = static_cast<size_t>(width) * static_cast<size_t>(height);
    const size_t rowBytes = static_cast<size_t>(width) * 4;
    // Needs matching format, tightly packed rows and enough bytes; otherwise the texels are
    // converted one by one into a buffer of their own.
    const bool asHeld = format == D3DFMT_A8R8G8B8 && static_cast<size_t>(pitch) == rowBytes && bits.size() >= texels * 4;
    std::vector<uint8_t> converted;
    const uint8_t* upload = bits.data();
    if (!asHeld) {
        converted.assign(texels * 4, 0);
        upload = converted.data();
        const unsigned size = texelSize(format);
        for (size_t y = 0; y < static_cast<size_t>(height); ++y)
            for (size_t x = 0; x < static_cast<size_t>(width); ++x) {
                const size_t at = y * static_cast<size_t>(pitch) + x * size;
                // Leaves the row when the buffer ends early or the format has no layout; the
                // texels not reached stay transparent black.
                if (size == 0 || at + size > bits.size()) break;
                float c[4] = {0, 0, 0, 1};
                readTexelAs(format, &bits[at], c);
                writeTexelAs(D3DFMT_A8R8G8B8, &converted[y * rowBytes + x * 4], c);
            }
    }
    // An existing texture is refilled in place, so its id stays the same for whoever holds it.
    if (gpu_)
        device->updateTexture(gpu_, 0, 0, width, height, upload);
    else
        gpu_ = device->createTexture(width, height, upload);
    // 1 means the base level alone; 0 asks for the whole chain.
    if (gpu_ && mipLevels != 1) device->generateMipmaps(gpu_, mipLevels);
    // Cleared even if creation failed: gpu_ is then 0, and the next call tries again in spite of
    // it.
    dirty = false;
    return gpu_;
}

namespace {
// A suspended texture only needs its size now: the head of the file holds it
// (PNG and our JPEGs well within it). The head is kept for the first decode.
constexpr size_t kProbeBytes = 4 * 1024;

// Probes the size; a head too short for the probe is read whole.
bool probeSize(const File& file, const std::wstring& path, bool headOnly, std::vector<unsigned char>& bytes,
               int& width, int& height) {
    if (platform::probeImageSize(path, bytes, width, height)) return true;
    // Fewer than kProbeBytes means the head was already the whole file, and reading again would
    // bring nothing new. A full read replaces bytes, which keepHead later recognises by the size.
    if (!headOnly || bytes.size() < kProbeBytes || !file.readBytes(bytes)) return false;
    return platform::probeImageSize(path, bytes, width, height);
}
} // namespace

bool readImageFile(const std::wstring& path, std::vector<unsigned char>& bytes) {
    File file(path);
    if (!file.open(path, GOBRegistry::instance().defaultOrder())) return false;
    return file.readBytes(bytes);
}

// ---------------------------------------------------------------- BaseTexture

BaseTexture::BaseTexture()
    : suspended(suspendOnCreate), autoSuspendTime(defaultAutoSuspendTime),
      lastUse(static_cast<uint32_t>(platform::tickCount())) {
    // Goes through setAutoSuspend because that also connects the signal; 0xFFFFFFFF leaves the
    // time set above alone.
    setAutoSuspend(defaultAutoSuspend, 0xFFFFFFFFu);
}

BaseTexture::BaseTexture(const BaseTexture& other)
    : NamedObject(other), suspended(other.suspended), canSuspend(other.canSuspend),
      autoSuspendTime(other.autoSuspendTime), lastUse(static_cast<uint32_t>(platform::tickCount())),
      filePath(other.filePath), created(other.created), reloading(other.reloading), sourceKind(other.sourceKind),
      sourceNode(other.sourceNode), applyFilter(other.applyFilter), dontApplyFilter(other.dontApplyFilter),
      filterDefault(other.filterDefault), lost(other.lost) {
    // Signal connections are not part of the copied members, so the copy has to make its own.
    setAutoSuspend(other.autoSuspend, 0xFFFFFFFFu);
}

// The signals outlive the texture and would otherwise go on calling a dead object.
BaseTexture::~BaseTexture() {
    textureSuspendCheck().disconnect(this);
    followDevice(false);
}

// Attributes that are missing leave the present settings alone, unlike
// TextureCreateParams::readFromXml.
void BaseTexture::readFromXml(const XMLNode& node) {
    NamedObject::readFromXml(node);
    if (const XMLAttribute* a = attr(node, L"AUTO_SUPEND")) setAutoSuspend(a->asBool(), 0xFFFFFFFFu);
    if (const XMLAttribute* a = attr(node, L"CAN_SUPEND")) canSuspend = a->asBool();
    if (const XMLAttribute* a = attr(node, L"AUTO_SUPEND_TIME")) autoSuspendTime = a->asUnsigned();
}

// Appends to both lists. The loaders call freeNativeTexture first, which empties them; without
// that, each resume would add the same names again.
void BaseTexture::readFilterSettings(const XMLNode& node) {
    if (const XMLAttribute* a = attr(node, L"FILTER_DEFAULT")) filterDefault = a->asBool();
    if (const XMLNode* list = node.findChild(L"APPLY_FILTER"))
        for (unsigned i = 0; i < list->getPropertyCount(); ++i) applyFilter.push_back(list->getProperty(i)->value);
    if (const XMLNode* list = node.findChild(L"DONT_APPLY_FILTER"))
        for (unsigned i = 0; i < list->getPropertyCount(); ++i) dontApplyFilter.push_back(list->getProperty(i)->value);
}

// A time of 0xFFFFFFFF means "keep the present one"; any other is taken even when on does not
// change. The early return and the disconnect keep it to one connection per texture.
void BaseTexture::setAutoSuspend(bool on, uint32_t time) {
    if (time != 0xFFFFFFFFu) autoSuspendTime = time;
    if (on == autoSuspend) return;
    autoSuspend = on;
    textureSuspendCheck().disconnect(this);
    if (on) textureSuspendCheck().connect(this, &BaseTexture::checkAutoSuspend);
}

// Does nothing for a texture whose texels cannot be rebuilt, such as one edited through
// writeLockedTexel, which clears canSuspend.
void BaseTexture::suspendNow() {
    if (suspended || !canSuspend) return;
    suspended = true;
    suspend();
}

void BaseTexture::checkAutoSuspend() {
    if (!autoSuspend || !canSuspend || suspended) return;
    // The unsigned difference stays right when the 32-bit clock wraps: a last use at 0xFFFFFFF0
    // and a clock of 0x10 give an age of 32.
    if (static_cast<uint32_t>(textureClock - lastUse) > autoSuspendTime) suspendNow();
}

// Safe to repeat: an unchanged wish returns early, and the disconnects leave the auto-suspend
// signal alone.
void BaseTexture::followDevice(bool follow) {
    if (follow == followsDevice_) return;
    followsDevice_ = follow;
    textureDeviceLost().disconnect(this);
    textureDeviceReset().disconnect(this);
    if (follow) {
        textureDeviceLost().connect(this, &BaseTexture::onDeviceLost);
        textureDeviceReset().connect(this, &BaseTexture::onDeviceReset);
    }
}

// ---------------------------------------------------------------- Texture2D

Texture2D::Texture2D(const Texture2D& other)
    : BaseTexture(other), sizeKnown(other.sizeKnown), sourceRect(other.sourceRect), width(other.width),
      height(other.height), native_(other.native_), params_(other.params_) {
    // parent_ is not in the initialiser list because setParent also has to count the new
    // reference.
    setParent(other.parent_);
    if (other.followsDevice_) followDevice(true);
}

Texture2D::~Texture2D() {
    native_.reset();
    setParent(nullptr);
}

// The caller owns the copy. Without a picture of its own it shares this texture's texels, so an
// edit to one shows in both.
Texture2D* Texture2D::clone(const NativeTexturePtr& native) const {
    auto* copy = new Texture2D(*this);
    if (native) copy->native_ = native;
    return copy;
}

// The new parent is counted before the old one is let go: if the old parent held the last
// reference to the new one, the reverse order would destroy it. parent_ is changed first as well,
// so it does not point at a dying texture.
void Texture2D::setParent(Texture2D* parent) {
    if (parent == parent_) return;
    if (parent) parent->incRefCount();
    Texture2D* old = parent_;
    parent_ = parent;
    if (old) old->decRefCount();
}

// Drops this texture's hold on the picture; clones and parts that share it keep it alive. It also
// empties filePath, so a caller that still needs the path must copy it first. Loaders pass false
// to stay connected to the device signals.
void Texture2D::freeNativeTexture(bool disconnect) {
    native_.reset();
    created = false;
    applyFilter.clear();
    dontApplyFilter.clear();
    filePath.clear();
    if (disconnect) followDevice(false);
}

void Texture2D::applyPoolRule() {
    if (params_.pool != POOL_DEFAULT) return;
    // What was drawn into a render target cannot be loaded again from a source, so it must not be
    // suspended.
    if (params_.usage & USAGE_RENDERTARGET) {
        canSuspend = false;
        setAutoSuspend(false, 0xFFFFFFFFu);
    }
    // Also when first made inside a resume: such a texture must follow resets too.
    followDevice(true);
}

// Decodes first and replaces native_ only once everything has worked. The stored format may differ
// from the one asked for, and params_.format is set to what is really held.
bool Texture2D::createFromBytes(const std::vector<unsigned char>& bytes, D3DFORMAT format) {
    platform::DecodedImage image;
    if (!platform::decodeImage(bytes, image)) {
        logWarning(L"Texture " + getName() + L": image does not decode");
        return false;
    }
    // A key of 0 switches the test off.
    if (params_.colorKey != 0) {
        // Texels of the key colour become transparent black.
        for (size_t i = 0; i < image.pixels.size(); i += 4) {
            // The decoded bytes lie as blue, green, red, alpha. Alpha is compared too: the key
            // 0xFFFF00FF hits opaque magenta but not a half-transparent one.
            const uint32_t argb = static_cast<uint32_t>(image.pixels[i + 3]) << 24 | image.pixels[i + 2] << 16 |
                                  image.pixels[i + 1] << 8 | image.pixels[i];
            if (argb == params_.colorKey) std::memset(&image.pixels[i], 0, 4);
        }
    }
    const unsigned w = static_cast<unsigned>(image.width), h = static_cast<unsigned>(image.height);
    if (!fitsTexture(w, h)) return false;
    const D3DFORMAT stored = storableFormat(format);
    NativeTexturePtr native;
    if (stored == D3DFMT_A8R8G8B8) {
        // the decoded texels as they are: no second buffer to clear and drop
        native = std::make_shared<NativeTexture>(image.width, image.height, stored, std::move(image.pixels));
    } else {
        // The size was checked above, so this does not give null.
        native = makeNative(w, h, stored);
        const unsigned size = texelSize(native->format);
        for (size_t i = 0; i < static_cast<size_t>(image.width) * image.height; ++i) {
            float c[4];
            readTexelAs(D3DFMT_A8R8G8B8, &image.pixels[i * 4], c);
            writeTexelAs(native->format, &native->bits[i * size], c);
        }
    }
    native_ = std::move(native);
    native_->mipLevels = mipLevelsOf(params_);
    params_.format = native_->format;
    width = static_cast<unsigned>(image.width);
    height = static_cast<unsigned>(image.height);
    params_.requestedWidth = image.width;
    params_.requestedHeight = image.height;
    sourceRect = RECT{0, 0, image.width, image.height};
    created = true;
    return true;
}

void Texture2D::keepHead(const std::wstring& path, std::vector<unsigned char>& bytes) {
    // A head the probe had to complete is the whole file: not kept, it may be large.
    if (bytes.size() > kProbeBytes) return;
    head_ = std::move(bytes);
    headPath_ = path;
}

// Uses the kept head if it belongs to this very path; joining it to another file would spoil the
// image. Used or not, the head is dropped here and its memory freed.
bool Texture2D::readForDecode(const File& file, std::vector<unsigned char>& bytes) {
    bytes.clear();
    if (headPath_ == file.getPath()) bytes = std::move(head_);
    head_ = std::vector<unsigned char>();
    headPath_.clear();
    return file.readRest(bytes);
}

// path must not refer to this texture's own filePath, because the next line empties that;
// recreate() passes a copy.
bool Texture2D::loadFromFile(const std::wstring& path, const TextureCreateParams& params) {
    freeNativeTexture(false);
    params_ = params;
    params_.usage |= USAGE_AUTOGENMIPMAP;
    std::vector<unsigned char> bytes;
    File file(path);
    if (!file.open(path, GOBRegistry::instance().defaultOrder())) return false;
    filePath = path;
    setName(path);
    sourceKind = SOURCE_FILE;
    // A suspended texture reads just the first kProbeBytes; otherwise the file is read for
    // decoding.
    if (suspended ? !file.readPrefix(bytes, kProbeBytes) : !readForDecode(file, bytes)) return false;
    int w = 0, h = 0;
    // A failed probe is not fatal: decoding sets the size itself.
    if (probeSize(file, path, suspended, bytes, w, h)) {
        params_.requestedWidth = w;
        params_.requestedHeight = h;
        width = static_cast<unsigned>(w);
        height = static_cast<unsigned>(h);
        sourceRect = RECT{0, 0, w, h};
    }
    // Without texels, created means that the texture can be resumed. An image that does not decode
    // is noticed at that resume, not here.
    if (suspended) {
        keepHead(path, bytes);
        created = true;
        return true;
    }
    // No format is passed on, so a texture loaded straight from a file is held as A8R8G8B8.
    if (!createFromBytes(bytes, D3DFMT_UNKNOWN)) return false;
    applyPoolRule();
    return created;
}

// Loads the texture a list entry describes. The entry is stored as the source before the file is
// opened, so a load that fails can be tried again from it.
bool Texture2D::loadFromNode(const XMLNode& entry) {
    freeNativeTexture(false);
    readFilterSettings(entry);
    readFromXml(entry);
    if (const XMLNode* info = entry.findChild(L"FILE_INFO")) params_.readFromXml(*info);
    bool clearRgb = false;
    if (const XMLAttribute* a = attr(entry, L"CLEAR_RGB")) clearRgb = a->asBool();
    sourceKind = SOURCE_ENTRY;
    const XMLNode copy(entry); // entry may be our own sourceNode
    sourceNode = copy;
    // Points into the local copy, which has to live until the file has been opened.
    const XMLNode* fileNode = copy.findChild(L"FILE");
    if (!fileNode) return false;
    File file(*fileNode);
    filePath = file.getPath();
    std::vector<unsigned char> bytes;
    if (!file.isOpen() || (suspended ? !file.readPrefix(bytes, kProbeBytes) : !readForDecode(file, bytes))) {
        logWarning(L"Texture " + getName() + L": file missing or unreadable");
        return false;
    }
    int w = 0, h = 0;
    if (probeSize(file, filePath, suspended, bytes, w, h)) {
        params_.requestedWidth = w;
        params_.requestedHeight = h;
        width = static_cast<unsigned>(w);
        height = static_cast<unsigned>(h);
        sourceRect = RECT{0, 0, w, h};
        sizeKnown = true;
    }
    if (suspended) {
        keepHead(filePath, bytes);
        created = true;
        return true;
    }
    // A suspended texture has returned by now; from here on the texels exist and CLEAR_RGB can
    // work on them.
    if (!createFromBytes(bytes, params_.format)) return false;
    sizeKnown = true;
    applyPoolRule();
    if (clearRgb) {
        int pitch = 0;
        uint8_t* bits = nullptr;
        if (lockRect(0, pitch, bits, sourceRect, 0)) {
            for (unsigned y = 0; y < lockedHeight; ++y)
                for (unsigned x = 0; x < lockedWidth; ++x) {
                    float c[4];
                    // Linear filtering mixes in the colour of neighbours even where their alpha is
                    // 0, so that colour is removed. Texels already black are skipped, which
                    // matters beyond speed: a single write clears canSuspend and keeps the texture
                    // in memory for good.
                    if (readLockedTexel(c, x, y) && c[3] == 0.0f && (c[0] != 0 || c[1] != 0 || c[2] != 0)) {
                        const float clear[4] = {0, 0, 0, 0};
                        writeLockedTexel(clear, x, y);
                    }
                }
            unlockRect(0);
        }
    }
    return created;
}

// Makes this texture a rectangle of parent. Without CUT it shares the parent's picture and keeps a
// rectangle into it; with CUT it copies the texels into a picture of its own. The parent is
// counted as a reference in setParent so that the part can be rebuilt from it.
bool Texture2D::loadPartOf(const XMLNode& nodeIn, Texture2D* parent) {
    if (!parent) return false;
    const XMLNode node(nodeIn);
    // Wakes the parent first, because its size and texels are needed below. A suspended part
    // leaves the parent asleep.
    if (!suspended) parent->getNativeTexture();
    freeNativeTexture(false);
    readFilterSettings(node);
    filePath = parent->filePath;
    readFromXml(node);
    bool cut = false, pow2 = true;
    if (const XMLAttribute* a = attr(node, L"CUT")) cut = a->asBool();
    if (const XMLAttribute* a = attr(node, L"POW2")) pow2 = a->asBool();

    // Coordinates from the list are bounded so that sums of two never overflow.
    auto coordinate = [](const XMLAttribute& a) { return std::clamp(a.asInt(), -(1 << 20), 1 << 20); };
    RECT r;
    if (const XMLNode* rectNode = node.findChild(L"TEX_RECT")) {
        // R wins over W and B over H: L 10 with W 20 gives a right edge of 30.
        if (const XMLAttribute* a = attr(*rectNode, L"L")) r.left = coordinate(*a);
        if (const XMLAttribute* a = attr(*rectNode, L"R")) r.right = coordinate(*a);
        else if (const XMLAttribute* a = attr(*rectNode, L"W")) r.right = r.left + coordinate(*a);
        if (const XMLAttribute* a = attr(*rectNode, L"T")) r.top = coordinate(*a);
        if (const XMLAttribute* a = attr(*rectNode, L"B")) r.bottom = coordinate(*a);
        else if (const XMLAttribute* a = attr(*rectNode, L"H")) r.bottom = r.top + coordinate(*a);
    } else {
        bool centreX = false, centreY = false, rightGiven = false, bottomGiven = false;
        if (const XMLAttribute* a = attr(node, L"L")) r.left = coordinate(*a);
        if (const XMLAttribute* a = attr(node, L"T")) r.top = coordinate(*a);
        // Read after L and T, so a centre replaces an edge. It acts as a centre only if W or H is
        // given; otherwise it stays as the left or top edge.
        if (const XMLAttribute* a = attr(node, L"LC")) r.left = coordinate(*a), centreX = true;
        if (const XMLAttribute* a = attr(node, L"TC")) r.top = coordinate(*a), centreY = true;
        if (const XMLAttribute* a = attr(node, L"R")) r.right = coordinate(*a), rightGiven = true;
        if (const XMLAttribute* a = attr(node, L"B")) r.bottom = coordinate(*a), bottomGiven = true;
        if (const XMLAttribute* a = attr(node, L"W")) {
            const int w = coordinate(*a);
            // A given right edge wins over a centre: R 100 with W 30 starts at 70. LC 50 with W 21
            // starts at 40, since the half is cut to 10, and ends at 61.
            if (rightGiven) r.left = r.right - w;
            else if (centreX) r.left = r.left - w / 2, r.right = r.left + w;
            else r.right = r.left + w;
        }
        if (const XMLAttribute* a = attr(node, L"H")) {
            const int h = coordinate(*a);
            if (bottomGiven) r.top = r.bottom - h;
            else if (centreY) r.top = r.top - h / 2, r.bottom = r.top + h;
            else r.bottom = r.top + h;
        }
    }
    // A part never reaches outside its parent.
    if (parent->sizeKnown || parent->created) {
        const int pw = static_cast<int>(parent->width), ph = static_cast<int>(parent->height);
        const RECT asked = r;
        // left is bounded before right because it is the lower bound there. In a parent 256 wide,
        // 200..300 becomes 200..256, and 300..400 shrinks to the empty 256..256.
        r.left = std::clamp(r.left, 0, pw);
        r.right = std::clamp(r.right, r.left, pw);
        r.top = std::clamp(r.top, 0, ph);
        r.bottom = std::clamp(r.bottom, r.top, ph);
        if (asked.left != r.left || asked.right != r.right || asked.top != r.top || asked.bottom != r.bottom)
            logWarning(L"Texture part " + getName() + L" cut to its parent");
    }

    // Starts from the parent's parameters. FILE_INFO replaces them as a whole, hence the format is
    // put back if the node names none.
    params_ = parent->params_;
    if (const XMLNode* info = node.findChild(L"FILE_INFO")) {
        params_.readFromXml(*info);
        if (params_.format == D3DFMT_UNKNOWN) params_.format = parent->params_.format;
    }
    // Without a known parent size the rectangle was not bounded and may be reversed; that counts
    // as empty.
    width = static_cast<unsigned>(std::max(0, static_cast<int>(r.right - r.left)));
    height = static_cast<unsigned>(std::max(0, static_cast<int>(r.bottom - r.top)));
    params_.requestedWidth = static_cast<int>(width);
    params_.requestedHeight = static_cast<int>(height);

    if (suspended) {
        created = true;
        // A cut part's rectangle will start at 0,0 of its own picture and is not set yet. Leaving
        // sizeKnown false makes getRect resume the texture first.
        sizeKnown = !cut;
        if (!cut) sourceRect = r;
    } else if (!cut) {
        // The shared picture stays alive through this reference even when the parent is suspended.
        native_ = parent->native_;
        sourceRect = r;
        created = native_ != nullptr;
        sizeKnown = true;
    } else {
        // A part of 100 by 60 gets a 128 by 64 picture; the extra texels stay zero and sourceRect
        // covers just 100 by 60.
        const unsigned texW = pow2 ? nextPowerOfTwo(width) : width;
        const unsigned texH = pow2 ? nextPowerOfTwo(height) : height;
        NativeTexturePtr own = makeNative(texW, texH, params_.format);
        const NativeTexturePtr& from = parent->native_;
        if (!own || !from) {
            created = false;
        } else {
            const unsigned fromSize = texelSize(from->format), ownSize = texelSize(own->format);
            for (unsigned y = 0; y < height; ++y)
                for (unsigned x = 0; x < width; ++x) {
                    float c[4];
                    readTexelAs(from->format, &from->bits[(r.top + y) * from->pitch + (r.left + x) * fromSize], c);
                    writeTexelAs(own->format, &own->bits[y * own->pitch + x * ownSize], c);
                }
            native_ = std::move(own);
            native_->mipLevels = (params_.usage & USAGE_AUTOGENMIPMAP) ? 0 : 1;
            sourceRect = RECT{0, 0, static_cast<int32_t>(width), static_cast<int32_t>(height)};
            created = sizeKnown = true;
        }
    }
    // Recorded even when the part could not be made, so that recreate() knows what to build.
    sourceKind = SOURCE_PART;
    sourceNode = node;
    setParent(parent);
    if (created && !suspended) applyPoolRule();
    return created;
}

// For a suspended texture this only records the wish; recreate() later passes the same values in
// again from params_.
bool Texture2D::createEmpty(unsigned w, unsigned h, unsigned mips, unsigned usage, D3DFORMAT format, unsigned pool) {
    freeNativeTexture(false);
    params_.usage = usage;
    params_.format = format;
    params_.pool = pool;
    params_.mipLevels = mips;
    width = w;
    height = h;
    params_.requestedWidth = static_cast<int>(w);
    params_.requestedHeight = static_cast<int>(h);
    sourceKind = SOURCE_EMPTY;
    sizeKnown = true;
    sourceRect = RECT{0, 0, static_cast<int32_t>(w), static_cast<int32_t>(h)};
    if (suspended) {
        created = true;
        return true;
    }
    // With automatic mipmaps the picture is rounded up to powers of two, while width, height and
    // sourceRect keep the size asked for: 100 wide is stored in 128.
    const bool round = (usage & USAGE_AUTOGENMIPMAP) != 0;
    native_ = makeNative(round ? nextPowerOfTwo(w) : w, round ? nextPowerOfTwo(h) : h, format);
    if (!native_) return false;
    native_->mipLevels = mipLevelsOf(params_);
    created = true;
    applyPoolRule();
    return true;
}

// A known size is answered without loading any texels. suspended must be cleared before resume(),
// because the loaders read it to choose between probing and decoding. A texture that is not
// suspended is left alone, so a failed load is not tried again at each access.
void Texture2D::resumeIfNeeded(bool needSize) {
    const bool missing = needSize ? !sizeKnown : !native_;
    if (missing && suspended) {
        suspended = false;
        resume();
    }
}

unsigned Texture2D::getWidth() {
    resumeIfNeeded(true);
    return width;
}

unsigned Texture2D::getHeight() {
    resumeIfNeeded(true);
    return height;
}

RECT Texture2D::getRect() {
    resumeIfNeeded(true);
    lastUse = textureClock;
    return sourceRect;
}

// The pointer itself is never null, but the picture it leads to may be; callers have to test both
// levels, as lockRect does. The call counts as a use and postpones auto-suspension.
const NativeTexturePtr* Texture2D::getNativeTexture() {
    resumeIfNeeded(false);
    lastUse = textureClock;
    return &native_;
}

// A locked texture keeps its texels because lockedBits points into them. Memory is freed only when
// no clone or part shares the picture.
void Texture2D::suspend() {
    if (created && !locked) native_.reset();
}

// Runs the loader that made the texture once more. The source node is copied first, since the
// loaders assign sourceNode while still reading from their argument.
void Texture2D::recreate() {
    const XMLNode source(sourceNode);
    switch (sourceKind) {
    case SOURCE_ENTRY: loadFromNode(source); break;
    case SOURCE_PART: loadPartOf(source, parent_); break;
    case SOURCE_EMPTY:
        createEmpty(static_cast<unsigned>(params_.requestedWidth), static_cast<unsigned>(params_.requestedHeight),
                    params_.mipLevels, params_.usage, params_.format, params_.pool);
        break;
    case SOURCE_FILE: {
        // Copied because loadFromFile empties filePath before it opens the file.
        const std::wstring path = filePath;
        loadFromFile(path, TextureCreateParams());
        break;
    }
    default: break;
    }
}

void Texture2D::resume() {
    reloading = true;
    recreate();
    // The time the loading took is no step of the game.
    PerfTimer& clock = VelkorEngine::instance().getPerfTimer();
    clock.update();
    clock.update();
    reloading = false;
}

// lost is set before the listeners are told and makes onDeviceReset act; a reset without a loss
// changes nothing.
void Texture2D::onDeviceLost() {
    native_.reset();
    lost = true;
    onLost.emit(this);
}

void Texture2D::onDeviceReset() {
    if (!lost) return;
    lost = false;
    reloading = true;
    recreate();
    reloading = false;
    // Sent whether or not the rebuild worked, so listeners should look at the texture and not
    // assume that it has texels.
    onRestored.emit(this);
}

// Gives direct access to the picture's level 0, waking the texture if needed. The rectangle is in
// the picture's coordinates and may be empty, but must not be reversed or reach outside. While one
// lock is held, another is refused.
bool Texture2D::lockRect(unsigned level, int& pitch, uint8_t*& bits, const RECT& rect, unsigned) {
    if (!created || locked || level != 0) return false;
    const NativeTexturePtr* native = getNativeTexture();
    if (!native || !*native) return false;
    NativeTexture& n = **native;
    if (rect.left < 0 || rect.top < 0 || rect.right > n.width || rect.bottom > n.height || rect.left > rect.right ||
        rect.top > rect.bottom)
        return false;
    pitch = n.pitch;
    bits = n.bits.data() + static_cast<size_t>(rect.top) * n.pitch + static_cast<size_t>(rect.left) * texelSize(n.format);
    // The pitch is that of the whole picture, so stepping down a row works for a small rectangle
    // too. The locked read and write calls count x and y from the rectangle's corner: locked at
    // 10,20, their 0,0 is texel 10,20.
    lockedPitch = pitch;
    lockedBits = bits;
    lockedRect = rect;
    lockedWidth = static_cast<unsigned>(rect.right - rect.left);
    lockedHeight = static_cast<unsigned>(rect.bottom - rect.top);
    locked = true;
    return true;
}

bool Texture2D::unlockRect(unsigned level) {
    if (!created || !native_ || level != 0) return false;
    locked = false;
    // Makes the next deviceTexture() call upload the picture again, for whoever shares it.
    native_->dirty = true;
    return true;
}

bool Texture2D::readLockedTexel(float rgba[4], unsigned x, unsigned y) const {
    if (!created || !locked || x >= lockedWidth || y >= lockedHeight || !native_) return false;
    return readTexelAs(native_->format, lockedBits + static_cast<size_t>(y) * lockedPitch + x * texelSize(native_->format),
                       rgba);
}

bool Texture2D::writeLockedTexel(const float rgba[4], unsigned x, unsigned y) {
    if (!created || !locked || x >= lockedWidth || y >= lockedHeight || !native_) return false;
    canSuspend = false; // the texels no longer match the source
    return writeTexelAs(native_->format,
                        lockedBits + static_cast<size_t>(y) * lockedPitch + x * texelSize(native_->format), rgba);
}

// uv runs from 0 to 1 across the locked rectangle. Mode 0 takes the nearest lower texel, 1 blends
// 2 by 2 texels, and other modes use a Catmull-Rom curve over 4 by 4.
bool Texture2D::sampleLockedTexel(float rgba[4], const float uv[2], int mode) const {
    if (!created || !locked || lockedWidth == 0 || lockedHeight == 0) return false;
    // There is no half-texel shift: in a rectangle 4 wide, u 0.5 gives 2.0, which is exactly texel
    // 2 with no blending.
    const float fx = static_cast<float>(lockedWidth) * uv[0], fy = static_cast<float>(lockedHeight) * uv[1];
    const int lastX = static_cast<int>(lockedWidth) - 1, lastY = static_cast<int>(lockedHeight) - 1;
    // Clamped on both sides: coordinates below 0 take the first texel.
    const int ix = std::clamp(static_cast<int>(std::floor(fx)), 0, lastX);
    const int iy = std::clamp(static_cast<int>(std::floor(fy)), 0, lastY);
    const float tx = std::clamp(fx - std::floor(fx), 0.0f, 1.0f), ty = std::clamp(fy - std::floor(fy), 0.0f, 1.0f);
    // Neighbours beyond an edge repeat the edge texel, so the blends need no special case there.
    auto at = [&](int x, int y, float c[4]) {
        return readLockedTexel(c, static_cast<unsigned>(std::clamp(x, 0, lastX)),
                               static_cast<unsigned>(std::clamp(y, 0, lastY)));
    };
    if (mode == 0) return at(ix, iy, rgba);
    if (mode == 1) {
        float a[4], b[4], c[4], d[4];
        if (!at(ix, iy, a) || !at(ix + 1, iy, b) || !at(ix, iy + 1, c) || !at(ix + 1, iy + 1, d)) return false;
        for (int i = 0; i < 4; ++i) {
            const float top = a[i] + (b[i] - a[i]) * tx, bottom = c[i] + (d[i] - c[i]) * tx;
            rgba[i] = top + (bottom - top) * ty;
        }
        return true;
    }
    // Passes through p1 at s 0 and p2 at s 1. It may overshoot: 0, 1, 1, 0 gives 1.125 halfway, so
    // results can leave the range of the texels.
    auto catmullRom = [](float p0, float p1, float p2, float p3, float s) {
        const float s2 = s * s, s3 = s2 * s;
        return 0.5f * (2 * p1 + (p2 - p0) * s + (2 * p0 - 5 * p1 + 4 * p2 - p3) * s2 + (3 * p1 - p0 - 3 * p2 + p3) * s3);
    };
    // Blends the four rows across by tx first, then the four results down by ty.
    float rows[4][4];
    for (int r = 0; r < 4; ++r) {
        float t[4][4];
        for (int k = 0; k < 4; ++k)
            if (!at(ix - 1 + k, iy - 1 + r, t[k])) return false;
        for (int i = 0; i < 4; ++i) rows[r][i] = catmullRom(t[0][i], t[1][i], t[2][i], t[3][i], tx);
    }
    for (int i = 0; i < 4; ++i) rgba[i] = catmullRom(rows[0][i], rows[1][i], rows[2][i], rows[3][i], ty);
    return true;
}

// Does not wake a suspended texture but returns false. It locks a single texel, which is then 0,0
// of the lock.
bool Texture2D::readTexel(float rgba[4], unsigned x, unsigned y) {
    if (!created || locked || suspended || !native_) return false;
    if (x >= static_cast<unsigned>(native_->width) || y >= static_cast<unsigned>(native_->height)) return false;
    int pitch = 0;
    uint8_t* bits = nullptr;
    const RECT one{static_cast<int32_t>(x), static_cast<int32_t>(y), static_cast<int32_t>(x + 1),
                   static_cast<int32_t>(y + 1)};
    if (!lockRect(0, pitch, bits, one, LOCK_READONLY)) return false;
    const bool ok = readLockedTexel(rgba, 0, 0);
    locked = false; // read-only: nothing to upload
    return ok;
}

// Unlike readTexel, this may wake the texture through lockRect. It locks and unlocks for one
// texel; for many, lock a rectangle once and use writeLockedTexel.
bool Texture2D::writeTexel(const float rgba[4], unsigned x, unsigned y) {
    if (!created || locked || x >= width || y >= height) return false;
    int pitch = 0;
    uint8_t* bits = nullptr;
    const RECT one{static_cast<int32_t>(x), static_cast<int32_t>(y), static_cast<int32_t>(x + 1),
                   static_cast<int32_t>(y + 1)};
    if (!lockRect(0, pitch, bits, one, LOCK_DISCARD)) return false;
    const bool ok = writeLockedTexel(rgba, 0, 0);
    unlockRect(0);
    return ok;
}

} // namespace Velkor
