/*
 * Turns packet objects into fixed-size byte blocks and back. Writers and readers work by absolute
 * offset: the base part fills bytes 0 to 212, and the connection and user packets put their own
 * fields from byte 213 on, after calling the base helper. A write and its read must keep the same
 * offsets, since nothing in the block describes its layout. Both return the packet's size, or -1
 * when the buffer is null or too short.
 */
#include "RelayPackets.h"

#include "Engine.h"

#include <algorithm>

namespace Velkor {

namespace {
constexpr size_t kIdField = 100;
constexpr size_t kGameIdField = 32;

double engineRealTime() { return VelkorEngine::instance().getPerfTimer().getRealTime(); }
} // namespace

// Characters above 0xFF lose their high bits: U+00E4 becomes the byte 0xE4 and comes back intact,
// while U+20AC becomes 0xAC and returns as another character.
std::string relayToNarrow(const std::wstring& text) {
    std::string out(text.size(), '\0');
    std::transform(text.begin(), text.end(), out.begin(), [](wchar_t c) { return static_cast<char>(c & 0xFF); });
    return out;
}

std::wstring relayToWide(const std::string& text) {
    std::wstring out(text.size(), L'\0');
    // The step through uint8_t keeps bytes from 0x80 up positive: where char is signed, 0xE4 would
    // otherwise widen as -28 instead of 228.
    std::transform(text.begin(), text.end(), out.begin(), [](char c) { return static_cast<wchar_t>(static_cast<uint8_t>(c)); });
    return out;
}

RelayGameInfo::RelayGameInfo(const std::wstring& id, int32_t v0, int32_t v1, int32_t v2, int32_t v3)
    : gameId(id.substr(0, kIdLength)), versions{v0, v1, v2, v3} {}

bool RelayGameInfo::matches(const RelayConnectionDatenPaket_OLD& packet) const {
    const RelayGameInfo& other = packet.getGameInfo();
    // versions[3] travels in the packet but does not count here: {1, 2, 3, 4} matches {1, 2, 3,
    // 9}.
    return other.gameId == gameId && other.versions[0] == versions[0] && other.versions[1] == versions[1] &&
           other.versions[2] == versions[2];
}

// ------------------------------------------------------------ base header

RelayBaseDatenpaket_OLD::RelayBaseDatenpaket_OLD() : sendTime_(engineRealTime()) {}

// The send time is taken when the packet is built, not when it is written; setSendTime() or a read
// replaces it.
RelayBaseDatenpaket_OLD::RelayBaseDatenpaket_OLD(const std::string& sender, const std::string& receiver, int32_t kind)
    : sender_(sender), receiver_(receiver), sendTime_(engineRealTime()), kind_(kind) {}

void RelayBaseDatenpaket_OLD::writeBase(char* buffer) const {
    // An id of 100 bytes fills its field without a NUL and a longer one is cut; readBase copes
    // because it stops at the field's width.
    wire::putText(buffer, kIdField, sender_);
    wire::putText(buffer + 100, kIdField, receiver_);
    wire::putF64(buffer + 200, sendTime_);
    buffer[208] = static_cast<char>(flag_);
    wire::putI32(buffer + 209, kind_);
}

void RelayBaseDatenpaket_OLD::readBase(const char* buffer) {
    sender_ = wire::getText(buffer, kIdField, kIdField);
    receiver_ = wire::getText(buffer + 100, kIdField, kIdField);
    sendTime_ = wire::getF64(buffer + 200);
    flag_ = static_cast<uint8_t>(buffer[208]);
    kind_ = wire::getI32(buffer + 209);
}

int RelayBaseDatenpaket_OLD::write(char* buffer, int length) const {
    if (!buffer || length < kWireSize) return -1;
    writeBase(buffer);
    return kWireSize;
}

int RelayBaseDatenpaket_OLD::read(const char* buffer, int length) {
    // Refused before a member changes, so a short block leaves the packet as it was. Bytes past
    // kWireSize are ignored.
    if (!buffer || length < kWireSize) return -1;
    readBase(buffer);
    return kWireSize;
}

// ------------------------------------------------------------ connection packet

RelayConnectionDatenPaket_OLD::RelayConnectionDatenPaket_OLD() = default;

RelayConnectionDatenPaket_OLD::RelayConnectionDatenPaket_OLD(const std::string& sender, const std::string& receiver,
                                                             const std::string& name, int32_t type)
    : RelayBaseDatenpaket_OLD(sender, receiver, KindConnection), type_(type), name_(name.substr(0, kNameLength)) {}

int RelayConnectionDatenPaket_OLD::write(char* buffer, int length) const {
    if (!buffer || length < kWireSize) return -1;
    writeBase(buffer);
    wire::putI32(buffer + 213, type_);
    // gameId is public and can be set past the constructor's cut, so it is cut again; 31
    // characters leave the last of the 32 bytes zero.
    wire::putText(buffer + 217, kGameIdField, relayToNarrow(gameInfo_.gameId.substr(0, RelayGameInfo::kIdLength)));
    for (int i = 0; i < 4; ++i) wire::putI32(buffer + 249 + 4 * i, gameInfo_.versions[i]);
    // 265 is 249 plus four versions of 4 bytes; the 15 name bytes end the packet at 280.
    wire::putText(buffer + 265, kNameLength, name_);
    return kWireSize;
}

int RelayConnectionDatenPaket_OLD::read(const char* buffer, int length) {
    if (!buffer || length < kWireSize) return -1;
    readBase(buffer);
    type_ = wire::getI32(buffer + 213);
    // The in-memory id holds 31 characters and its terminator.
    gameInfo_.gameId = relayToWide(wire::getText(buffer + 217, kGameIdField, RelayGameInfo::kIdLength));
    for (int i = 0; i < 4; ++i) gameInfo_.versions[i] = wire::getI32(buffer + 249 + 4 * i);
    name_ = wire::getText(buffer + 265, kNameLength, kNameLength);
    return kWireSize;
}

// ------------------------------------------------------------ user packet header

RelayUserDatenPaket_OLD::RelayUserDatenPaket_OLD() : RelayBaseDatenpaket_OLD(std::string(), std::string(), KindUser) {}

RelayUserDatenPaket_OLD::RelayUserDatenPaket_OLD(const std::string& sender, const std::string& receiver, int32_t type)
    : RelayBaseDatenpaket_OLD(sender, receiver, KindUser), packetType_(type) {}

void RelayUserDatenPaket_OLD::writeUser(char* buffer) const {
    writeBase(buffer);
    wire::putI32(buffer + 213, packetType_);
}

void RelayUserDatenPaket_OLD::readUser(const char* buffer) {
    readBase(buffer);
    packetType_ = wire::getI32(buffer + 213);
}

int RelayUserDatenPaket_OLD::write(char* buffer, int length) const {
    if (!buffer || length < kWireSize) return -1;
    writeUser(buffer);
    return kWireSize;
}

int RelayUserDatenPaket_OLD::read(const char* buffer, int length) {
    if (!buffer || length < kWireSize) return -1;
    readUser(buffer);
    return kWireSize;
}

} // namespace Velkor
