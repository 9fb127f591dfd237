/*
 * Builds errors from errno codes and formats errors as text, with the code for OS errors.
 */
#include "spolecne/vysledek.hpp"

#include <cstring>

namespace zv {

Error Error::from_errno(int code)
{
    return from_os(code, std::strerror(code));
}

std::string Error::display() const
{
    if (kind == ErrorKind::Os)
        return message + " (os error " + std::to_string(os_code) + ")";
    return message;
}

} // namespace zv
