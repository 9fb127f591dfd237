/*
 * Builds the coded error texts; the "interni" forms all go through error_with_detail_text. The
 * code is copied unchecked, so callers must keep "|" out of it.
 */
#include "spolecne/chybove_texty.hpp"

namespace zv {

std::string error_with_detail_text(std::string_view code, std::string_view detail)
{
    std::string out = "kod:";
    out += code;
    if (!detail.empty()) {
        out.push_back('|');
        out += detail;
    }
    return out;
}

// Separate from error_with_detail_text because the bar stays: code "x" with no text gives
// "kod:x|", not "kod:x".
std::string coded_error_text(std::string_view code, std::string_view text)
{
    std::string out = "kod:";
    out += code;
    out.push_back('|');
    out += text;
    return out;
}

std::string internal_error_text(std::string_view message)
{
    return error_with_detail_text("interni", message);
}

std::string internal_error_text(const Error& error)
{
    return error_with_detail_text("interni", error.display());
}

std::string io_error_text(const Error& error)
{
    return error_with_detail_text("interni", error.display());
}

} // namespace zv
