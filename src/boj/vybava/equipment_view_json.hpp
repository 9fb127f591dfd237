#pragma once
#include "boj/vybava/equipment_view.hpp"
#include "spolecne/json_zapis.hpp"

#include <string_view>

namespace zv {

// "vymena", "nasazeno", ... as the pages know the kinds.
std::string_view equipment_change_kind_text(EquipmentChangeKind kind);

void serialize_equipment_view(const EquipmentView& v, JsonWriter& w);

} // namespace zv
