#pragma once
// One event of the game's log, as the pages receive it in `poe2-udalost`.

#include "spolecne/json_zapis.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

namespace zv {

// `cas` everywhere: seconds since 1970, 0 when the line's time could not be read.
struct Poe2Level {
    std::string postava;
    std::string trida;
    std::uint32_t uroven = 0;
    std::uint64_t t = 0;
    std::int64_t cas = 0;
};

struct Poe2Smrt {
    std::string postava;
    std::int64_t cas = 0;
};

struct Poe2HlasLevelu {
    std::uint64_t t = 0;
    std::int64_t cas = 0;
};

struct Poe2Oblast {
    std::string kod;
    std::uint32_t uroven = 0;
    std::optional<std::uint32_t> akt;
    std::int64_t cas = 0;
};

struct Poe2Zona {
    std::string nazev;
    std::int64_t cas = 0;
};

struct Poe2Septani {
    std::string od;
    std::string text;
    std::int64_t cas = 0;
};

using Poe2Event = std::variant<Poe2Level, Poe2Smrt, Poe2HlasLevelu, Poe2Oblast, Poe2Zona, Poe2Septani>;

// One object tagged by `typ`, members in the pages' order, `cas` last.
void serialize_poe2_event(const Poe2Event& event, JsonWriter& out);
std::string poe2_event_json(const Poe2Event& event);

} // namespace zv
