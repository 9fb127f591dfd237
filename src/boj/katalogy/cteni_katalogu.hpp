#pragma once
// Parsers of the catalog texts. A text that fails in any way gives an empty
// catalog, silently: every user treats that like an id the text does not list.
// Member names that are not 32-bit decimal ids are dropped one by one.

#include "boj/katalogy/katalog.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zv {

// An optional '+', then one or more decimal digits (leading zeros allowed),
// at most 4,294,967,295. Nothing else: no sign, no spaces, no exponent.
std::optional<std::uint32_t> parse_catalog_id(std::string_view name);

// {"<id>": "<text>", ...}: skill icons, skill names, effect names, NPC names, item names.
Catalog<std::string> parse_name_catalog(std::string_view text);

// {"<id>": {"nazev": ..., "ikona": ..., "rod": ...}, ...}
Catalog<PetKatalog> parse_pet_catalog(std::string_view text);
// {"<id>": {"nazev": ..., "ikona": ..., "skupina": ...}, ...}
Catalog<Predmet> parse_item_catalog(std::string_view text);
// {"<id>": {"nazev": ..., "ikona": ..., "druh": ...}, ...}
Catalog<BuffKatalog> parse_buff_catalog(std::string_view text);

// {"<summon template id>": [<pet id>, ...], ...}
Catalog<std::vector<std::uint32_t>> parse_summon_pet_table(std::string_view text);
// {"<item id>": <pet id>, ...}
Catalog<std::uint32_t> parse_pet_item_table(std::string_view text);

} // namespace zv
