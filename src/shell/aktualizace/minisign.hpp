#pragma once
// Minisign public keys and signatures, and the check of an update against
// them. An update is only ever handled as a VerifiedUpdate, which nothing
// but a passed check can make: the types keep unchecked bytes away from
// the install.

#include "spolecne/vysledek.hpp"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace zv::aktualizace {

using KeyId = std::array<std::uint8_t, 8>;

struct MinisignPublicKey {
    KeyId key_id{};
    std::array<std::uint8_t, 32> key{};
};

struct MinisignSignature {
    bool prehashed = false; // "ED": the signature covers the BLAKE2b-512 digest of the file
    KeyId key_id{};
    std::array<std::uint8_t, 64> signature{};
    std::string trusted_comment;
    std::array<std::uint8_t, 64> global_signature{}; // over signature + trusted comment
};

// The key file's text (an untrusted-comment line and the key line), or that
// text as Base64, the 152-character form of the build setting.
Result<MinisignPublicKey> parse_public_key(std::string_view text);

// The .minisig file's text, or that text as Base64 (the form the update feed carries).
Result<MinisignSignature> parse_signature(std::string_view text);

// Key ids the way minisign prints them: upper-case hex, no leading zeros.
std::string key_id_text(const KeyId& id);

class VerifiedUpdate {
public:
    const std::string& bytes() const { return m_bytes; }
    const std::string& trusted_comment() const { return m_signature.trusted_comment; }
    const MinisignPublicKey& key() const { return m_key; }
    const MinisignSignature& signature() const { return m_signature; }

private:
    friend Result<VerifiedUpdate> verify_update(const MinisignPublicKey&, const MinisignSignature&, std::string);
    VerifiedUpdate() = default;
    std::string m_bytes;
    MinisignPublicKey m_key;
    MinisignSignature m_signature;
};

// The bytes pass when the signature's key id is the key's, the signature
// matches the bytes and the global signature matches the trusted comment.
Result<VerifiedUpdate> verify_update(const MinisignPublicKey& key, const MinisignSignature& signature,
                                     std::string bytes);

} // namespace zv::aktualizace
