// Ed25519 and BLAKE2b from libsodium.
#include "shell/aktualizace/minisign.hpp"

#include <sodium.h>

#include <vector>

namespace zv::aktualizace {

Result<VerifiedUpdate> verify_update(const MinisignPublicKey& key, const MinisignSignature& signature,
                                     std::string bytes)
{
    // Safe to repeat: libsodium returns 1 when it is already initialised, and only a negative
    // value means failure.
    if (sodium_init() < 0)
        return Error::from_literal(ErrorKind::Internal, "the signature library could not start");
    // Checked first so that a wrong key gets a message naming both ids instead of a plain
    // mismatch.
    if (signature.key_id != key.key_id)
        return Error::from_literal(ErrorKind::InvalidInput,
                                   "the update is signed with another key (key id " + key_id_text(signature.key_id)
                                       + ", expected " + key_id_text(key.key_id) + ")");
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    int verdict = -1;
    // The digest is 64 bytes, libsodium's largest and the BLAKE2b-512 length a prehashed signature
    // covers.
    if (signature.prehashed) {
        unsigned char digest[crypto_generichash_BYTES_MAX];
        crypto_generichash(digest, sizeof digest, data, bytes.size(), nullptr, 0);
        verdict = crypto_sign_verify_detached(signature.signature.data(), digest, sizeof digest, key.key.data());
    } else {
        verdict = crypto_sign_verify_detached(signature.signature.data(), data, bytes.size(), key.key.data());
    }
    if (verdict != 0)
        return Error::from_literal(ErrorKind::InvalidInput, "the update's signature does not match its bytes");

    // The global signature covers the 64 signature bytes followed directly by the comment: a
    // 20-byte comment makes an 84-byte message.
    std::vector<unsigned char> global(signature.signature.begin(), signature.signature.end());
    global.insert(global.end(), signature.trusted_comment.begin(), signature.trusted_comment.end());
    if (crypto_sign_verify_detached(signature.global_signature.data(), global.data(), global.size(), key.key.data()) != 0)
        return Error::from_literal(ErrorKind::InvalidInput, "the update signature's trusted comment is not authentic");

    // Reached only after both signatures match. The bytes are moved in last, because data points
    // into them during the checks.
    VerifiedUpdate update;
    update.m_bytes = std::move(bytes);
    update.m_key = key;
    update.m_signature = signature;
    return update;
}

} // namespace zv::aktualizace
