/*
 * Copies an environment variable out; unset gives nullopt, set but empty an empty string.
 */
#include "platforma/prostredi.hpp"

#include <cstdlib>

namespace zv {

std::optional<std::string> environment_variable(std::string_view name)
{
    const char* v = std::getenv(std::string(name).c_str());
    if (!v)
        return std::nullopt;
    return std::string(v);
}

} // namespace zv
