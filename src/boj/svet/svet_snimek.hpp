/*
 * Defines the plain value records that the tracker fills, the JSON writer stores and the reader
 * restores. SvetSnimek owns all the others through its lists, so copying it copies the whole
 * state.
 */
#pragma once
// The world snapshot: published as `boj-svet`, answered by `boj_svet` and
// saved as svet.json.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zv {

struct AbyssEvent {
    std::uint32_t id = 0;
    std::uint8_t faze = 0;
    std::uint8_t pod = 0;
    // Start and end are on the message clock: the tracker takes the server offset off before
    // storing them.
    std::uint64_t od_ms = 0;
    std::uint64_t do_ms = 0;
    // Time of the latest message that updated this event, even if its values stayed the same.
    std::uint64_t prijato_ms = 0;

    bool operator==(const AbyssEvent&) const = default;
};

struct Jadro {
    std::uint32_t id = 0;
    std::uint8_t vlastnik = 0;

    bool operator==(const Jadro&) const = default;
};

struct Oznameni {
    std::uint64_t cas_ms = 0;
    std::uint32_t sablona = 0;
    // "objevil", "zabit" or "jine".
    std::string typ;
    // The tracker sets this only when the last parameter reads as a number from 1,000,000 to
    // 9,999,999.
    std::optional<std::uint32_t> druh;
    std::optional<std::string> nazev;
    std::optional<std::string> frakce;
    std::optional<std::string> hrac;
    std::optional<std::uint16_t> server;
    std::vector<std::string> parametry;

    bool operator==(const Oznameni&) const = default;
};

struct PolozkaOdmeny {
    std::uint32_t id = 0;
    std::uint32_t pocet = 0;
    std::optional<std::string> nazev;

    bool operator==(const PolozkaOdmeny&) const = default;
};

struct Odmena {
    std::uint64_t cas_ms = 0;
    std::uint32_t druh = 0;
    std::optional<std::string> nazev;
    std::vector<PolozkaOdmeny> predmety;

    bool operator==(const Odmena&) const = default;
};

struct BossPozorovani {
    std::uint32_t druh = 0;
    std::string nazev;
    // Latest first, at most 5 each.
    std::vector<std::uint64_t> zabit_ms;
    std::vector<std::uint64_t> objevil_ms;
    std::optional<std::uint64_t> interval_ms;

    bool operator==(const BossPozorovani&) const = default;
};

struct ZpravaLegie {
    std::optional<std::string> legie;
    std::optional<std::string> uvod;
    std::string zprava;
    std::uint64_t poprve_ms = 0;
    std::uint64_t naposledy_ms = 0;

    bool operator==(const ZpravaLegie&) const = default;
};

struct SvetSnimek {
    std::vector<AbyssEvent> eventy;
    std::vector<Jadro> jadra;
    // Moves with each message that carries core data, even when no owner changed.
    std::uint64_t jadra_ms = 0;
    std::vector<Oznameni> oznameni;
    std::vector<Odmena> odmeny;
    std::vector<BossPozorovani> bossove;
    std::vector<ZpravaLegie> legie;
    // May trail the tracker's live offset by up to 2000 ms.
    std::int64_t posun_serveru_ms = 0;
    std::uint64_t zmeneno_ms = 0;

    bool operator==(const SvetSnimek&) const = default;
};

} // namespace zv
