#pragma once
// The four feature switches of the combat meter: the meter itself, the pet
// tracker, the buff tracker and the equipment tracker.

namespace zv {

struct Funkce {
    bool dps = true;
    bool pety = true;
    bool buffy = true;
    bool vybava = true;

    bool any_on() const { return dps || pety || buffy || vybava; }
    friend bool operator==(const Funkce&, const Funkce&) = default;
};

} // namespace zv
