/*
 * Keeps a separate flip-book frame series for each viewing angle and plays the one nearest to the
 * requested angle. The series come from the XML, either as ANGLE elements naming known textures or
 * as LOAD_PARAMS elements that build file names from a pattern and load the images. Reading
 * appends to one list of entries, and setAngle then copies the chosen entry's frames into the
 * frame list inherited from Texture2DAnimation. Entries must therefore be read before an angle is
 * chosen, and whatever rebuilds the list must choose again.
 */
#include "TextureAnimation360.h"

#include "Logger.h"
#include "MarkupValues.h"
#include "Texture.h"
#include "TextFormat.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace Velkor {

namespace {

constexpr unsigned MAX_ANGLES = 1024, MAX_FILES = 256;
constexpr int MAX_CELLS = 4096;

// Integer grid cells: RECT_START (missing values from the base rectangle), columns, order.
std::vector<RECT> integerGrid(const XMLNode& params, const RECT& base) {
    // A count of zero or less gives no cells; at least one column is forced because the index is
    // divided by it below.
    const int count = std::clamp(readInt(params, L"ANZ_FRAMES", 1), 0, MAX_CELLS);
    const int columns = std::max(readInt(params, L"SPALTEN", 1), 1);
    const bool reverse = readBool(params, L"REVERSE", false);
    int64_t edges[4] = {base.left, base.top, base.right, base.bottom};
    if (const XMLAttribute* start = params.findAttribute(L"RECT_START")) {
        const std::vector<double> values = readNumberList(start->getValue());
        for (size_t i = 0; i < values.size() && i < 4; ++i)
            edges[i] = static_cast<int64_t>(std::clamp(values[i], -1048576.0, 1048576.0));
    }
    // The starting rectangle is cell 0 and also sets the cell size. 64-bit arithmetic is needed:
    // edges up to 1048576 either way times thousands of cells exceed 32 bits before the clamp.
    const int64_t w = edges[2] - edges[0], h = edges[3] - edges[1];
    std::vector<RECT> cells;
    for (int i = 0; i < count; ++i) {
        // Cells run row by row. With a 64x64 start at 0,0 and 4 columns, k = 5 is column 1, row 1,
        // so 64,64,128,128. Reversing 6 cells visits k = 5 first.
        const int k = reverse ? count - 1 - i : i;
        const int64_t c = k % columns, r = k / columns;
        auto clampInt = [](int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
        cells.push_back(RECT{clampInt(edges[0] + c * w), clampInt(edges[1] + r * h), clampInt(edges[0] + (c + 1) * w),
                             clampInt(edges[1] + (r + 1) * h)});
    }
    return cells;
}

} // namespace

// Returns an empty string on any failure, which callers must check. The angle is wrapped and its
// fraction cut off before formatting, so -10 gives 350 and 365.9 gives 5.
std::wstring seriesFileName(const std::wstring& pattern, float angle, unsigned fileIndex) {
    if (!std::isfinite(angle)) return {};
    double wrapped = std::fmod(static_cast<double>(angle), 360.0);
    if (wrapped < 0) wrapped += 360.0;
    const unsigned whole = static_cast<unsigned>(wrapped);
    const textformat::Arg args[] = {textformat::Arg(whole), textformat::Arg(fileIndex)};
    const std::string why = textformat::mismatch(std::wstring_view(pattern), args);
    bool integers = why.empty();
    // Both values must go to integer conversions.
    if (integers)
        for (size_t i = 0; i + 1 < pattern.size(); ++i)
            if (pattern[i] == L'%') {
                if (pattern[i + 1] == L'%') {
                    ++i;
                    continue;
                }
                // Skips flags, width, precision and length modifiers to reach the conversion
                // letter. A '*' width is not in the set, so it stops the scan and the pattern is
                // refused.
                size_t j = i + 1;
                while (j < pattern.size() && std::wcschr(L"-+ 0#123456789.hlLzjtI", pattern[j])) ++j;
                if (j >= pattern.size() || !std::wcschr(L"diuoxXc", pattern[j])) integers = false;
                i = j;
            }
    if (!integers) {
        logWarning(L"Animation series: file pattern \"" + pattern + L"\" does not take two integers");
        return {};
    }
    textformat::Options options;
    options.maxLength = 1024;
    std::optional<std::wstring> name = textformat::format(std::wstring_view(pattern), args, options);
    if (!name || name->size() > 1023) {
        logWarning(L"Animation series: file name from \"" + pattern + L"\" too long");
        return {};
    }
    return *name;
}

// Virtual calls made while the base is being constructed do not reach this class, so the angles
// are read here.
Texture2DAnimation360::Texture2DAnimation360(const XMLNode& node) : Texture2DAnimation(node) { readAngles(node); }

Texture2DAnimation360::Texture2DAnimation360(const Texture2DAnimation360& other)
    : Texture2DAnimation(other), angles(other.angles), currentAngle(other.currentAngle),
      currentEntry(other.currentEntry) {}

Texture2DAnimation* Texture2DAnimation360::clone() const {
    auto* copy = new Texture2DAnimation360(*this);
    if (copy->reloadOnClone) copy->reload();
    // A reload has emptied the copy's entries and reset its angle to 0, so the source's angle is
    // applied again to select the frames.
    copy->setAngle(currentAngle);
    return copy;
}

void Texture2DAnimation360::readFromXml(const XMLNode& node) {
    Texture2DAnimation::readFromXml(node);
    readAngles(node);
}

// Entries are dropped before the base reloads because readAngles only appends; old ones would
// otherwise stay beside new ones.
void Texture2DAnimation360::reload() {
    angles.clear();
    currentEntry = -1;
    currentAngle = 0;
    Texture2DAnimation::reload();
}

void Texture2DAnimation360::readAngles(const XMLNode& node) {
    for (const XMLNode* child : node.children) {
        if (child->name != L"ANGLE") continue;
        AnimationAngle entry;
        entry.angle = readFloat(*child, L"ANGLE", 0);
        for (const XMLNode* series : child->children) {
            if (series->name != L"FRAMES") continue;
            const XMLAttribute* name = series->findAttribute(L"TEXTUR");
            Texture2D* texture = name ? findTexture(name->getValue()) : nullptr;
            if (!texture) continue;
            const RECT whole = texture->getRect();
            const XMLNode* params = series->findChild(L"FRAME_PARAMS");
            if (!params) {
                entry.frames.emplace_back(texture, whole);
                continue;
            }
            for (const RECT& cell : integerGrid(*params, whole)) entry.frames.emplace_back(texture, cell);
        }
        // The first frame of the last ANGLE element that has frames decides the size, unless
        // DESIRED_SIZE overrides it below.
        if (!entry.frames.empty()) {
            width = static_cast<float>(entry.frames.front().rect.right - entry.frames.front().rect.left);
            height = static_cast<float>(entry.frames.front().rect.bottom - entry.frames.front().rect.top);
        }
        angles.push_back(std::move(entry));
    }
    for (const XMLNode* child : node.children) {
        if (child->name != L"LOAD_PARAMS") continue;
        const std::wstring pattern = readText(*child, L"FILE");
        const float startAngle = readFloat(*child, L"START_ANGLE", 0);
        const float step = readFloat(*child, L"INC_ANGLE", 10);
        // The defaults, 36 angles in steps of 10, cover the full circle.
        const unsigned angleCount = std::min<unsigned>(
            child->findAttribute(L"ANZ_ANGLES") ? child->findAttribute(L"ANZ_ANGLES")->asUnsigned() : 36, MAX_ANGLES);
        const unsigned fileCount = std::min<unsigned>(
            child->findAttribute(L"ANZ_FRAMES") ? child->findAttribute(L"ANZ_FRAMES")->asUnsigned() : 10, MAX_FILES);
        const XMLAttribute* canSuspend = child->findAttribute(L"CAN_SUSPEND");
        const XMLAttribute* autoSuspend = child->findAttribute(L"AUTO_SUSPEND");
        const XMLNode* params = child->findChild(L"FRAME_PARAMS");
        for (unsigned a = 0; a < angleCount; ++a) {
            AnimationAngle entry;
            entry.angle = static_cast<float>(a) * step + startAngle;
            for (unsigned f = 0; f < fileCount; ++f) {
                const std::wstring file = seriesFileName(pattern, entry.angle, f);
                // An unusable name ends this angle's files, while an image that fails to load is
                // skipped alone.
                if (file.empty()) break;
                auto* texture = new Texture2D();
                if (!texture->loadFromFile(file, TextureCreateParams())) {
                    texture->decRefCount();
                    continue;
                }
                if (canSuspend) texture->canSuspend = canSuspend->asBool();
                if (autoSuspend) {
                    // No numbers means on with 5000; a first value of 0 turns it off, and a second
                    // replaces the 5000.
                    const std::vector<double> v = readNumberList(autoSuspend->getValue());
                    const bool on = v.empty() || v[0] != 0;
                    const double ms = v.size() > 1 ? std::clamp(v[1], 0.0, 4294967295.0) : 5000.0;
                    texture->setAutoSuspend(on, static_cast<uint32_t>(ms));
                }
                const RECT whole = texture->getRect();
                // With RECT_START the image is cut into cells, and edges missing from it count as
                // 0. Without it, the whole image is repeated ANZ_FRAMES times.
                if (params && params->findAttribute(L"RECT_START")) {
                    for (const RECT& cell : integerGrid(*params, RECT{0, 0, 0, 0})) entry.frames.emplace_back(texture, cell);
                } else {
                    const int count = params ? std::clamp(readInt(*params, L"ANZ_FRAMES", 1), 0, MAX_CELLS) : 1;
                    for (int j = 0; j < count; ++j) entry.frames.emplace_back(texture, whole);
                }
                // The frames hold their own references, so the one from creation is given up here.
                texture->decRefCount();
            }
            // Angles for which nothing loaded are left out, so setAngle cannot pick them.
            if (!entry.frames.empty()) angles.push_back(std::move(entry));
        }
    }
    // Must follow both loops, since setAngle searches the finished list.
    if (const XMLAttribute* a = node.findAttribute(L"ANGLE")) setAngle(a->asFloat());
    if (const XMLAttribute* a = node.findAttribute(L"DESIRED_SIZE")) {
        const std::vector<double> values = readNumberList(a->getValue());
        if (!values.empty()) width = static_cast<float>(values[0]);
        if (values.size() > 1) height = static_cast<float>(values[1]);
    }
}

void Texture2DAnimation360::setAngle(float degrees) {
    if (!std::isfinite(degrees)) return;
    float a = std::fmod(degrees, 360.f);
    if (a < 0) a += 360.f;
    // A tiny negative angle plus 360 can round to exactly 360 in float.
    if (a >= 360.f) a = 0;
    currentAngle = a;
    float best = FLT_MAX;
    int found = -1;
    for (size_t i = 0; i < angles.size(); ++i) {
        const float distance = std::fabs(angles[i].angle - a);
        // The strict comparison lets the earlier entry win a tie: with entries at 0 and 10, a
        // request for 5 picks 0.
        if (distance < best) {
            best = distance;
            found = static_cast<int>(i);
        }
    }
    currentEntry = found;
    // With no entries the present frames stay. The play position is not touched, so a turn does
    // not restart the animation.
    if (found >= 0) frames = angles[static_cast<size_t>(found)].frames;
}

} // namespace Velkor
