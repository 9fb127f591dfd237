#pragma once
// Error texts of the capture in the pages' "kod:<code>|<detail>" form. Kept
// here until the shared builders of these texts take their place; the format
// is the same.

#include "spolecne/vysledek.hpp"

#include <string>
#include <string_view>

namespace zv {

inline constexpr std::string_view kod_interni = "interni";
inline constexpr std::string_view kod_adapter_nepustil = "adapter_nepustil";
inline constexpr std::string_view kod_npcap_chybi = "npcap_chybi";
inline constexpr std::string_view kod_adaptery_seznam = "adaptery_seznam";

// "kod:<code>|<detail>", or "kod:<code>" when the detail is empty.
std::string capture_error_with_detail_text(std::string_view code, std::string_view detail);

// "kod:interni|<the error's readable text>", or "kod:interni" when it is empty.
std::string capture_io_error_text(const Error& error);

// The bytes as UTF-8, each invalid sequence replaced by U+FFFD.
std::string capture_lossy_utf8(std::string_view bytes);

// An error that carries a finished text for the pages in its message.
inline Error capture_text_error(std::string text) { return Error::from_literal(ErrorKind::Internal, text); }

} // namespace zv
