// The recording device's geometry: the shared store plus a log line per call,
// and injected failures so tests can see callers cope with them.
#include "RecordingDevice.h"

namespace Velkor::platform {

namespace {
// Works on the caller's counter. Starting at 3, two calls return false, the third reaches 0 and
// returns true, and from then on it stays at 0 and injects nothing until set again.
bool countdown(int& at) {
    if (at <= 0) return false;
    return --at == 0;
}
const wchar_t* poolName(Pool pool) {
    switch (pool) {
    case Pool::Default: return L"default";
    case Pool::Managed: return L"managed";
    case Pool::SystemMemory: return L"system";
    case Pool::Scratch: return L"scratch";
    }
    // Reached only by a value outside the enum; the log then still gets a readable line.
    return L"?";
}
std::wstring n(unsigned long long value) { return std::to_wstring(value); }
} // namespace

BufferId RecordingDevice::createVertexBuffer(size_t bytes, unsigned usage, uint32_t fvf, Pool pool) {
    // An injected failure returns before the store is touched, so no buffer exists and there is
    // nothing to destroy.
    if (countdown(failBufferCreateAt)) {
        log.push_back(L"vertex buffer failed");
        return 0;
    }
    const BufferId id = geometry.createVertexBuffer(bytes, usage, fvf, pool);
    log.push_back(L"vertex buffer " + n(id) + L" " + n(bytes) + L" " + poolName(pool));
    return id;
}

BufferId RecordingDevice::createIndexBuffer(size_t bytes, unsigned usage, IndexFormat format, Pool pool) {
    // Shares its counter with vertex buffers: with failBufferCreateAt = 2, a vertex buffer
    // followed by an index buffer makes the index buffer fail.
    if (countdown(failBufferCreateAt)) {
        log.push_back(L"index buffer failed");
        return 0;
    }
    const BufferId id = geometry.createIndexBuffer(bytes, usage, format, pool);
    log.push_back(L"index buffer " + n(id) + L" " + n(bytes) + (format == IndexFormat::Bits32 ? L" 32 " : L" 16 ") +
                  poolName(pool));
    return id;
}

void* RecordingDevice::lockBuffer(BufferId buffer, size_t offset, size_t bytes, unsigned flags) {
    // The store never sees a lock that fails here, so the caller must not write or expect a
    // matching unlock.
    if (countdown(failBufferLockAt)) {
        log.push_back(L"lock failed " + n(buffer));
        return nullptr;
    }
    void* data = geometry.lock(buffer, offset, bytes, flags);
    // "Refused" marks the store's own rejection and "failed" an injected one, so a test can tell
    // which of the two it met.
    log.push_back((data ? L"lock " : L"lock refused ") + n(buffer) + L" " + n(offset) + L" " + n(bytes) + L" " +
                  n(flags));
    return data;
}

bool RecordingDevice::unlockBuffer(BufferId buffer) {
    // The store answers with a null pointer when it does not accept the unlock; callers get that
    // as false.
    const bool ok = geometry.unlock(buffer) != nullptr;
    log.push_back((ok ? L"unlock " : L"unlock refused ") + n(buffer));
    return ok;
}

void RecordingDevice::destroyBuffer(BufferId buffer) {
    // Logged only when the store reports that it destroyed something, so each release line stands
    // for a real release.
    if (geometry.destroy(buffer)) log.push_back(L"release buffer " + n(buffer));
}

DeclarationId RecordingDevice::createVertexDeclaration(const std::vector<VertexElement>& elements) {
    // Declarations have no failure counter; the log line gives the id and the number of elements.
    const DeclarationId id = geometry.createDeclaration(elements);
    log.push_back(L"declaration " + n(id) + L" " + n(elements.size()));
    return id;
}

void RecordingDevice::destroyVertexDeclaration(DeclarationId declaration) {
    if (geometry.destroyDeclaration(declaration)) log.push_back(L"release declaration " + n(declaration));
}

void RecordingDevice::setVertexDeclaration(DeclarationId declaration) {
    geometry.setDeclaration(declaration);
    // The store's answer is not looked at, so the line shows what was asked for, not that it was
    // accepted.
    log.push_back(L"set declaration " + n(declaration));
}

void RecordingDevice::setFVF(uint32_t fvf) {
    geometry.setFVF(fvf);
    log.push_back(L"set fvf " + n(fvf));
}

bool RecordingDevice::setStreamSource(unsigned stream, BufferId buffer, unsigned offset, unsigned stride) {
    // Stream, frequency and index bindings add no log line. Their effect shows later, when the
    // store checks a draw against them.
    return geometry.setStreamSource(stream, buffer, offset, stride);
}

bool RecordingDevice::setStreamSourceFrequency(unsigned stream, unsigned frequency) {
    return geometry.setStreamFrequency(stream, frequency);
}

bool RecordingDevice::setIndices(BufferId buffer) { return geometry.setIndices(buffer); }

// Copies the matrix, so the caller's array may change afterwards. It is neither logged nor added
// to the draw records here; a test reads the latest one from the field.
void RecordingDevice::setGeometryTransform(const float (&matrix)[4][4]) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) geometryTransform[r][c] = matrix[r][c];
}

