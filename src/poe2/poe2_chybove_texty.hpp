#pragma once
// The error codes and details of the log-follower commands; the texts come
// from the shared builders.

#include "spolecne/chybove_texty.hpp"

#include <string>
#include <string_view>

namespace zv {

inline constexpr std::string_view code_client_txt_nenalezen = "client_txt_nenalezen";
inline constexpr std::string_view code_interni = "interni";
inline constexpr std::string_view poisoned_lock_detail = "poisoned lock: another task failed inside";

} // namespace zv
