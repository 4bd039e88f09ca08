// A view's pointer into a part of a match that the match owns. The part carries a
// Lebenszeichen; a Verweis to it reads as none once the part is gone, so a view that
// outlives the match it showed never reads freed memory.
#pragma once
#include <memory>

namespace model {

class Lebenszeichen {
public:
    Lebenszeichen() : zeichen(std::make_shared<char>()) {}
    // A copy is another object with a life of its own; an assigned one stays the same.
    Lebenszeichen(const Lebenszeichen&) : Lebenszeichen() {}
    Lebenszeichen& operator=(const Lebenszeichen&) { return *this; }

    std::weak_ptr<const void> beobachten() const { return zeichen; }

private:
    std::shared_ptr<const char> zeichen;
};

// T offers lebenszeichen() (a const Lebenszeichen&).
template <class T>
class Verweis {
public:
    Verweis() = default;
    explicit Verweis(const T* ziel) : ziel(ziel) {
        if (ziel)
            lebt = ziel->lebenszeichen().beobachten();
    }
    // None once the part is gone.
    const T* get() const { return lebt.expired() ? nullptr : ziel; }

private:
    const T* ziel = nullptr;
    std::weak_ptr<const void> lebt;
};

} // namespace model
