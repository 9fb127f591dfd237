#pragma once
#include "boj/buffy/buff_view.hpp"
#include "spolecne/json_zapis.hpp"

namespace zv {

// {"buffy":[rows]}
void serialize_buff_view(const BuffView& rows, JsonWriter& w);

} // namespace zv
