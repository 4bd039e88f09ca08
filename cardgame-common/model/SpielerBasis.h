// What every seat of a card-game match offers to the shared pieces (chat, events).
#pragma once
#include <string>

namespace model {

class SpielerBasis {
public:
    SpielerBasis(int seat, std::string name) : name(std::move(name)), seat(seat) {}
    virtual ~SpielerBasis() = default;

    std::string getName() const { return name; }
    void setName(const std::string& n) { name = n; }
    int getSeat() const { return seat; }

protected:
    std::string name;
    int seat;
};

} // namespace model
