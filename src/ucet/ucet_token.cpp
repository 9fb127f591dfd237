/*
 * Keeps one secret in the credential store the caller passes in. Storing, reading and deleting
 * each get the entry from account_token_entry first, and an error from that step goes back to the
 * caller before the secret is touched.
 */
#include "ucet/ucet_token.hpp"

#include "spolecne/utf8.hpp"

namespace zv {

CredentialResult<std::unique_ptr<CredentialEntry>> account_token_entry(CredentialStore& store)
{
    return store.entry(account_token_service, account_token_user);
}

CredentialResult<void> store_account_token(CredentialStore& store, std::string_view token)
{
    auto entry = account_token_entry(store);
    if (!entry)
        return entry.take_error();
    // Checked here rather than in each store so that a token works on every
    // system or on none.
    if (utf16_length(token) * 2 > account_token_max_utf16_bytes)
        return CredentialError::too_long("password encoded as UTF-16", account_token_max_utf16_bytes);
    // Only a token of at most 1280 UTF-16 units gets here: 1280 * 2 = 2560 passes, 1281 * 2 = 2562
    // was refused above.
    return entry.value()->set_password(token);
}

CredentialResult<std::optional<std::string>> read_account_token(CredentialStore& store)
{
    auto entry = account_token_entry(store);
    if (!entry)
        return entry.take_error();
    auto secret = entry.value()->get_password();
    if (secret)
        return std::optional<std::string>(std::move(secret).value());
    // A missing entry is a normal answer, so callers can tell it from a store that failed.
    if (secret.error().kind == CredentialErrorKind::NoEntry)
        return std::optional<std::string>();
    return secret.take_error();
}

CredentialResult<void> delete_account_token(CredentialStore& store)
{
    auto entry = account_token_entry(store);
    if (!entry)
        return entry.take_error();
    auto deleted = entry.value()->delete_credential();
    if (!deleted && deleted.error().kind != CredentialErrorKind::NoEntry)
        return deleted;
    return {};
}

} // namespace zv
