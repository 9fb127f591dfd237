#pragma once
// The program's error texts for the pages: "kod:<code>" or
// "kod:<code>|<detail>". The code never holds "|", so the pages take
// everything after the first bar as the detail, bars included.

#include "spolecne/vysledek.hpp"

#include <string>
#include <string_view>

namespace zv {

// "kod:interni|<message>", or "kod:interni" for an empty message.
std::string internal_error_text(std::string_view message);
std::string internal_error_text(const Error& error);

// "kod:interni|" and the error's readable text (an OS error with its
// " (os error N)"), or "kod:interni" when that text is empty.
std::string io_error_text(const Error& error);

// "kod:<code>|<text>"; the bar is written even for an empty text.
std::string coded_error_text(std::string_view code, std::string_view text);

// "kod:<code>|<detail>", or "kod:<code>" for an empty detail.
std::string error_with_detail_text(std::string_view code, std::string_view detail);

} // namespace zv
