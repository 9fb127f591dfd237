#pragma once
// The error texts of the log-follower commands: "kod:<code>" or
// "kod:<code>|<detail>". Same form as the shared error-text builders, which
// these local stand-ins give way to once they are in place.

#include "spolecne/vysledek.hpp"

#include <string>
#include <string_view>

namespace zv {

inline constexpr std::string_view code_client_txt_nenalezen = "client_txt_nenalezen";
inline constexpr std::string_view code_interni = "interni";
inline constexpr std::string_view poisoned_lock_detail = "poisoned lock: another task failed inside";

// "kod:<code>|<detail>", or "kod:<code>" when the detail is empty.
inline std::string poe2_error_with_detail_text(std::string_view code, std::string_view detail)
{
    std::string text = "kod:";
    text += code;
    if (!detail.empty()) {
        text += '|';
        text += detail;
    }
    return text;
}

inline std::string poe2_io_error_text(const Error& error)
{
    return poe2_error_with_detail_text(code_interni, error.display());
}

} // namespace zv
