#pragma once
// Packet headers the game sockets relay: the 213-byte base header, the
// 280-byte connection packets the sockets speak among themselves, and the
// 217-byte header every game packet starts with. Little-endian, unaligned,
// fixed-width text fields of one byte per character.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace Velkor {

class RelayConnectionDatenPaket_OLD;

// Wide text to one byte per character (the low byte) and back.
std::string relayToNarrow(const std::wstring& text);
std::wstring relayToWide(const std::string& text);

// Little-endian field access over a bounded buffer.
namespace wire {
inline void putI32(char* out, int32_t value) {
    const uint32_t bits = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i) out[i] = static_cast<char>(bits >> (8 * i));
}
inline int32_t getI32(const char* in) {
    uint32_t bits = 0;
    for (int i = 0; i < 4; ++i) bits |= uint32_t(static_cast<uint8_t>(in[i])) << (8 * i);
    return static_cast<int32_t>(bits);
}
inline void putF32(char* out, float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    putI32(out, static_cast<int32_t>(bits));
}
inline float getF32(const char* in) {
    const uint32_t bits = static_cast<uint32_t>(getI32(in));
    float value;
    std::memcpy(&value, &bits, 4);
    return value;
}
inline void putF64(char* out, double value) {
    uint64_t bits;
    std::memcpy(&bits, &value, 8);
    for (int i = 0; i < 8; ++i) out[i] = static_cast<char>(bits >> (8 * i));
}
inline double getF64(const char* in) {
    uint64_t bits = 0;
    for (int i = 0; i < 8; ++i) bits |= uint64_t(static_cast<uint8_t>(in[i])) << (8 * i);
    double value;
    std::memcpy(&value, &bits, 8);
    return value;
}
// A zero-filled field holding at most `width` bytes of the text.
inline void putText(char* out, size_t width, const std::string& text) {
    std::memset(out, 0, width);
    std::memcpy(out, text.data(), std::min(width, text.size()));
}
// The field up to its first NUL, at most `limit` bytes.
inline std::string getText(const char* in, size_t width, size_t limit) {
    const size_t length = strnlen(in, std::min(width, limit));
    return std::string(in, length);
}
} // namespace wire

struct RelayGameInfo {
    static constexpr size_t kIdLength = 31; // plus its terminator in 32 bytes

    RelayGameInfo() = default;
    RelayGameInfo(const std::wstring& id, int32_t v0, int32_t v1, int32_t v2, int32_t v3);

    // Same game id and the same first three version numbers.
    bool matches(const RelayConnectionDatenPaket_OLD& packet) const;

    std::wstring gameId;
    int32_t versions[4] = {0, 0, 0, 0};
};

class RelayBaseDatenpaket_OLD {
public:
    static constexpr int kWireSize = 213;
    enum Kind : int32_t { KindConnection = 0, KindUser = 2 };

    RelayBaseDatenpaket_OLD();
    RelayBaseDatenpaket_OLD(const std::string& sender, const std::string& receiver, int32_t kind);
    RelayBaseDatenpaket_OLD(const RelayBaseDatenpaket_OLD&) = default;
    RelayBaseDatenpaket_OLD& operator=(const RelayBaseDatenpaket_OLD&) = default;
    virtual ~RelayBaseDatenpaket_OLD() = default;

    virtual RelayBaseDatenpaket_OLD* clone() const { return new RelayBaseDatenpaket_OLD(*this); }
    virtual int objectSize() const { return sizeof(*this); }
    virtual int write(char* buffer, int length) const;
    virtual int read(const char* buffer, int length);
    virtual int wireSize() const { return kWireSize; }

    std::string getSender() const { return sender_; }
    std::string getReceiver() const { return receiver_; }
    int32_t getKind() const { return kind_; }
    double getSendTime() const { return sendTime_; }
    uint8_t getFlag() const { return flag_; }
    void setSender(const std::string& id) { sender_ = id; }
    void setReceiver(const std::string& id) { receiver_ = id; }
    void setSendTime(double seconds) { sendTime_ = seconds; }
    void setFlag(uint8_t flag) { flag_ = flag; }

protected:
    void writeBase(char* buffer) const;
    void readBase(const char* buffer);

private:
    std::string sender_;
    std::string receiver_;
    double sendTime_ = 0;
    uint8_t flag_ = 1;
    int32_t kind_ = KindConnection;
};

class RelayConnectionDatenPaket_OLD : public RelayBaseDatenpaket_OLD {
public:
    static constexpr int kWireSize = 280;
    static constexpr size_t kNameLength = 15;

    RelayConnectionDatenPaket_OLD();
    RelayConnectionDatenPaket_OLD(const std::string& sender, const std::string& receiver, const std::string& name, int32_t type);

    RelayBaseDatenpaket_OLD* clone() const override { return new RelayConnectionDatenPaket_OLD(*this); }
    int objectSize() const override { return sizeof(*this); }
    int write(char* buffer, int length) const override;
    int read(const char* buffer, int length) override;
    int wireSize() const override { return kWireSize; }

    void setGameInfo(const RelayGameInfo& info) { gameInfo_ = info; }
    const RelayGameInfo& getGameInfo() const { return gameInfo_; }
    int32_t getType() const { return type_; }
    // The name as sent: its 15 bytes up to the first NUL.
    std::string getName() const { return name_; }

private:
    int32_t type_ = 0;
    RelayGameInfo gameInfo_;
    std::string name_;
};

class RelayUserDatenPaket_OLD : public RelayBaseDatenpaket_OLD {
public:
    static constexpr int kWireSize = 217;

    RelayUserDatenPaket_OLD();
    RelayUserDatenPaket_OLD(const std::string& sender, const std::string& receiver, int32_t type);

    RelayBaseDatenpaket_OLD* clone() const override { return new RelayUserDatenPaket_OLD(*this); }
    int objectSize() const override { return sizeof(*this); }
    int write(char* buffer, int length) const override;
    int read(const char* buffer, int length) override;
    int wireSize() const override { return kWireSize; }

    int32_t getPacketType() const { return packetType_; }

protected:
    void writeUser(char* buffer) const;
    void readUser(const char* buffer);

private:
    int32_t packetType_ = 0;
};

} // namespace Velkor
