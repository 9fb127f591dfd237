#pragma once
// The currency view the processing thread publishes (`boj-meny`, `boj_meny`).

#include <cstdint>
#include <string>
#include <vector>

namespace zv {

struct CurrencyRow {
    std::string klic;
    std::string nazev;
    std::string ikona;
    std::uint64_t pocet = 0;
    bool volitelne = false;
};

struct MenyStav {
    bool znamo = false;
    // Always the nine currencies of the table, in table order.
    std::vector<CurrencyRow> polozky;
};

} // namespace zv
