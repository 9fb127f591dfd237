/*
 * Holds the minisign parsing and verification against keys and signatures made by a test tool. The
 * usual path parses the key text and the signature text, then gives both to verify_update along
 * with the program's bytes. The result is either a VerifiedUpdate or an error whose message tells
 * which check refused. The refusal tests compare part of that message, so a case that fails for
 * the wrong reason is noticed.
 */
#include "shell/aktualizace/minisign.hpp"

#include "podpora/docasna_slozka.hpp"
#include "podpora/minisign_tool.hpp"
#include "spolecne/base64.hpp"

#include <gtest/gtest.h>

namespace zv::aktualizace {
namespace {

class MinisignTest : public ::testing::Test {
protected:
    MinisignTest()
    {
        folder.write("program", "the new program\n");
        folder.write("other", "some other file\n");
    }

    // A signature that cannot be parsed comes back as the same kind of result as one that fails
    // verification, so one table of cases can cover both stages.
    Result<VerifiedUpdate> verify(const test::MinisignKey& trusted, const std::string& signature_text,
                                  const std::string& bytes)
    {
        auto key = parse_public_key(trusted.public_key());
        EXPECT_TRUE(key.ok());
        auto signature = parse_signature(signature_text);
        if (!signature)
            return signature.error();
        return verify_update(key.value(), signature.value(), bytes);
    }

    // Line `index` (from 0) of a signature file replaced.
    static std::string with_line(const std::string& text, int index, const std::string& line)
    {
        // getline strips the line ends and the loop puts them back. An index past the last line
        // changes no line.
        std::istringstream in(text);
        std::string out, l;
        for (int i = 0; std::getline(in, l); ++i)
            out += (i == index ? line : l) + "\n";
        return out;
    }

    // Counts from 0 like with_line: index 3 takes four reads and keeps the last of them.
    static std::string line_of(const std::string& text, int index)
    {
        std::istringstream in(text);
        std::string l;
        for (int i = 0; i <= index; ++i)
            std::getline(in, l);
        return l;
    }

    test::TempFolder folder;
    test::MinisignKey key{folder.path(), "a"};
    test::MinisignKey other_key{folder.path(), "b"};
};

TEST_F(MinisignTest, SignaturesOfTheKeyPassInEveryForm)
{
    std::string bytes = folder.read("program");
    std::string prehashed = key.sign(folder / "program", "timestamp:1 file:program");
    auto good = verify(key, prehashed, bytes);
    ASSERT_TRUE(good.ok()) << good.error().message;
    EXPECT_EQ(good.value().bytes(), bytes);
    EXPECT_EQ(good.value().trusted_comment(), "timestamp:1 file:program");
    EXPECT_TRUE(good.value().signature().prehashed);

    // The third argument asks for the older form, which signs the file itself instead of its hash.
    // Both forms must be accepted, and the result has to tell them apart.
    auto legacy = verify(key, key.sign(folder / "program", "legacy", true), bytes);
    ASSERT_TRUE(legacy.ok()) << legacy.error().message;
    EXPECT_FALSE(legacy.value().signature().prehashed);

    // The build setting's 152-character form and the feed's Base64 signature.
    std::string key_b64 = base64_encode(key.public_key());
    // With a 16-digit key id the two lines have 55 and 56 characters, 113 bytes with their line
    // ends. Base64 turns these into 38 groups of four, which gives 152.
    EXPECT_EQ(key_b64.size(), 152u);
    auto parsed_key = parse_public_key(key_b64);
    ASSERT_TRUE(parsed_key.ok());
    auto parsed_sig = parse_signature(base64_encode(prehashed));
    ASSERT_TRUE(parsed_sig.ok());
    EXPECT_TRUE(verify_update(parsed_key.value(), parsed_sig.value(), bytes).ok());
    // The id as minisign names it in the key's comment.
    EXPECT_NE(key.public_key().find("public key " + key_id_text(parsed_key.value().key_id) + "\n"), std::string::npos);
    // The id is stored lowest byte first and written as hexadecimal from the highest byte down.
    // Zeros at the front are dropped, so the first id gives 1, while the 02 inside the second
    // keeps its zero.
    EXPECT_EQ(key_id_text({0x01, 0, 0, 0, 0, 0, 0, 0}), "1");
    EXPECT_EQ(key_id_text({0x2B, 0x02, 0x48, 0x2A, 0xCD, 0x2B, 0x40, 0xF0}), "F0402BCD2A48022B");
}

TEST_F(MinisignTest, EverythingElseIsRefused)
{
    std::string bytes = folder.read("program");
    std::string good = key.sign(folder / "program", "trusted");
    std::string signed_by_other = other_key.sign(folder / "program", "trusted");

    struct Case {
        const char* what;
        std::string signature;
        std::string bytes;
        const char* message_part;
    } cases[] = {
        {"unsigned", "", bytes, "not a minisign file"},
        {"not a signature", "untrusted comment: x\nnonsense\n", bytes, "not a minisign signature"},
        {"signature of another file", key.sign(folder / "other", "trusted"), bytes, "does not match"},
        {"bytes changed after signing", good, bytes + "x", "does not match"},
        {"another key id", signed_by_other, bytes, "another key"},
        {"tampered trusted comment", with_line(good, 2, "trusted comment: trusted, honestly"), bytes,
         "trusted comment is not authentic"},
        {"global signature of another comment",
         with_line(good, 3, line_of(key.sign(folder / "program", "other comment"), 3)), bytes,
         "trusted comment is not authentic"},
    };
    for (const auto& c : cases) {
        auto result = verify(key, c.signature, c.bytes);
        ASSERT_FALSE(result.ok()) << c.what;
        EXPECT_NE(result.error().message.find(c.message_part), std::string::npos) << c.what << ": " << result.error().message;
    }
}

// Another key's signature relabelled with our key id still fails: the id only
// picks the key, the signature must verify under it.
TEST_F(MinisignTest, AnotherKeysSignatureUnderOurKeyIdFails)
{
    auto ours = parse_public_key(key.public_key());
    auto signature = parse_signature(other_key.sign(folder / "program", "trusted"));
    ASSERT_TRUE(ours.ok() && signature.ok());
    // Only the id changes in this copy. The check of the id now passes, so the message must be
    // about the signature itself and not about another key.
    MinisignSignature relabelled = signature.value();
    relabelled.key_id = ours.value().key_id;
    auto result = verify_update(ours.value(), relabelled, folder.read("program"));
    ASSERT_FALSE(result.ok());
    EXPECT_NE(result.error().message.find("does not match"), std::string::npos);
}

TEST_F(MinisignTest, MalformedKeysAreRefused)
{
    EXPECT_FALSE(parse_public_key("").ok());
    // The second line is too short to hold a key.
    EXPECT_FALSE(parse_public_key("untrusted comment: x\nRWQ\n").ok());
    // The outer Base64 decodes well here, but the text inside has no key line.
    EXPECT_FALSE(parse_public_key(base64_encode("untrusted comment: x\n")).ok());
    // A signature file is not a key.
    EXPECT_FALSE(parse_public_key(key.sign(folder / "program", "t")).ok());
}

} // namespace
} // namespace zv::aktualizace
