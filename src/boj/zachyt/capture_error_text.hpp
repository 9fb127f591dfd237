#pragma once
// The capture's error codes for the pages; the texts themselves come from the
// shared builders.

#include "spolecne/chybove_texty.hpp"
#include "spolecne/utf8.hpp"
#include "spolecne/vysledek.hpp"

#include <string>
#include <string_view>

namespace zv {

inline constexpr std::string_view kod_interni = "interni";
inline constexpr std::string_view kod_adapter_nepustil = "adapter_nepustil";
inline constexpr std::string_view kod_npcap_chybi = "npcap_chybi";
inline constexpr std::string_view kod_adaptery_seznam = "adaptery_seznam";

// An error that carries a finished text for the pages in its message.
inline Error capture_text_error(std::string text) { return Error::from_literal(ErrorKind::Internal, text); }

} // namespace zv
