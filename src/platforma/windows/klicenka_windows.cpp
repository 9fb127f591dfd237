// The credential manager of the signed-in user: one generic credential per
// entry, whose target name is "<user>.<service>", whose user name is the user
// and whose secret is the text as UTF-16.

#include "platforma/klicenka.hpp"

#include "platforma/windows/text_windows.hpp"

#include <wincred.h>

#include <cstring>

namespace zv {

namespace {

// 2560 bytes, which is 1280 UTF-16 units of two bytes each; a character outside the basic plane
// uses two units.
constexpr std::size_t secret_limit_bytes = 5 * 512; // CRED_MAX_CREDENTIAL_BLOB_SIZE
constexpr std::size_t target_limit_chars = 32767;   // CRED_MAX_GENERIC_TARGET_NAME_LENGTH
constexpr std::size_t user_limit_chars = 513;       // CRED_MAX_USERNAME_LENGTH

// Gives the symbolic name for five codes and the bare number for the rest, so every failure stays
// identifiable in the error.
std::string windows_error_name(DWORD code)
{
    switch (code) {
    case ERROR_NO_SUCH_LOGON_SESSION:
        return "Windows ERROR_NO_SUCH_LOGON_SESSION";
    case ERROR_NOT_FOUND:
        return "Windows ERROR_NOT_FOUND";
    case ERROR_BAD_USERNAME:
        return "Windows ERROR_BAD_USERNAME";
    case ERROR_INVALID_FLAGS:
        return "Windows ERROR_INVALID_FLAGS";
    case ERROR_INVALID_PARAMETER:
        return "Windows ERROR_INVALID_PARAMETER";
    default:
        return "Windows error code " + std::to_string(code);
    }
}

// Sorts a failure into three kinds: a missing entry, a store out of reach, and everything else, so
// callers can tell an unset password from a failing store.
CredentialError from_code(DWORD code)
{
    if (code == ERROR_NOT_FOUND)
        return CredentialError::no_entry();
    // No logon session: a service account or a session without a profile,
    // where the store is not there for us at all.
    if (code == ERROR_NO_SUCH_LOGON_SESSION)
        return CredentialError::no_access(windows_error_name(code));
    return CredentialError::store_failed(windows_error_name(code));
}

// Owns the block CredReadW allocates and frees it on each way out of get_password, including the
// early returns for bad encoding.
struct CredentialPtr {
    CREDENTIALW* p = nullptr;
    ~CredentialPtr()
    {
        if (p)
            CredFree(p);
    }
};

class GenericCredentialEntry : public CredentialEntry {
public:
    GenericCredentialEntry(std::wstring target, std::wstring user) : m_target(std::move(target)), m_user(std::move(user))
    {
    }

    CredentialResult<void> set_password(std::string_view password) override
    {
        std::wstring secret = windows::to_wide(password);
        std::size_t bytes = secret.size() * sizeof(wchar_t);
        // Checked before the write, which also keeps the cast to DWORD lossless: 1280 units pass,
        // while 1281 give 2562 bytes and are refused.
        if (bytes > secret_limit_bytes)
            return CredentialError::too_long("password encoded as UTF-16", secret_limit_bytes);
        CREDENTIALW credential{};
        credential.Type = CRED_TYPE_GENERIC;
        credential.TargetName = m_target.data();
        credential.UserName = m_user.data();
        credential.CredentialBlobSize = static_cast<DWORD>(bytes);
        credential.CredentialBlob = reinterpret_cast<LPBYTE>(secret.data());
        // Kept across sign-ins and, where the user's profile roams, visible on that user's other
        // computers.
        credential.Persist = CRED_PERSIST_ENTERPRISE;
        BOOL written = CredWriteW(&credential, 0);
        // Taken right after the write, before a later call can replace the thread's last error.
        DWORD code = written ? ERROR_SUCCESS : GetLastError();
        SecureZeroMemory(secret.data(), bytes);
        if (!written)
            return from_code(code);
        return {};
    }

    CredentialResult<std::string> get_password() override
    {
        CredentialPtr credential;
        if (!CredReadW(m_target.c_str(), CRED_TYPE_GENERIC, 0, &credential.p))
            return from_code(GetLastError());
        DWORD bytes = credential.p->CredentialBlobSize;
        // Another program can write a blob under the same target, so an odd length is possible; 5
        // bytes cannot be whole UTF-16 units.
        if (bytes % sizeof(wchar_t) != 0)
            return CredentialError::bad_encoding();
        std::wstring secret(bytes / sizeof(wchar_t), L'\0');
        if (bytes > 0)
            std::memcpy(secret.data(), credential.p->CredentialBlob, bytes);
        auto text = windows::to_utf8_strict(secret);
        // Wiped before the result is looked at, so the failing path clears this copy too.
        SecureZeroMemory(secret.data(), bytes);
        if (!text)
            return CredentialError::bad_encoding();
        return std::move(*text);
    }

    CredentialResult<void> delete_credential() override
    {
        if (!CredDeleteW(m_target.c_str(), CRED_TYPE_GENERIC, 0))
            return from_code(GetLastError());
        return {};
    }

private:
    std::wstring m_target;
    std::wstring m_user;
};

class CredentialManagerStore : public CredentialStore {
public:
    // Checks and builds the names without touching the store, so a missing credential shows up
    // only when the entry is read or deleted.
    CredentialResult<std::unique_ptr<CredentialEntry>> entry(std::string_view service, std::string_view user) override
    {
        if (auto refused = entry_names_error(service, user))
            return *refused;
        std::wstring wide_user = windows::to_wide(user);
        // User "x" and service "y" give the target "x.y". Reading, writing and deleting all find
        // the credential by this target, so changing its form would orphan stored entries.
        std::wstring target = wide_user + L"." + windows::to_wide(service);
        if (wide_user.size() > user_limit_chars)
            return CredentialError::too_long("user", user_limit_chars);
        if (target.size() > target_limit_chars)
            return CredentialError::too_long("target", target_limit_chars);
        return std::unique_ptr<CredentialEntry>(new GenericCredentialEntry(std::move(target), std::move(wide_user)));
    }
};

} // namespace

std::unique_ptr<CredentialStore> platform_credential_store()
{
    return std::make_unique<CredentialManagerStore>();
}

} // namespace zv
