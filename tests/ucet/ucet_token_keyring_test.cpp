// Against the session's real Secret Service. Skipped when none is reachable.
// The entry's service name gets a suffix here, so that running these on a
// desktop never touches the user's real token.

#include "ucet/ucet_prikazy.hpp"

#include <gtest/gtest.h>
#include <libsecret/secret.h>
#include <nlohmann/json.hpp>
#include <unistd.h>

namespace zv {
namespace {

// Passes each lookup to the platform's store with the suffix appended to the service name and the
// user unchanged. The commands under test therefore run as usual but reach a different entry.
class SuffixedStore : public CredentialStore {
public:
    explicit SuffixedStore(std::string suffix) : m_suffix(std::move(suffix)) {}
    CredentialResult<std::unique_ptr<CredentialEntry>> entry(std::string_view service, std::string_view user) override
    {
        return m_inner->entry(std::string(service) + m_suffix, user);
    }

private:
    std::unique_ptr<CredentialStore> m_inner = platform_credential_store();
    std::string m_suffix;
};

class TokenKeyringTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A read serves as the probe because it changes nothing. Only the "couldn't access" error
        // skips the test; other errors fail it, so a reachable but broken store is not hidden. The
        // delete afterwards clears what an earlier run with the same process id may have left.
        auto probe = ucet_nacti_token(m_store);
        if (!probe.ok && probe.text.starts_with("kod:interni|Couldn't access platform secure storage: "))
            GTEST_SKIP() << "no Secret Service reachable: " << probe.text;
        ASSERT_TRUE(probe.ok) << probe.text;
        ASSERT_TRUE(ucet_smaz_token(m_store).ok);
    }
    // GoogleTest also calls this after a skip in SetUp, when the store may be unreachable, so the
    // result is ignored.
    void TearDown() override { (void)ucet_smaz_token(m_store); }

