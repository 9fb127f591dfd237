/*
 * Extracts entities, characters and buff headers from payloads whose layout is only partly fixed.
 * Fixed parts are read in sequence through a cursor; the rest is found by searching for byte marks
 * and then testing whether the neighbouring values are plausible. Entity ids are normalised before
 * they are returned. A missing compulsory part makes the whole reader answer none, while a missing
 * optional part leaves just its own field at the default.
 */
#include "boj/zpravy/readers.hpp"

#include "boj/zpravy/normalizace.hpp"
#include "spolecne/unicode.hpp"

#include <algorithm>
#include <array>

namespace zv {
namespace {

// Returns an offset from the start of the payload, not from `from`. The first test keeps the start
// iterator inside the span.
std::optional<std::size_t> find_bytes(Payload payload, std::size_t from, std::span<const std::uint8_t> needle)
{
    if (from > payload.size())
        return std::nullopt;
    auto it = std::search(payload.begin() + static_cast<std::ptrdiff_t>(from), payload.end(), needle.begin(), needle.end());
    if (it == payload.end())
        return std::nullopt;
    return static_cast<std::size_t>(it - payload.begin());
}

// Cuts out the bytes and accepts them only as a valid character name, so a wrong guess about the
// layout usually ends here as none.
std::optional<std::string> read_name(Payload payload, std::size_t start, std::size_t len)
{
    if (len == 0 || start > payload.size() || payload.size() - start < len)
        return std::nullopt;
    const auto bytes = payload.subspan(start, len);
    std::string name(bytes.begin(), bytes.end());
    if (!is_valid_character_name(name))
        return std::nullopt;
    return name;
}

bool in_template_range(std::uint32_t v) { return v >= 1'000'000 && v <= 9'999'999; }
bool in_word_range(std::uint16_t v) { return v >= 1000 && v <= 9999; }

// The varint whose last byte sits right before `end`: its start, found by
// walking back over continuation bytes, never before offset 0.
std::optional<std::pair<std::uint64_t, std::size_t>> varint_ending_at(Payload payload, std::size_t end)
{
    // The last byte of a varint has its top bit clear; a set bit means that no varint ends here.
    if (end == 0 || end > payload.size() || (payload[end - 1] & 0x80))
        return std::nullopt;
    std::size_t start = end - 1;
    while (start > 0 && (payload[start - 1] & 0x80)) {
        --start;
        // A varint has at most ten bytes, so a longer run of continuation bytes is refused.
        if (end - start > 10)
            return std::nullopt;
    }
    std::size_t pos = start;
    auto value = read_varint(payload, pos);
    if (!value || pos != end)
        return std::nullopt;
    return std::pair{*value, start};
}

} // namespace

bool is_valid_character_name(std::string_view name)
{
    const auto scalars = decode_utf8(name);
    // The limit counts code points, not bytes: sixteen letters of three bytes each take 48 bytes
    // and still pass.
    if (!scalars || scalars->empty() || scalars->size() > 16)
        return false;
    bool any_alpha = false;
    for (char32_t c : *scalars) {
        const bool alpha = is_alphabetic(c);
        if (!alpha && !is_numeric(c))
            return false;
        any_alpha = any_alpha || alpha;
    }
    // At least one letter is required: "a1" passes, "123" does not.
    return any_alpha;
}

std::optional<std::pair<std::uint64_t, std::uint64_t>> read_entity_varint_pair(Payload payload)
{
    PayloadCursor c(payload);
    auto entity = c.read_varint();
    if (!entity || !c.read_varint())
        return std::nullopt;
    auto value = c.read_varint();
    if (!value)
        return std::nullopt;
    return std::pair{normalize_entity_id(*entity), *value};
}

std::optional<EntityAppearance> parse_entity_appear(Payload payload)
{
    PayloadCursor cur(payload);
    auto raw = cur.read_varint();
    if (!raw)
        return std::nullopt;
    const std::size_t c = cur.position();
    // The kind byte directly after the entity id is compulsory.
    if (c >= payload.size())
        return std::nullopt;

    EntityAppearance out;
    out.entity = normalize_entity_id(*raw);
    out.kind = payload[c];

    std::array<std::optional<std::uint32_t>, 2> candidates;
    // Named layout: after the kind come 00 01, a length byte and the name. If the length byte is
    // cut off, the parse fails; if the name is invalid, the payload is treated as the unnamed
    // layout below.
    if (c + 3 <= payload.size() && payload[c + 1] == 0x00 && payload[c + 2] == 0x01) {
        if (c + 3 >= payload.size())
            return std::nullopt;
        const std::size_t len = payload[c + 3];
        out.name = read_name(payload, c + 4, len);
        if (out.name) {
            const std::size_t end = c + 4 + len;
            // The template id is tried directly after the name first, then two bytes further on.
            candidates = {u32_at(payload, end), u32_at(payload, end + 2)};
        }
    }
    if (!out.name) {
        // Without a name, bit 1 of the byte after the kind selects the group, and the template id
        // is tried five bytes after the kind, then three.
        out.group = (c + 5 <= payload.size() && (payload[c + 1] & 0x02)) ? 1 : 0;
        candidates = {u32_at(payload, c + 5), u32_at(payload, c + 3)};
    }
    // The first candidate in range wins, so the order above matters. If neither fits, template_id
    // stays 0.
    for (const auto& candidate : candidates) {
        if (candidate && in_template_range(*candidate)) {
            out.template_id = *candidate;
            break;
        }
    }

    // An owner is looked for only on named entities and on these four kinds.
    const bool owner_kind = out.kind == 29 || out.kind == 31 || out.kind == 93 || out.kind == 95;
    if (out.name || owner_kind) {
        static constexpr std::array<std::uint8_t, 3> mark{0x07, 0x02, 0x06};
        // Takes the last occurrence of the mark; the four bytes after it hold the owner id, and
        // zero counts as no owner.
        auto it = std::find_end(payload.begin(), payload.end(), mark.begin(), mark.end());
        if (it != payload.end()) {
            const auto at = static_cast<std::size_t>(it - payload.begin()) + mark.size();
            if (auto owner = u32_at(payload, at); owner && *owner != 0)
                out.owner = normalize_entity_id(*owner);
        }
    }

    static constexpr std::array<std::uint8_t, 8> hp_mark{0x64, 0, 0, 0, 0x64, 0, 0, 0};
    // The two varints before the mark are read backwards: the maximum ends where the mark starts,
    // and the current value ends where the maximum starts. With 05 0A before the mark, max is 10
    // and hp is 5.
    if (auto h = find_bytes(payload, 0, hp_mark)) {
        if (auto max = varint_ending_at(payload, *h)) {
            if (auto hp = varint_ending_at(payload, max->second)) {
                // A zero maximum, or one below the current value, is taken as a chance match and
                // leaves hp absent.
                if (max->first != 0 && max->first >= hp->first)
                    out.hp = HpPair{hp->first, max->first};
            }
        }
    }
    return out;
}

std::optional<BuffHeader> read_buff_header_for_fight(Payload payload, BuffMarker marker)
{
    PayloadCursor c(payload);
    BuffHeader out;
    auto target = c.read_varint();
    if (!target)
        return std::nullopt;
    out.target = normalize_entity_id(*target);
    // In this form a byte of value 1 must follow the target id; anything else, including the end
    // of the payload, refuses the header.
    if (marker == BuffMarker::With && c.read_u8() != std::optional<std::uint8_t>{1})
        return std::nullopt;
    if (!c.skip(1) || !c.has(1))
        return std::nullopt;
    auto instance = c.read_varint();
    if (!instance)
        return std::nullopt;
    out.instance = *instance;
    // A failed read does not move the cursor, so the duration may be read from the wrong place
    // when the buff id is missing; the joint check below discards both.
    auto buff = c.read_u32_le();
    auto duration = c.read_i64_le();
    if (!buff || !duration || !c.skip(8))
        return std::nullopt;
    out.buff_id = *buff;
    out.duration_ms = *duration;
    auto caster = c.read_varint();
    if (!caster)
        return std::nullopt;
    out.caster = normalize_entity_id(*caster);
    return out;
}

std::optional<CharacterRecord> read_character_record(Payload payload, RecordOwner owner)
{
    PayloadCursor c(payload);
    auto entity = c.read_varint();
    if (!entity || !c.skip(4))
        return std::nullopt;
    auto flags = c.read_u8();
    // Without bit 0 in the flags byte no record is returned.
    if (!flags || !(*flags & 0x01))
        return std::nullopt;
    auto len = c.read_u8();
    if (!len)
        return std::nullopt;
    auto name = read_name(payload, c.position(), *len);
    if (!name)
        return std::nullopt;
    const std::size_t end = c.position() + *len;

    CharacterRecord out;
    out.entity = normalize_entity_id(*entity);
    out.name = std::move(*name);
    // The field order after the name depends on the owner. With a name ending at offset 20, an own
    // record has the server word at 20 and the class code at 22; another's has the class code at
    // 20, and its server word is searched for from 24.
    if (owner == RecordOwner::Own) {
        out.server_word = u16_at(payload, end);
        if (out.server_word)
            out.class_code = u32_at(payload, end + 2);
    } else {
        out.class_code = u32_at(payload, end);
        out.server_word = find_hp_block(payload, out.class_code ? end + 4 : end);
    }
    return out;
}

// Searches between the mark and the first run of eight FF bytes after it for a word from 1000 to
// 9999 that a second sign confirms. The earliest confirmed position wins, apart from the one-byte
// shift handled below.
std::optional<std::uint16_t> find_hp_block(Payload payload, std::size_t start)
{
    static constexpr std::array<std::uint8_t, 8> mark{0xA0, 0x86, 0x01, 0x00, 0xA0, 0x86, 0x01, 0x00};
    const auto at = find_bytes(payload, start, mark);
    if (!at)
        return std::nullopt;
    const std::size_t pe = *at + mark.size();
    if (payload.size() - pe < 8)
        return std::nullopt;
    std::optional<std::size_t> ff;
    for (std::size_t i = pe; i + 8 <= payload.size(); ++i) {
        if (u64_at(payload, i) == std::optional<std::uint64_t>{~0ULL}) {
            ff = i;
            break;
        }
    }
    // At least one two-byte word must fit between the mark and the FF run.
    if (!ff || *ff < pe + 2)
        return std::nullopt;
    const std::size_t f = *ff;
    for (std::size_t x = pe; x + 2 <= f; ++x) {
        const std::uint16_t w = *u16_at(payload, x);
        if (!in_word_range(w))
            continue;
        // A word is confirmed if it is repeated eight bytes later, or if it starts nine bytes
        // before the FF run with 0x11 as the fourth byte.
        const bool paired = u16_at(payload, x + 8) == std::optional<std::uint16_t>{w};
        const bool before_ff = x + 9 == f && payload[x + 3] == 0x11;
        if (!paired && !before_ff)
            continue;
        // The eight FF bytes from f on lie inside the payload, so reading one byte further always
        // succeeds.
        const std::uint16_t w2 = *u16_at(payload, x + 1);
        // Neighbouring bytes can form two plausible words: E8 03 04 reads as 1000 here and as 1027
        // one byte later. The later one is preferred if it is confirmed by the same tests.
        if (in_word_range(w2)) {
            const bool paired2 = u16_at(payload, x + 9) == std::optional<std::uint16_t>{w2};
            const bool before_ff2 = x + 1 + 9 == f && payload[x + 4] == 0x11;
            if (paired2 || before_ff2)
                return w2;
        }
        return w;
    }
    return std::nullopt;
}

} // namespace zv
