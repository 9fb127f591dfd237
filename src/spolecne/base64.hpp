#pragma once
// Base64 of RFC 4648 with padding, the form of signatures, keys and the
// binary chunks the bridge carries as text.

#include "spolecne/vysledek.hpp"

#include <string>
#include <string_view>

namespace zv {

std::string base64_encode(std::string_view bytes);

// Strict: only the standard alphabet, padding to a multiple of four, no white space.
Result<std::string> base64_decode(std::string_view text);

} // namespace zv
