#pragma once
// The credential store's error text, always with the code "interni".

#include "platforma/klicenka.hpp"
#include "spolecne/chybove_texty.hpp"

#include <string>

namespace zv {

// "kod:interni|" + the store's description of the error.
inline std::string credential_error_text(CredentialError error)
{
    return coded_error_text("interni", error.description);
}

} // namespace zv
