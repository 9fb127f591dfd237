#pragma once
// The account token's one entry in the system credential store. Nothing here
// keeps the token after a call returns.

#include "platforma/klicenka.hpp"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace zv {

inline constexpr std::string_view account_token_service = "cz.brindlemoor.app";
inline constexpr std::string_view account_token_user = "zv-ucet-token";
// The Windows store's limit on a secret, which holds the text as UTF-16.
inline constexpr std::size_t account_token_max_utf16_bytes = 2560;

CredentialResult<std::unique_ptr<CredentialEntry>> account_token_entry(CredentialStore& store);

// Replaces the stored token; a token too long for the store leaves the old one.
CredentialResult<void> store_account_token(CredentialStore& store, std::string_view token);
// nullopt when no token is stored.
CredentialResult<std::optional<std::string>> read_account_token(CredentialStore& store);
// Succeeds also when no token was stored.
CredentialResult<void> delete_account_token(CredentialStore& store);

} // namespace zv
