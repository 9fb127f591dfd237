#pragma once
// The status record of `boj-stav` and of `boj_stav`: one per program, kept
// behind its own lock in Boj.

#include "boj/funkce.hpp"
#include "boj/souboj/fight_summary.hpp"

#include <cstdint>
#include <optional>
#include <string>

namespace zv {

struct Poloha {
    float x = 0;
    float y = 0;
    float z = 0;
    std::uint64_t cas_ms = 0;
};

struct MeterStatus {
    bool bezi = false;
    bool npcap = false;
    std::optional<std::string> zdroj;
    bool spravce = false;
    std::optional<std::string> chyba;
    std::uint64_t adapteru = 0;
    std::optional<std::string> spojeni;
    std::uint64_t paketu = 0;
    std::uint64_t ramcu = 0;
    std::uint64_t zahozeno = 0;
    bool nahravat = false;
    std::optional<std::string> nahravka;
    double nahravka_mb = 0;
    std::string slozka_nahravek;
    double nahravky_mb = 0;
    Funkce funkce;
    // The live fight summary; null while the dps switch is off.
    std::optional<FightSummary> souboj;
    std::optional<std::string> postava;
    std::optional<std::uint16_t> server;
    std::optional<std::uint32_t> mapa;
    std::optional<Poloha> poloha;
};

} // namespace zv