bool RecordingDevice::drawIndexedPrimitive(PrimitiveType type, int baseVertex, unsigned minIndex, unsigned vertexCount,
                                           unsigned startIndex, unsigned primitiveCount) {
    GeometryDraw draw;
    // The check runs before the signing test, so an invalid draw is refused and logged in either
    // mode. On success the store has filled in the draw record.
    if (!geometry.prepareIndexed(type, baseVertex, minIndex, vertexCount, startIndex, primitiveCount, draw)) {
        log.push_back(L"draw indexed refused");
        return false;
    }
    // While signing, a valid draw reports success but enters neither the log nor geometryDraws.
    if (isSigning()) {
        signUnrepeatable();
        return true;
    }
    log.push_back(L"draw indexed " + n(static_cast<unsigned>(type)) + L" " + std::to_wstring(baseVertex) + L" " +
                  n(minIndex) + L" " + n(vertexCount) + L" " + n(startIndex) + L" " + n(primitiveCount) + L" x" +
                  n(draw.instances));
    // The program is noted per draw, so switching programs later does not alter earlier records.
    draw.program = usedProgram;
    geometryDraws.push_back(std::move(draw));
    return true;
}

bool RecordingDevice::drawPrimitive(PrimitiveType type, unsigned startVertex, unsigned primitiveCount) {
    GeometryDraw draw;
    // Follows the same order as the indexed draw: check, then signing, then record. Its log line
    // leaves out the instance count.
    if (!geometry.prepare(type, startVertex, primitiveCount, draw)) {
        log.push_back(L"draw refused");
        return false;
    }
    if (isSigning()) {
        signUnrepeatable();
        return true;
    }
    log.push_back(L"draw " + n(static_cast<unsigned>(type)) + L" " + n(startVertex) + L" " + n(primitiveCount));
    draw.program = usedProgram;
    geometryDraws.push_back(std::move(draw));
    return true;
}

ProgramId RecordingDevice::createProgram(const std::string& vertexSource, const std::string& fragmentSource) {
    // The countdown is tested first, so a call with an empty source still uses up one step of it.
    if (countdown(failProgramAt) || vertexSource.empty() || fragmentSource.empty()) {
        programLog.push_back(L"program failed");
        return 0;
    }
    const ProgramId id = nextProgram++;
    // The bare lookup inserts an empty uniform table; its presence in the map is what makes the id
    // valid for the other program calls.
    programs[id];
    programLog.push_back(L"program " + n(id));
    return id;
}

void RecordingDevice::destroyProgram(ProgramId program) {
    // An id that is not live, such as one destroyed twice, does nothing and is not logged. The
    // stored uniforms go with the program.
    if (!programs.erase(program)) return;
    // Otherwise later draws would be recorded under a program that no longer exists.
    if (usedProgram == program) usedProgram = 0;
    programLog.push_back(L"release program " + n(program));
}

void RecordingDevice::useProgram(ProgramId program) {
    // An unknown id selects 0, no program, and the log shows that 0 rather than the id passed in.
    usedProgram = programs.count(program) ? program : 0;
    programLog.push_back(L"use program " + n(usedProgram));
}

bool RecordingDevice::setProgramUniform(ProgramId program, const std::string& name, const void* data, size_t bytes) {
    auto found = programs.find(program);
    // A null pointer is accepted with zero bytes and stores an empty value.
    if (found == programs.end() || (bytes && !data)) return false;
    const auto* begin = static_cast<const uint8_t*>(data);
    // Replaces the whole earlier value: writing 4 bytes over 16 leaves 4. The bytes are copied, so
    // the caller's data need not outlive the call.
    found->second[name].assign(begin, begin + bytes);
    programLog.push_back(L"uniform " + n(program) + L" " + std::wstring(name.begin(), name.end()) + L" " + n(bytes));
    return true;
}

} // namespace Velkor::platform
