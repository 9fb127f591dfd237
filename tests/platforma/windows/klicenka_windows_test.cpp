// The generic credential behind an entry, against the system's credential manager.

#include "platforma/klicenka.hpp"

#include <windows.h>
#include <wincred.h>

#include <gtest/gtest.h>

#include <string>

namespace zv {
namespace {

constexpr std::string_view test_service = "cz.brindlemoor.app.test";
constexpr std::string_view test_user = "zv-test-entry";
// The name the raw system calls need: the user, a dot, then the service. It must follow the two
// constants above.
const wchar_t* const test_target = L"zv-test-entry.cz.brindlemoor.app.test";

// Starts and ends each test with no credential behind the entry. The credential manager outlives
// the process, so a value left by an interrupted run would otherwise show up in the next one.
class GenericCredential : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto made = m_store->entry(test_service, test_user);
        ASSERT_TRUE(made.ok()) << made.error().description;
        // The deletion after this ignores its result, because finding nothing to delete is the
        // normal case.
        m_entry = std::move(made).value();
        (void)m_entry->delete_credential();
    }
    void TearDown() override
    {
        // The entry is null when SetUp stopped at its assertion; gtest calls TearDown even then.
        if (m_entry)
            (void)m_entry->delete_credential();
    }

    // Declared before the entry, so the entry is destroyed first.
    std::unique_ptr<CredentialStore> m_store = platform_credential_store();
    std::unique_ptr<CredentialEntry> m_entry;
};

TEST_F(GenericCredential, SetReplaceReadAndDelete)
{
    ASSERT_TRUE(m_entry->set_password("první token").ok());
    // The last character lies outside the basic plane and takes two UTF-16 units, so the round
    // trip covers surrogate pairs as well as replacing.
    ASSERT_TRUE(m_entry->set_password("druhý token ✓ 𝄞").ok());
    auto read = m_entry->get_password();
    ASSERT_TRUE(read.ok()) << read.error().description;
    EXPECT_EQ(read.value(), "druhý token ✓ 𝄞");

    // A fresh entry of the same names finds the same credential.
    auto again = m_store->entry(test_service, test_user);
    ASSERT_TRUE(again.ok());
    auto reread = again.value()->get_password();
    ASSERT_TRUE(reread.ok());
    EXPECT_EQ(reread.value(), "druhý token ✓ 𝄞");

    ASSERT_TRUE(m_entry->delete_credential().ok());
    auto gone = m_entry->get_password();
    ASSERT_FALSE(gone.ok());
    EXPECT_EQ(gone.error().kind, CredentialErrorKind::NoEntry);
    // Deleting what is already gone is reported with the same kind as reading it, so a caller can
    // tell it from a real failure.
    auto deleted_twice = m_entry->delete_credential();
    ASSERT_FALSE(deleted_twice.ok());
    EXPECT_EQ(deleted_twice.error().kind, CredentialErrorKind::NoEntry);
    EXPECT_EQ(deleted_twice.error().description, "No matching entry found in secure storage");
}

TEST_F(GenericCredential, IsAGenericCredentialNamedUserDotServiceHoldingUtf16)
{
    // Five bytes in UTF-8 are avoided as a measure here: the euro sign alone takes three of them,
    // but the text is three UTF-16 units, so the blob must be 6 bytes.
    ASSERT_TRUE(m_entry->set_password("ab€").ok());
    CREDENTIALW* raw = nullptr;
    ASSERT_TRUE(CredReadW(test_target, CRED_TYPE_GENERIC, 0, &raw));
    EXPECT_EQ(std::wstring(raw->UserName), L"zv-test-entry");
    ASSERT_EQ(raw->CredentialBlobSize, 6u);
    // The blob has no terminating null, so the length is passed explicitly.
    std::wstring secret(reinterpret_cast<const wchar_t*>(raw->CredentialBlob), 3);
    EXPECT_EQ(secret, L"ab\u20AC");
    // CredReadW allocated the structure and the caller has to free it.
    CredFree(raw);
}

TEST_F(GenericCredential, ASecretOverTheLimitIsRefusedAndThePreviousStays)
{
    ASSERT_TRUE(m_entry->set_password("previous").ok());
    // 2560 bytes of UTF-16 are the most the store keeps.
    EXPECT_TRUE(m_entry->set_password(std::string(1280, 'x')).ok());
    // Puts the short value back, so that the refused write has something other than the 1280
    // characters to leave in place.
    ASSERT_TRUE(m_entry->set_password("previous").ok());
    // Each ASCII character takes two bytes in UTF-16: 1280 make exactly 2560 and pass, 1281 make
    // 2562 and do not.
    auto refused = m_entry->set_password(std::string(1281, 'x'));
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().kind, CredentialErrorKind::TooLong);
    EXPECT_EQ(refused.error().description,
        "Attribute 'password encoded as UTF-16' is longer than platform limit of 2560 chars");
    auto kept = m_entry->get_password();
    ASSERT_TRUE(kept.ok());
    EXPECT_EQ(kept.value(), "previous");
}

TEST_F(GenericCredential, ASecretThatIsNotUtf16TextIsABadEncoding)
{
    // Written by another program: an odd byte count, then a lone surrogate.
    for (std::wstring_view blob : {std::wstring_view(L"abc", 3), std::wstring_view(L"a\xD800z", 3)}) {
        CREDENTIALW credential{};
        credential.Type = CRED_TYPE_GENERIC;
        credential.TargetName = const_cast<wchar_t*>(test_target);
        credential.UserName = const_cast<wchar_t*>(L"zv-test-entry");
        // Only the first blob has 'b' at index 1. It is cut to 3 * 2 - 1 = 5 bytes, which ends in
        // half a unit; the second keeps all 6 bytes and fails on its surrogate instead.
        bool odd = blob[1] == L'b';
        credential.CredentialBlobSize = static_cast<DWORD>(blob.size() * 2 - (odd ? 1 : 0));
        credential.CredentialBlob = reinterpret_cast<LPBYTE>(const_cast<wchar_t*>(blob.data()));
        credential.Persist = CRED_PERSIST_LOCAL_MACHINE;
        ASSERT_TRUE(CredWriteW(&credential, 0));
        auto read = m_entry->get_password();
        ASSERT_FALSE(read.ok());
        // Both causes give one kind and one text, so the caller cannot tell them apart.
        EXPECT_EQ(read.error().kind, CredentialErrorKind::BadEncoding);
        EXPECT_EQ(read.error().description, "Data is not UTF-8 encoded");
    }
}

// The refusal comes from entry() itself, so no entry with an empty name ever reaches a read or a
// write.
TEST(CredentialStoreEntry, EmptyNamesAreRefused)
{
    auto store = platform_credential_store();
    auto no_service = store->entry("", "user");
    ASSERT_FALSE(no_service.ok());
    EXPECT_EQ(no_service.error().description, "Attribute service is invalid: empty");
    auto no_user = store->entry("service", "");
    ASSERT_FALSE(no_user.ok());
    EXPECT_EQ(no_user.error().description, "Attribute user is invalid: empty");
}

} // namespace
} // namespace zv
