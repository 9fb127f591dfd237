#pragma once
// The four feature switches of the meter.

namespace zv {

struct Funkce {
    bool dps = true;
    bool pety = true;
    bool buffy = true;
    bool vybava = true;

    friend bool operator==(const Funkce&, const Funkce&) = default;
};

} // namespace zv
