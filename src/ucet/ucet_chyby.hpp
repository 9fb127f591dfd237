#pragma once
// Error texts of the account commands, "kod:interni|<detail>". Kept here until
// the shared builders take their place; the form is the same.

#include "platforma/klicenka.hpp"
#include "spolecne/vysledek.hpp"

#include <string>

namespace zv {

// "kod:interni|" + the error's readable text, or "kod:interni" when it has none.
inline std::string ucet_io_error_text(const Error& error)
{
    std::string detail = error.display();
    return detail.empty() ? std::string("kod:interni") : "kod:interni|" + detail;
}

// "kod:interni|" + the store's description of the error.
inline std::string credential_error_text(CredentialError error)
{
    return "kod:interni|" + std::move(error.description);
}

} // namespace zv