    // Another program's item with the same two attributes under its own schema.
    bool store_foreign_item(const char* schema_name, const char* secret)
    {
        // The attribute list ends at the entry with a null name.
        const SecretSchema schema = {schema_name, SECRET_SCHEMA_NONE,
            {{"service", SECRET_SCHEMA_ATTRIBUTE_STRING}, {"username", SECRET_SCHEMA_ATTRIBUTE_STRING},
                {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
            0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
        GError* error = nullptr;
        // The attributes follow as name and value pairs, and the final nullptr ends them. Leaving
        // it out would make libsecret read past the arguments.
        gboolean ok = secret_password_store_sync(&schema, SECRET_COLLECTION_DEFAULT, "foreign", secret, nullptr, &error,
            "service", m_service.c_str(), "username", "zv-ucet-token", nullptr);
        if (error)
            g_error_free(error);
        return ok;
    }

    // The process id keeps test processes running side by side off each other's entries. This
    // member must stay first, because the next two are initialised from it in declaration order.
    std::string m_suffix = ".test-" + std::to_string(::getpid());
    std::string m_service = "cz.brindlemoor.app" + m_suffix;
    SuffixedStore m_store{m_suffix};
};

TEST_F(TokenKeyringTest, StoreReadReplaceAndDelete)
{
    EXPECT_EQ(ucet_nacti_token(m_store).text, "null");

    const std::string first = "eyJhbGciOi.first";
    const std::string second = "žluťoučký kůň úpěl ďábelské ódy – 🐎 \"quoted\" \\ end";
    ASSERT_EQ(ucet_uloz_token(m_store, first).text, "null");
    // The second store must replace the first. A second item with the same attributes would make
    // the read below ambiguous.
    auto stored = ucet_uloz_token(m_store, second);
    ASSERT_TRUE(stored.ok) << stored.text;

    auto read = ucet_nacti_token(m_store);
    ASSERT_TRUE(read.ok) << read.text;
    EXPECT_EQ(nlohmann::json::parse(read.text), nlohmann::json(second));

    auto deleted = ucet_smaz_token(m_store);
    EXPECT_TRUE(deleted.ok) << deleted.text;
    EXPECT_EQ(ucet_nacti_token(m_store).text, "null");

    auto again = ucet_smaz_token(m_store);
    EXPECT_TRUE(again.ok) << again.text;
    EXPECT_EQ(again.text, "null");
}

TEST_F(TokenKeyringTest, SecretWithANulByteComesBackWhole)
{
    // The explicit length of 3 keeps the zero byte and the "b" after it, since construction from a
    // plain C string would stop at "a".
    const std::string token("a\0b", 3);
    ASSERT_TRUE(ucet_uloz_token(m_store, token).ok);
    auto read = ucet_nacti_token(m_store);
    ASSERT_TRUE(read.ok) << read.text;
    EXPECT_EQ(nlohmann::json::parse(read.text), nlohmann::json(token));
}

TEST_F(TokenKeyringTest, SecretThatIsNotUtf8IsReportedNotMangled)
{
    // The byte 0xff never occurs in UTF-8. Storing takes it as it is, reading reports it, and
    // deleting still works because the secret need not be decoded for that.
    ASSERT_TRUE(ucet_uloz_token(m_store, "ab\xff").ok);
    EXPECT_EQ(ucet_nacti_token(m_store).text, "kod:interni|Data is not UTF-8 encoded");
    EXPECT_TRUE(ucet_smaz_token(m_store).ok);
}

TEST_F(TokenKeyringTest, TooLongTokenIsRefusedAndTheStoredOneStays)
{
    ASSERT_TRUE(ucet_uloz_token(m_store, "kept").ok);
    // 1281 ASCII characters are 2562 bytes in UTF-16, one character over the limit.
    auto refused = ucet_uloz_token(m_store, std::string(1281, 'x'));
    EXPECT_EQ(refused.text,
        "kod:interni|Attribute 'password encoded as UTF-16' is longer than platform limit of 2560 chars");
    EXPECT_EQ(ucet_nacti_token(m_store).text, "\"kept\"");
}

TEST_F(TokenKeyringTest, EntryIsFoundByItsAttributesAndTwoMatchesAreAnError)
{
    ASSERT_TRUE(store_foreign_item("org.example.One", "from-elsewhere"));
    EXPECT_EQ(ucet_nacti_token(m_store).text, "\"from-elsewhere\"");
    // The foreign item is overwritten, not joined by a second one: the read that follows gives
    // "ours" instead of an ambiguity error.
    ASSERT_TRUE(ucet_uloz_token(m_store, "ours").ok);
    EXPECT_EQ(ucet_nacti_token(m_store).text, "\"ours\"");

    // Another schema name makes this a separate item with the same attributes, so two now match.
    ASSERT_TRUE(store_foreign_item("org.example.Two", "second"));
    const std::string prefix = "kod:interni|Entry is matched by 2 credentials: ";
    // All three commands run, in this order, while the list is built, before the first answer is
    // checked. Storing and deleting refuse as well, so neither picks one of the two items to
    // change.
    for (const auto& answer : {ucet_nacti_token(m_store), ucet_uloz_token(m_store, "x"), ucet_smaz_token(m_store)}) {
        EXPECT_FALSE(answer.ok);
        EXPECT_TRUE(answer.text.starts_with(prefix)) << answer.text;
    }

    // Clean up both behind the commands' back.
    const SecretSchema any = {"any", SECRET_SCHEMA_DONT_MATCH_NAME,
        {{"service", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
        0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    // The delete command refuses while two items match, so TearDown could not remove them. This
    // schema ignores schema names and matches by service alone, which clears both items, and the
    // suffix in the service name limits it to this run.
    EXPECT_TRUE(secret_password_clear_sync(&any, nullptr, nullptr, "service", m_service.c_str(), nullptr));
    EXPECT_EQ(ucet_nacti_token(m_store).text, "null");
}

} // namespace
} // namespace zv
