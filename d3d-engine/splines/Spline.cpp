/*
 * Builds curves from markup and evaluates them at a float parameter whose whole part picks a
 * control point and whose fraction is the way to the next. Markup becomes control points; rebuild
 * then derives phantom points beyond both ends, the length, directions and frames, and emits
 * changed. evaluateAt looks up the point under t and lets that point's slots interpolate their
 * masked channels, reading neighbours through pointAt. The distance and ground-plane queries build
 * on the same points. Since phantoms and length are derived, edits made through getControlPoints
 * need a rebuild before the curve is evaluated again.
 */
#include "Spline.h"

#include "Files.h"
#include "Logger.h"

#include <cmath>
#include <cstdlib>
#include <cwchar>
#include <limits>

namespace Velkor {

namespace {

// Parameters far outside any curve are held here before truncation, so the
// index arithmetic cannot overflow.
constexpr float kParamLimit = 1073741824.0f;

// Truncates toward zero: 2.7 gives 2 and -0.5 gives 0. Infinities go to the limit of their sign
// and NaN to 0, because casting an unrepresentable float to int is undefined.
int truncateParam(float t) {
    if (!std::isfinite(t)) return t > 0 ? static_cast<int>(kParamLimit) : (t < 0 ? -static_cast<int>(kParamLimit) : 0);
    if (t > kParamLimit) t = kParamLimit;
    if (t < -kParamLimit) t = -kParamLimit;
    return static_cast<int>(t);
}

std::vector<std::wstring> splitWords(const std::wstring& text) {
    std::vector<std::wstring> words;
    std::wstring word;
    for (wchar_t c : text) {
        if (c == L' ' || c == L'\t' || c == L'\r' || c == L'\n') {
            if (!word.empty()) words.push_back(word);
            word.clear();
        } else {
            word += c;
        }
    }
    if (!word.empty()) words.push_back(word);
    return words;
}

float readFloat(const std::wstring& text) {
    return static_cast<float>(std::wcstod(text.c_str(), nullptr));
}

// Unsigned base 10 as the markup reads it: "-1" wraps to all ones.
uint32_t readUnsigned(const std::wstring& text) {
    const unsigned long long value = std::wcstoull(text.c_str(), nullptr, 10);
    return static_cast<uint32_t>(value);
}

// The clamp to int keeps the result the same whether long has 32 or 64 bits. Text without a
// leading number reads as 0, which names the first point.
long readIndex(const std::wstring& text) {
    const long long value = std::wcstoll(text.c_str(), nullptr, 10);
    if (value > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    if (value < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
    return static_cast<long>(value);
}

// An absent attribute leaves its component alone, which lets a CONTROLPOINT override part of what
// DEFAULT set.
void readVector(const XMLNode& element, D3DXVECTOR3& target) {
    if (const XMLAttribute* a = element.findAttribute(L"X")) target.x = a->asFloat();
    if (const XMLAttribute* a = element.findAttribute(L"Y")) target.y = a->asFloat();
    if (const XMLAttribute* a = element.findAttribute(L"Z")) target.z = a->asFloat();
}

// Missing words keep the target's components: "2 3" sets x and y and leaves z as it was. Words
// after the third are ignored.
void readTriple(const XMLAttribute* attribute, D3DXVECTOR3& target) {
    if (!attribute) return;
    const std::vector<std::wstring> words = splitWords(attribute->value);
    float* fields[3] = {&target.x, &target.y, &target.z};
    for (size_t i = 0; i < words.size() && i < 3; ++i) *fields[i] = readFloat(words[i]);
}

bool readBool(const XMLAttribute* attribute, bool fallback) { return attribute ? attribute->asBool() : fallback; }

// Channel indices run in threes, in the bit order of SplineChannel: index / 3 picks the vector and
// index % 3 the component. Channel 7 is normal.y, matching the bit 1 << 7 of SPLINE_NORM_Y.
D3DXVECTOR3* fieldOf(SplinePoint& point, int index) {
    switch (index / 3) {
    case 0: return &point.position;
    case 1: return &point.direction;
    case 2: return &point.normal;
    case 3: return &point.binormal;
    default: return &point.userData;
    }
}

// Derives binormal and normal from the direction, so the direction must be set first. The binormal
// lies in the ground plane, at right angles to the direction: (0, 0, 1) gives binormal (-1, 0, 0)
// and normal (0, 1, 0). It is not normalized again, so on a slope it is shorter than one: (0, 3,
// 4) has the unit (0, 0.6, 0.8) and the binormal (-0.8, 0, 0).
void setFrameFromDirection(SplinePoint& point) {
    D3DXVECTOR3 unit;
    D3DXVec3Normalize(&unit, &point.direction);
    point.binormal = D3DXVECTOR3(-unit.z, 0, unit.x);
    D3DXVec3Cross(&point.normal, &point.binormal, &unit);
}

// Channels outside the mask keep what result already holds, which is how several slots build up
// one point.
void copyMasked(SplinePoint& result, const SplinePoint& source, uint32_t mask) {
    for (int c = 0; c < kSplineChannelCount; ++c)
        if (mask & (1u << c)) result.setChannel(c, source.channel(c));
}

// Copies flags and interpolation slots but none of the fifteen channels, so an averaged point can
// keep its own values and still behave like one of its sources.
void copySlots(SplinePoint& target, const SplinePoint& source) {
    target.flags = source.flags;
    for (int s = 0; s < kSplineSlotCount; ++s) {
        target.interpolator[s] = source.interpolator[s];
        target.interpolationType[s] = source.interpolationType[s];
        target.channelMask[s] = source.channelMask[s];
        target.param[s] = source.param[s];
    }
}

} // namespace

// The match is exact, including case. A vector word yields three bits, so words can be or-ed into
// one mask: POS_X and DIR together give 0x0001 | 0x0038 = 0x0039.
uint32_t splineChannelBits(const std::wstring& word) {
    static const struct {
        const wchar_t* word;
        uint32_t bits;
    } table[] = {{L"POS_X", SPLINE_POS_X},       {L"POS_Y", SPLINE_POS_Y},       {L"POS_Z", SPLINE_POS_Z},
                 {L"POS", SPLINE_POS},           {L"DIR_X", SPLINE_DIR_X},       {L"DIR_Y", SPLINE_DIR_Y},
                 {L"DIR_Z", SPLINE_DIR_Z},       {L"DIR", SPLINE_DIR},           {L"NORM_X", SPLINE_NORM_X},
                 {L"NORM_Y", SPLINE_NORM_Y},     {L"NORM_Z", SPLINE_NORM_Z},     {L"NORM", SPLINE_NORM},
                 {L"BINORM_X", SPLINE_BINORM_X}, {L"BINORM_Y", SPLINE_BINORM_Y}, {L"BINORM_Z", SPLINE_BINORM_Z},
                 {L"BINORM", SPLINE_BINORM},     {L"USERDATA_X", SPLINE_USERDATA_X}, {L"USERDATA_Y", SPLINE_USERDATA_Y},
                 {L"USERDATA_Z", SPLINE_USERDATA_Z}, {L"USERDATA", SPLINE_USERDATA}};
    for (const auto& entry : table)
        if (word == entry.word) return entry.bits;
    return 0;
}

// A fresh point already has one active slot that covers the fifteen channels linearly, so points
// whose markup has no INTERPOL_TYPE still interpolate.
SplinePoint::SplinePoint() {
    interpolator[0] = &Spline::interpolateLinear;
    interpolationType[0] = SPLINE_INTERPOLATE_NONE;
    channelMask[0] = SPLINE_ALL_CHANNELS;
}

// The const_cast lets reading and writing share fieldOf; the field is only read here.
float SplinePoint::channel(int index) const {
    const D3DXVECTOR3* field = fieldOf(const_cast<SplinePoint&>(*this), index);
    return index % 3 == 0 ? field->x : (index % 3 == 1 ? field->y : field->z);
}

void SplinePoint::setChannel(int index, float value) {
    D3DXVECTOR3* field = fieldOf(*this, index);
    (index % 3 == 0 ? field->x : (index % 3 == 1 ? field->y : field->z)) = value;
}

// Can be applied several times to one point, later elements overriding earlier ones. INTERPOL_TYPE
// children match slots by position: with two in DEFAULT and one in the control point, slot 0 is
// replaced and slot 1 from DEFAULT stays active.
void SplinePoint::readFromXml(const XMLNode& element) {
    if (const XMLNode* position = element.findChild(L"POSITION")) readVector(*position, this->position);
    if (const XMLNode* user = element.findChild(L"USERDATA")) readVector(*user, userData);
    if (const XMLNode* flag = element.findChild(L"FLAG")) flags.readFromXml(*flag);

    int slotCount = element.countChildren(L"INTERPOL_TYPE");
    if (slotCount > kSplineSlotCount) slotCount = kSplineSlotCount;
    for (int s = 0; s < slotCount; ++s) {
        const XMLNode* slot = element.findChild(L"INTERPOL_TYPE", s);
        if (!slot) break;
        // Set before the type is compared, so that a slot with an unknown type word still has an
        // interpolator. A null one would end the slot loop in evaluateAt.
        interpolator[s] = &Spline::interpolateLinear;
        const XMLAttribute* typeAttribute = slot->findAttribute(L"TYPE");
        const std::wstring type = typeAttribute ? typeAttribute->value : std::wstring(L"LINEAR");
        if (type == L"LINEAR") {
            interpolationType[s] = SPLINE_INTERPOLATE_LINEAR;
        } else if (type == L"LINEAR+") {
            interpolator[s] = &Spline::interpolateLinearPlus;
            interpolationType[s] = SPLINE_INTERPOLATE_LINEAR_PLUS;
        } else if (type == L"CATMULL") {
            interpolator[s] = &Spline::interpolateCatmull;
            interpolationType[s] = SPLINE_INTERPOLATE_CATMULL;
        } else if (type == L"CATMULL+") {
            interpolator[s] = &Spline::interpolateCatmullPlus;
            interpolationType[s] = SPLINE_INTERPOLATE_CATMULL_PLUS;
        } else if (type == L"NONE") {
            interpolator[s] = &Spline::interpolateNone;
            interpolationType[s] = SPLINE_INTERPOLATE_NONE;
        }
        if (const XMLAttribute* paramAttribute = slot->findAttribute(L"PARAM")) param[s] = paramAttribute->asFloat();
        // The mask starts from nothing, since the slot may hold one from DEFAULT or the
        // constructor's full mask. Without any known channel word it stays 0 and evaluateAt skips
        // the slot.
        channelMask[s] = 0;
        for (const XMLProperty* item : slot->properties)
            for (const std::wstring& word : splitWords(item->value)) channelMask[s] |= splineChannelBits(word);
    }
}

Spline::Spline() { rebuild(); }

Spline::Spline(const XMLNode& element) : Spline(element, 0) {}

Spline::Spline(const XMLNode& element, int averageDepth) : NamedObject(element) {
    buildFromMarkup(element, averageDepth);
}

// The changed signal is not in the list, so a copy starts without the listeners of its source.
Spline::Spline(const Spline& other)
    : NamedObject(other), points_(other.points_), phantomsBefore_(other.phantomsBefore_),
      phantomsAfter_(other.phantomsAfter_), length_(other.length_), loop_(other.loop_), average_(other.average_),
      reloadable_(other.reloadable_), definition_(other.definition_) {}

// Leaves changed alone: listeners of this object stay connected, and the assignment itself does
// not notify them.
Spline& Spline::operator=(const Spline& other) {
    if (this == &other) return *this;
    NamedObject::operator=(other);
    points_ = other.points_;
    phantomsBefore_ = other.phantomsBefore_;
    phantomsAfter_ = other.phantomsAfter_;
    length_ = other.length_;
    loop_ = other.loop_;
    average_ = other.average_;
    reloadable_ = other.reloadable_;
    definition_ = other.definition_;
    return *this;
}

Spline::~Spline() = default;

void Spline::resetPoint(SplinePoint& point) { point = SplinePoint(); }

// Later steps rely on earlier ones: control points are read first, a shape import then overwrites
// or creates points, parameter groups address the result by index, and rebuild derives the rest.
// The element is stored first so that reload can repeat the whole process.
void Spline::buildFromMarkup(const XMLNode& element, int averageDepth) {
    definition_ = element;
    reloadable_ = true;
    length_ = 0;
    loop_ = false;
    average_ = true;
    points_.clear();

    // A successful averaging element replaces the ordinary markup altogether: control points,
    // shape import and groups are not read. If it is refused, reading goes on as though it were
    // absent.
    if (const XMLNode* averaging = element.findChild(L"AVERAGE")) {
        if (buildAverage(*averaging, averageDepth)) {
            rebuild();
            return;
        }
        points_.clear();
        phantomsBefore_.clear();
        phantomsAfter_.clear();
    }

    loop_ = readBool(element.findAttribute(L"LOOP"), loop_);
    average_ = readBool(element.findAttribute(L"AVERAGE"), average_);

    const XMLNode* defaults = element.findChild(L"DEFAULT");
    const int controlCount = element.countChildren(L"CONTROLPOINT");
    for (int i = 0; i < controlCount; ++i) {
        SplinePoint point;
        // DEFAULT goes in before the control point, so the point's own values win where both name
        // one.
        if (defaults) point.readFromXml(*defaults);
        if (const XMLNode* control = element.findChild(L"CONTROLPOINT", i)) point.readFromXml(*control);
        points_.push_back(point);
    }

    if (element.findAttribute(L"CREATE_FROM_ASE")) importShape(element, defaults);

    // Groups come after the import so that their indices can also name imported points. Indices
    // outside the list are skipped, and where groups overlap the later one wins.
    const int groupCount = element.countChildren(L"PARAM_GROUP");
    for (int g = 0; g < groupCount; ++g) {
        const XMLNode* group = element.findChild(L"PARAM_GROUP", g);
        const XMLAttribute* indices = group ? group->findAttribute(L"CONTROL_POINTS") : nullptr;
        if (!indices) continue;
        for (const std::wstring& word : splitWords(indices->value)) {
            const long index = readIndex(word);
            if (index >= 0 && static_cast<size_t>(index) < points_.size()) points_[index].readFromXml(*group);
        }
    }
    rebuild();
}

// Constructs both source splines in full, which may average in turn; averageDepth counts that
// nesting and bounds the recursion. Failure is reported before any point is added. The caller must
// run rebuild afterwards, which for two or more points replaces the averaged directions and frames
// with ones derived from the averaged positions.
bool Spline::buildAverage(const XMLNode& averaging, int averageDepth) {
    if (averageDepth >= kMaxAverageDepth) {
        logWarning(L"Spline " + getName() + L": averaging nested deeper than " + std::to_wstring(kMaxAverageDepth) +
                   L" levels ignored");
        return false;
    }
    const XMLNode* firstElement = averaging.findChild(L"SPLINE1");
    const XMLNode* secondElement = averaging.findChild(L"SPLINE2");
    if (!firstElement || !secondElement) return false;
    const Spline first(*firstElement, averageDepth + 1);
    const Spline second(*secondElement, averageDepth + 1);
    const size_t firstCount = first.points_.size();
    const size_t secondCount = second.points_.size();

    uint32_t count = 0;
    if (const XMLAttribute* numbers = averaging.findAttribute(L"NUMPTS")) {
        const std::vector<std::wstring> words = splitWords(numbers->value);
        // The first word chooses the count: 1 takes the larger source, -1 the smaller, and any
        // other value defers to the second word. With sources of 5 and 8 points, "1" gives 8, "-1"
        // gives 5 and "0 20" gives 20. Without NUMPTS the count stays 0 and the spline is empty.
        const uint32_t mode = words.empty() ? 0 : readUnsigned(words[0]);
        if (mode == 1)
            count = static_cast<uint32_t>(std::min<size_t>(std::max(firstCount, secondCount), kMaxAveragePoints));
        else if (mode == 0xFFFFFFFFu)
            count = static_cast<uint32_t>(std::min<size_t>(std::min(firstCount, secondCount), kMaxAveragePoints));
        else if (words.size() > 1)
            count = readUnsigned(words[1]);
    }
    // Only a count from the second word can get here too large, as the other two modes are capped
    // above. The cap bounds both the reserve and the sampling loop.
    if (count > kMaxAveragePoints) {
        logWarning(L"Spline " + getName() + L": " + std::to_wstring(count) + L" averaged points cut to " +
                   std::to_wstring(kMaxAveragePoints));
        count = kMaxAveragePoints;
    }
    const bool takeFirst = readBool(averaging.findAttribute(L"TAKE_FIRST_AS_DEFAULT"), true);
    const XMLAttribute* scaleAttribute = averaging.findAttribute(L"DIST_SCALE");
    const float distanceScale = scaleAttribute ? scaleAttribute->asFloat() : 1.0f;
    const bool saveDistance = readBool(averaging.findAttribute(L"SAVE_DIST"), false);

    points_.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        // Spreads the samples over each source's own parameter range, so sources of different size
        // stay in step. With 5 and 8 points and a count of 10, sample 3 is taken at 1.5 and 2.4.
        // The parameter stays below the point count, which on a loop would be point 0 again.
        const SplinePoint a = first.evaluateAt(static_cast<float>(firstCount) * static_cast<float>(i) / static_cast<float>(count));
        const SplinePoint b =
            second.evaluateAt(static_cast<float>(secondCount) * static_cast<float>(i) / static_cast<float>(count));
        SplinePoint point;
        for (int c = 0; c < kSplineChannelCount; ++c) point.setChannel(c, (a.channel(c) + b.channel(c)) / 2);
        copySlots(point, takeFirst ? a : b);
        if (saveDistance) {
            const D3DXVECTOR3 gap = a.position - b.position;
            // Stores half the gap between the two sources, scaled, in place of the averaged user
            // value: 6 units apart with a scale of 1.5 gives 4.5.
            point.userData.x = D3DXVec3Length(&gap) * 0.5f * distanceScale;
        }
        points_.push_back(point);
    }
    // The source that lends its slots also decides looping and direction smoothing. Both must be
    // set before the caller's rebuild, which reads them.
    const Spline& leader = takeFirst ? first : second;
    loop_ = leader.loop_;
    average_ = leader.average_;
    return true;
}

// CREATE_FROM_ASE must be present, as its value is used unchecked; buildFromMarkup tests for it.
// The path comes from markup, so it is checked before a file is opened. A refused or unopened file
// leaves the points as they were.
void Spline::importShape(const XMLNode& element, const XMLNode* defaults) {
    const std::wstring path = element.findAttribute(L"CREATE_FROM_ASE")->value;
    if (!isContainedDataPath(path)) {
        logWarning(L"Spline " + getName() + L": shape file \"" + path + L"\" refused (outside the data folders)");
        return;
    }
    File file(L"ASE Spline Data");
    if (!file.open(path, GOBRegistry::instance().findOrder(L"DEFAULT"))) return;

    ShapeImportSettings settings;
    readTriple(element.findAttribute(L"ASE_FAKTOR"), settings.factor);
    readTriple(element.findAttribute(L"ASE_DISPLACE"), settings.offset);
    if (const XMLAttribute* shape = element.findAttribute(L"USE_SHAPE")) {
        settings.useShape = true;
        settings.shapeName = shape->value;
    }
    settings.interpolatedToo = readBool(element.findAttribute(L"LOAD_INTERP_TOO"), false);
    importShapeText(file.readText(), settings, defaults, points_);
}

void importShapeText(const std::wstring& text, const ShapeImportSettings& settings, const XMLNode* defaults,
                     std::vector<SplinePoint>& points) {
    // Decided once, before the loop, because appending makes the list non-empty. With existing
    // points each line overwrites the position its index names; otherwise each line appends a
    // point and its index is ignored.
    const bool existing = !points.empty();
    std::wstring::size_type searchBegin = 0, searchEnd = text.size();
    if (settings.useShape) {
        static const std::wstring kShapeMark = L"*SHAPEOBJECT";
        // The closing quote belongs to the mark, so a search for "road" does not stop at "road2".
        const std::wstring nameMark = L"*NODE_NAME \"" + settings.shapeName + L"\"";
        size_t blockStart = text.find(kShapeMark);
        while (blockStart != std::wstring::npos) {
            const size_t next = text.find(kShapeMark, blockStart + kShapeMark.size());
            const size_t blockEnd = next == std::wstring::npos ? text.size() : next;
            const size_t found = text.find(nameMark, blockStart);
            // The name has to end inside this block; a hit further on belongs to a later shape.
            // When no block matches, the search range remains the whole text.
            if (found != std::wstring::npos && found + nameMark.size() <= blockEnd) {
                searchBegin = blockStart;
                searchEnd = blockEnd;
                break;
            }
            blockStart = next;
        }
    }
    // The shorter keyword is a prefix of the longer one, so it finds knot lines as well as the
    // other vertex lines.
    const std::wstring keyword = settings.interpolatedToo ? L"*SHAPE_VERTEX_" : L"*SHAPE_VERTEX_KNOT";
    size_t at = text.find(keyword, searchBegin);
    while (at != std::wstring::npos && at + keyword.size() <= searchEnd) {
        size_t lineEnd = text.find(L'\n', at);
        // Cuts the line at the end of the chosen shape, so nothing of the next block is read.
        if (lineEnd == std::wstring::npos || lineEnd > searchEnd) lineEnd = searchEnd;
        const std::wstring line = text.substr(at, lineEnd - at);
        std::vector<std::wstring> tokens;
        std::wstring token;
        for (wchar_t c : line) {
            if (c == L' ' || c == L'\t') {
                if (!token.empty()) tokens.push_back(token);
                token.clear();
            } else {
                token += c;
            }
        }
        if (!token.empty()) tokens.push_back(token);

        // Also receives the values of a line whose index fits no existing point; in that case it
        // is dropped at the end of the pass.
        SplinePoint fresh;
        if (defaults) fresh.readFromXml(*defaults);
        SplinePoint* target = &fresh;
        if (existing && tokens.size() > 1) {
            const long index = readIndex(tokens[1]);
            if (index >= 0 && static_cast<size_t>(index) < points.size()) target = &points[index];
        }
        // Tokens are keyword, index and three coordinates. The file's second coordinate goes to z
        // and its third to y, while factor and offset follow the file's order. The line
        // "*SHAPE_VERTEX_KNOT 0 10 20 5" with factor "2 1 1" and offset "0 3 0" gives x = 20, z =
        // 23 and y = 5. A missing token leaves its component unchanged.
        if (tokens.size() > 2) target->position.x = readFloat(tokens[2]) * settings.factor.x + settings.offset.x;
        if (tokens.size() > 3) target->position.z = readFloat(tokens[3]) * settings.factor.y + settings.offset.y;
        if (tokens.size() > 4) target->position.y = readFloat(tokens[4]) * settings.factor.z + settings.offset.z;
        if (!existing) points.push_back(fresh);
        if (lineEnd >= searchEnd) break;
        at = text.find(keyword, lineEnd);
    }
}

// Accepts any index: those just outside the list map to phantoms and those beyond to the outermost
// phantom. With 5 points on a loop, -1 gives the phantom copy of point 4 and 5 that of point 0.
// Returns null only when there are no points. The pointer refers into the vectors, so it does not
// survive a rebuild or a change of the list.
const SplinePoint* Spline::pointAt(int index) const {
    const int count = static_cast<int>(points_.size());
    if (count == 0) return nullptr;
    if (count == 1) return &points_[0];
    const int phantoms = static_cast<int>(phantomsBefore_.size());
    if (index >= 0 && index < count) return &points_[index];
    // Phantoms are missing when points were added to a list that has not been rebuilt since; the
    // ends are repeated instead.
    if (phantoms == 0) return index < 0 ? &points_[0] : &points_[count - 1];
    if (index < -phantoms) return &phantomsBefore_[0];
    if (index < 0) return &phantomsBefore_[index + phantoms];
    if (index >= count + phantoms) return &phantomsAfter_[phantomsAfter_.size() - 1];
    return &phantomsAfter_[index - count];
}

void Spline::rebuild() {
    phantomsBefore_.clear();
    phantomsAfter_.clear();
    const size_t count = points_.size();
    // Directions and extrapolated phantoms need at least one chord, and computeDirections indexes
    // on that assumption.
    if (count < 2) return;
    if (loop_) {
        // Copies the last three points before the start and the first three after the end. The
        // modulo covers short loops: with 2 points the lists become 1, 0, 1 and 0, 1, 0, and with
        // 5 points 2, 3, 4 and 0, 1, 2.
        phantomsBefore_ = {points_[(2 * count - 3) % count], points_[(2 * count - 2) % count], points_[count - 1]};
        phantomsAfter_ = {points_[0], points_[1 % count], points_[2 % count]};
    } else {
        // An open curve is continued in a straight line by repeating its first and last steps. Two
        // phantoms per side suffice, as the cubic interpolation reads one point back and two
        // ahead. Being copies of the end points, they carry those points' slots as well.
        const D3DXVECTOR3 startStep = points_[1].position - points_[0].position;
        const D3DXVECTOR3 endStep = points_[count - 1].position - points_[count - 2].position;
        SplinePoint before = points_[0], after = points_[count - 1];
        before.position = points_[0].position - startStep * 2;
        phantomsBefore_.push_back(before);
        before.position = points_[0].position - startStep;
        phantomsBefore_.push_back(before);
        after.position = points_[count - 1].position + endStep;
        phantomsAfter_.push_back(after);
        after.position = points_[count - 1].position + endStep * 2;
        phantomsAfter_.push_back(after);
    }
    length_ = 0;
    for (size_t i = 1; i < count; ++i) {
        const D3DXVECTOR3 chord = points_[i].position - points_[i - 1].position;
        length_ += D3DXVec3Length(&chord);
    }
    // The chord that closes the loop counts toward the length, and distanceToParam walks it too.
    if (loop_) {
        const D3DXVECTOR3 chord = points_[count - 1].position - points_[0].position;
        length_ += D3DXVec3Length(&chord);
    }
    // Frames are computed from directions, and directions from the phantoms made above, so this
    // order matters. The signal comes last so that listeners see the finished curve.
    computeDirections();
    computeFrames();
    changed.emit(*this);
}

// Sets each direction to the step toward the next point, then optionally smooths it. Expects at
// least two points and two phantoms on each side, which rebuild ensures.
void Spline::computeDirections() {
    auto forward = [](std::vector<SplinePoint>& list) {
        for (size_t k = 0; k + 1 < list.size(); ++k) list[k].direction = list[k + 1].position - list[k].position;
    };
    std::vector<SplinePoint>& before = phantomsBefore_;
    std::vector<SplinePoint>& after = phantomsAfter_;
    const size_t m = before.size(), n = points_.size();
    forward(before);
    forward(points_);
    forward(after);
    // The step across each seam joins two lists, so the lambda cannot reach it. The very last
    // phantom has no successor and takes the step leading to it.
    before[m - 1].direction = points_[0].position - before[m - 1].position;
    points_[n - 1].direction = after[0].position - points_[n - 1].position;
    after[m - 1].direction = after[m - 1].position - after[m - 2].position;
    if (!average_) return;

    auto directionsOf = [](const std::vector<SplinePoint>& list) {
        std::vector<D3DXVECTOR3> out;
        out.reserve(list.size());
        for (const SplinePoint& p : list) out.push_back(p.direction);
        return out;
    };
    // Smoothing reads these copies; working in place would feed smoothed directions into the next
    // average.
    const std::vector<D3DXVECTOR3> dB = directionsOf(before), dP = directionsOf(points_), dA = directionsOf(after);
    auto smoothInside = [](std::vector<SplinePoint>& list, const std::vector<D3DXVECTOR3>& d) {
        // Takes the mean of the neighbours' steps and leaves out the point's own. For x positions
        // 0, 1, 3, 10 the steps are 1, 2, 7, so the second point gets (1 + 7) / 2 = 4.
        for (size_t k = 1; k + 1 < list.size(); ++k) list[k].direction = (d[k - 1] + d[k + 1]) * 0.5f;
    };
    smoothInside(before, dB);
    smoothInside(points_, dP);
    smoothInside(after, dA);
    before[m - 1].direction = (dB[m - 2] + dP[0]) * 0.5f;
    points_[0].direction = (dB[m - 1] + dP[1]) * 0.5f;
    points_[n - 1].direction = (dP[n - 1] + dA[0]) * 0.5f;
    after[0].direction = (dP[n - 1] + dA[1]) * 0.5f;
}

void Spline::computeFrames() {
    for (std::vector<SplinePoint>* list : {&phantomsBefore_, &points_, &phantomsAfter_})
        for (SplinePoint& p : *list) setFrameFromDirection(p);
}

// Builds a second spline from the stored markup and takes over its data, so edits made to the
// control points since then are lost. Listeners stay connected to this object, and the final
// rebuild is what notifies them.
void Spline::reload() {
    if (!reloadable_) return;
    const Spline fresh(definition_);
    points_ = fresh.points_;
    phantomsBefore_ = fresh.phantomsBefore_;
    phantomsAfter_ = fresh.phantomsAfter_;
    length_ = fresh.length_;
    loop_ = fresh.loop_;
    average_ = fresh.average_;
    rebuild();
}

// The point under t governs the whole stretch up to the next point. Slots run in order and each
// reads the stored points rather than the result so far, so their order matters only where masks
// overlap: the later slot wins. The first slot without an interpolator ends the loop. Channels
// that no mask covers keep the base point's value.
SplinePoint Spline::evaluateAt(float t) const {
    const SplinePoint* base = pointAt(truncateParam(t));
    if (!base) return SplinePoint();
    SplinePoint result = *base;
    for (int s = 0; s < kSplineSlotCount && base->interpolator[s]; ++s) {
        if (base->channelMask[s] == 0) continue;
        const SplinePoint slotResult = base->interpolator[s](*this, t, base->param[s]);
        copyMasked(result, slotResult, base->channelMask[s]);
    }
    return result;
}

// Holds the point's values until the next whole parameter.
SplinePoint Spline::interpolateNone(const Spline& spline, float t, float) {
    const SplinePoint* point = spline.pointAt(truncateParam(t));
    return point ? *point : SplinePoint();
}

// Blends the fifteen channels and leaves the choice among them to the caller's mask. At t = 2.25,
// values 4 at point 2 and 8 at point 3 give 4 + 4 * 0.25 = 5. Flags and slots come from the first
// point.
SplinePoint Spline::interpolateLinear(const Spline& spline, float t, float) {
    const int index = truncateParam(t);
    const SplinePoint* a = spline.pointAt(index);
    if (!a) return SplinePoint();
    SplinePoint result = *a;
    const SplinePoint* b = spline.pointAt(index + 1);
    if (!b) return result;
    const float fraction = t - static_cast<float>(index);
    for (int c = 0; c < kSplineChannelCount; ++c)
        result.setChannel(c, a->channel(c) + (b->channel(c) - a->channel(c)) * fraction);
    return result;
}

// The cubic runs from p1 to p2, with p0 and p3 shaping the tangents. Near the ends those
// neighbours are phantoms: on an open curve of 5 points, t = 3.5 uses points 2, 3 and 4 and the
// first phantom after them.
SplinePoint Spline::interpolateCatmull(const Spline& spline, float t, float) {
    const int index = truncateParam(t);
    const SplinePoint* p1 = spline.pointAt(index);
    if (!p1) return SplinePoint();
    SplinePoint result = *p1;
    const SplinePoint* p0 = spline.pointAt(index - 1);
    const SplinePoint* p2 = spline.pointAt(index + 1);
    const SplinePoint* p3 = spline.pointAt(index + 2);
    if (!p0 || !p2 || !p3) return result;
    const float fraction = t - static_cast<float>(index);
    D3DXVec3CatmullRom(&result.position, &p0->position, &p1->position, &p2->position, &p3->position, fraction);
    D3DXVec3CatmullRom(&result.normal, &p0->normal, &p1->normal, &p2->normal, &p3->normal, fraction);
    D3DXVec3CatmullRom(&result.direction, &p0->direction, &p1->direction, &p2->direction, &p3->direction, fraction);
    D3DXVec3CatmullRom(&result.binormal, &p0->binormal, &p1->binormal, &p2->binormal, &p3->binormal, fraction);
    D3DXVec3CatmullRom(&result.userData, &p0->userData, &p1->userData, &p2->userData, &p3->userData, fraction);
    return result;
}

namespace {
// Replaces the interpolated direction with the vector from the position at t to the one at t +
// param, then rebuilds the frame to match it. It calls the plain interpolator directly, since
// evaluateAt would enter this slot again without end.
SplinePoint lookAhead(const Spline& spline, float t, float param, SplineInterpolator plain) {
    // Limits the look-ahead to one control point either way; NaN fails both comparisons and is
    // turned into 0.
    const float ahead = param >= 1 ? 1.0f : (param <= -1 ? -1.0f : (std::isnan(param) ? 0.0f : param));
    SplinePoint result = plain(spline, t, 0);
    const SplinePoint next = plain(spline, t + ahead, 0);
    result.direction = next.position - result.position;
    setFrameFromDirection(result);
    return result;
}
} // namespace

SplinePoint Spline::interpolateLinearPlus(const Spline& spline, float t, float param) {
    return lookAhead(spline, t, param, &Spline::interpolateLinear);
}

SplinePoint Spline::interpolateCatmullPlus(const Spline& spline, float t, float param) {
    return lookAhead(spline, t, param, &Spline::interpolateCatmull);
}

// Measures along the straight chords between control points, not along the interpolated curve.
// With chords of 3 and 4, t = 1.5 gives 3 + 0.5 * 4 = 5. A parameter at or past the last point
// gives the full length.
float Spline::paramToDistance(const float& t) const {
    const size_t count = points_.size();
    if (count < 2) return length_;
    float before = 0;
    for (size_t i = 1; i < count; ++i) {
        const D3DXVECTOR3 chordVector = points_[i].position - points_[i - 1].position;
        const float chord = D3DXVec3Length(&chordVector);
        if (static_cast<float>(i) > t) return std::fmod(t, 1.0f) * chord + before;
        before += chord;
    }
    return length_;
}

// Walks the chords until their sum reaches the distance: with chords of 3 and 4, distance 5 lies 2
// into the second, giving 1 + 2 / 4 = 1.5. Loops wrap and open curves clamp, while a distance that
// is not finite counts as 0.
float Spline::distanceToParam(const float& distance) const {
    const size_t count = points_.size();
    float d = std::isfinite(distance) ? distance : 0.0f;
    const float total = length_;
    if (d < 0) {
        if (loop_ && total > 0) {
            // fmod keeps the sign of its first argument, hence the correction: on a loop of length
            // 10, -3 becomes 7.
            d = std::fmod(d, total);
            if (d < 0) d += total;
        } else {
            d = 0;
        }
    }
    if (d > total) {
        if (loop_ && total > 0) {
            d = std::fmod(d, total);
        } else {
            d = total;
        }
    }
    if (loop_ && total <= 0) d = 0;
    // A loop has one more segment than an open curve; the modulo below leads it back to point 0.
    const size_t segments = loop_ ? count : (count > 0 ? count - 1 : 0);
    float before = 0;
    for (size_t i = 1; i <= segments; ++i) {
        const D3DXVECTOR3& from = points_[i - 1].position;
        const D3DXVECTOR3& to = points_[i % count].position;
        const D3DXVECTOR3 chordVector = to - from;
        const float chord = D3DXVec3Length(&chordVector);
        // Coincident points make a chord of 0, which would otherwise be divided by.
        if (before + chord >= d) return static_cast<float>(i - 1) + (chord == 0 ? 0.0f : (d - before) / chord);
        before += chord;
    }
    // Reached when the chords add up to less than d, as when points moved closer together since
    // length_ was last computed, or when there are no segments.
    if (loop_) return static_cast<float>(count);
    return count > 0 ? static_cast<float>(count - 1) : 0.0f;
}

// Samples the curve anew on each call. For many queries against an unchanged curve, call
// sampleGround once and nearestOnGround for each query.
bool Spline::nearestPoint(float x, float z, float& param, float& distance, const float& step) const {
    GroundSamples samples;
    return sampleGround(step, samples) && nearestOnGround(samples, x, z, param, distance);
}

// Fills three parallel arrays, in which entry i holds the parameter and ground position of one
// sample. The samples are a snapshot and do not follow later changes to the curve.
bool Spline::sampleGround(const float& step, GroundSamples& samples) const {
    samples = GroundSamples();
    if (points_.empty()) return false;
    // A step that never advances would never end the walk.
    if (!(step > 0) || !std::isfinite(step)) {
        logWarning(L"Spline " + getName() + L": nearest-point step must be positive");
        return false;
    }
    samples.step = step;
    // The end is the point count rather than the last index, which on a loop includes the closing
    // segment.
    const float end = static_cast<float>(points_.size());
    samples.params.push_back(0);
    samples.x.push_back(points_[0].position.x);
    samples.z.push_back(points_[0].position.z);
    for (float t = step; t <= end; t += step) {
        const SplinePoint current = evaluateAt(t);
        samples.params.push_back(t);
        samples.x.push_back(current.position.x);
        samples.z.push_back(current.position.z);
        // With a very small step, t grows until adding the step no longer changes the float;
        // without this test the loop would not end.
        if (t + step == t) break;
    }
    return true;
}

// Projects the query onto the segment between each pair of neighbouring samples and keeps the
// smallest squared distance. Between two samples the parameter is interpolated, which assumes they
// lie one step apart.
bool Spline::nearestOnGround(const GroundSamples& samples, float x, float z, float& param, float& distance) {
    if (samples.x.empty()) return false;
    const float step = samples.step;
    // With fewer than two samples, or when no segment is closer than this squared distance, param
    // comes out as 0 and distance as the root of this value, about 46341, with true still
    // returned.
    double best = 2147483648.0;
    float bestParam = 0;
    for (size_t i = 1; i < samples.x.size(); ++i) {
        const float t = samples.params[i];
        const float previousX = samples.x[i - 1], previousZ = samples.z[i - 1];
        const float segX = samples.x[i] - previousX, segZ = samples.z[i] - previousZ;
        const float toQueryX = x - previousX, toQueryZ = z - previousZ;
        const float along = toQueryX * segX + toQueryZ * segZ;
        const float segLengthSquared = segX * segX + segZ * segZ;
        float candidate, candidateParam;
        // The nearest spot is the segment's start. A segment of length 0 also ends up here,
        // because along is then 0, so the division below never sees a zero length.
        if (along <= 0) {
            candidate = toQueryX * toQueryX + toQueryZ * toQueryZ;
            candidateParam = t - step;
        } else if (along >= segLengthSquared) {
            const float dx = samples.x[i] - x, dz = samples.z[i] - z;
            candidate = dx * dx + dz * dz;
            candidateParam = t;
        } else {
            // For a segment from (0, 0) to (4, 0) and a query at (1, 2), along is 4 and the
            // squared length 16, so k = 0.25 and the squared distance is 4. With t = 0.5 and a
            // step of 0.5 the parameter is 0.5 - 0.75 * 0.5 = 0.125.
            const float k = along / segLengthSquared;
            const float dx = previousX + k * segX - x, dz = previousZ + k * segZ - z;
            candidate = dx * dx + dz * dz;
            candidateParam = t - (1 - k) * step;
        }
        // The strict comparison keeps the earliest parameter when several segments are equally
        // near.
        if (candidate < best) {
            best = candidate;
            bestParam = candidateParam;
        }
    }
    param = bestParam;
    distance = static_cast<float>(std::sqrt(best));
    return true;
}

} // namespace Velkor
