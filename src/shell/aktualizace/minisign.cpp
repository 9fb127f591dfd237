/*
 * Reads minisign key and signature files into fixed-size fields and prints key ids. Both parsers
 * take the same path: get the file text, split it into lines, decode the Base64 lines, and check
 * each length before copying bytes out. They judge form only; whether a signature matches anything
 * is for verify_update.
 */
#include "shell/aktualizace/minisign.hpp"

#include "spolecne/base64.hpp"

#include <algorithm>
#include <cstring>
#include <vector>

namespace zv::aktualizace {

namespace {

Error malformed(std::string_view what)
{
    return Error::from_literal(ErrorKind::Parse, std::string(what));
}

// Accepts both line endings and drops empty lines at the end, so the callers can insist on exact
// line counts. The lines are views into the text, which must outlive them.
std::vector<std::string_view> lines_of(std::string_view text)
{
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        auto nl = text.find('\n');
        std::string_view line = text.substr(0, nl);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        lines.push_back(line);
        if (nl == std::string_view::npos)
            break;
        text.remove_prefix(nl + 1);
    }
    while (!lines.empty() && lines.back().empty())
        lines.pop_back();
    return lines;
}

// The file text as it stands, or decoded from the Base64 form.
Result<std::string> file_text(std::string_view text)
{
    // The space and colon are outside the Base64 alphabet, so the two forms cannot be confused.
    if (text.starts_with("untrusted comment:"))
        return std::string(text);
    auto decoded = base64_decode(text);
    if (!decoded || !decoded.value().starts_with("untrusted comment:"))
        return malformed("not a minisign file, nor one in Base64");
    return decoded;
}

} // namespace

std::string key_id_text(const KeyId& id)
{
    // minisign prints the id as a little-endian number, without leading zeros.
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string s;
    // Last byte first: an id of 01 02 and six zero bytes becomes 0000000000000201 and prints as
    // "201".
    for (auto it = id.rbegin(); it != id.rend(); ++it) {
        s += digits[*it >> 4];
        s += digits[*it & 15];
    }
    auto first = s.find_first_not_of('0');
    // An id of all zeros prints as a single "0" rather than nothing.
    return first == std::string::npos ? "0" : s.substr(first);
}

Result<MinisignPublicKey> parse_public_key(std::string_view text)
{
    auto file = file_text(text);
    if (!file)
        return Error::from_literal(ErrorKind::Parse, "the update public key: " + file.error().message);
    auto lines = lines_of(file.value());
    if (lines.size() != 2)
        return malformed("the update public key is not a minisign public key file");
    auto raw = base64_decode(lines[1]);
    // 42 bytes are the 2-byte algorithm, the 8-byte key id and the 32-byte key, which gives the
    // offsets 2 and 10 below.
    if (!raw || raw.value().size() != 42 || raw.value().compare(0, 2, "Ed") != 0)
        return malformed("the update public key is not a minisign Ed25519 key");
    MinisignPublicKey key;
    std::memcpy(key.key_id.data(), raw.value().data() + 2, 8);
    std::memcpy(key.key.data(), raw.value().data() + 10, 32);
    return key;
}

Result<MinisignSignature> parse_signature(std::string_view text)
{
    auto file = file_text(text);
    if (!file)
        return Error::from_literal(ErrorKind::Parse, "the update signature: " + file.error().message);
    auto lines = lines_of(file.value());
    constexpr std::string_view trusted = "trusted comment: ";
    // The prefix includes its final space, so an empty comment still needs "trusted comment: " in
    // full.
    if (lines.size() != 4 || !lines[2].starts_with(trusted))
        return malformed("the update signature is not a minisign signature file");
    auto raw = base64_decode(lines[1]);
    // 2 bytes of algorithm, 8 of key id and 64 of signature make 74.
    if (!raw || raw.value().size() != 74)
        return malformed("the update signature is not a minisign Ed25519 signature");
    MinisignSignature sig;
    std::string_view alg(raw.value().data(), 2);
    // The case matters: "ED" signs a digest of the file, "Ed" the file itself.
    if (alg == "ED")
        sig.prehashed = true;
    else if (alg != "Ed")
        return malformed("the update signature uses an unknown algorithm");
    std::memcpy(sig.key_id.data(), raw.value().data() + 2, 8);
    std::memcpy(sig.signature.data(), raw.value().data() + 10, 64);
    // Kept without its prefix, since the global signature is checked over the bare comment text.
    sig.trusted_comment = std::string(lines[2].substr(trusted.size()));
    auto global = base64_decode(lines[3]);
    if (!global || global.value().size() != 64)
        return malformed("the update signature has no valid global signature");
    std::memcpy(sig.global_signature.data(), global.value().data(), 64);
    return sig;
}

} // namespace zv::aktualizace
