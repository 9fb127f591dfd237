#include "boj/ramec/lz4_block.hpp"

#include <cstring>

namespace zv {
namespace {

inline void copy8(std::uint8_t* dst, const std::uint8_t* src) { std::memcpy(dst, src, 8); }

inline void copy16(std::uint8_t* dst, const std::uint8_t* src) { std::memcpy(dst, src, 16); }

// Reads the 255-continued extension of a length; false when the input ends inside it.
inline bool read_length_extension(const std::uint8_t*& ip, const std::uint8_t* end, std::size_t& length, std::size_t limit)
{
    std::uint8_t b;
    do {
        if (ip >= end)
            return false;
        b = *ip++;
        length += b;
        // Any length past the output's room fails anyway; stopping early keeps the sum small.
        if (length > limit)
            return true;
    } while (b == 255);
    return true;
}

} // namespace

std::optional<std::size_t> decode_lz4_block(std::span<const std::uint8_t> in, std::span<std::uint8_t> out)
{
    const std::uint8_t* ip = in.data();
    const std::uint8_t* const iend = ip + in.size();
    std::uint8_t* const ostart = out.data();
    std::uint8_t* op = ostart;
    std::uint8_t* const oend = op + out.size();
    const std::size_t olimit = out.size();

    while (ip < iend) {
        const std::uint8_t token = *ip++;
        std::size_t literals = token >> 4;

        // Common case: short literals and a short match with room on both sides for fixed-size copies.
        if (literals < 15 && iend - ip >= 18 && oend - op >= 48) {
            copy16(op, ip);
            op += literals;
            ip += literals;
            const std::size_t offset = std::size_t{ip[0]} | (std::size_t{ip[1]} << 8);
            std::size_t match = token & 0x0F;
            if (match < 15 && offset >= 8 && offset <= static_cast<std::size_t>(op - ostart)) {
                ip += 2;
                const std::uint8_t* from = op - offset;
                if (offset >= 16) {
                    copy16(op, from);
                    copy16(op + 16, from + 16);
                } else {
                    copy8(op, from);
                    copy8(op + 8, from + 8);
                    copy8(op + 16, from + 16);
                }
                op += match + 4;
                continue;
            }
            // Fall through to the careful match path with the literals already taken.
            if (ip == iend)
                break;
            goto match_part;
        }

        if (literals == 15 && !read_length_extension(ip, iend, literals, olimit))
            return std::nullopt;
        if (literals > static_cast<std::size_t>(iend - ip))
            return std::nullopt;
        if (literals > static_cast<std::size_t>(oend - op))
            return std::nullopt;
        if (iend - ip >= static_cast<std::ptrdiff_t>(literals + 16) && oend - op >= static_cast<std::ptrdiff_t>(literals + 16)) {
            // Copying whole 16-byte steps beats a call for the exact size; both ends have room for the overrun.
            for (std::size_t done = 0; done < literals; done += 16)
                copy16(op + done, ip + done);
        } else if (literals > 0) {
            std::memcpy(op, ip, literals); // an empty output has no buffer at all
        }
        op += literals;
        ip += literals;
        if (ip == iend)
            break; // the last sequence carries literals only

    match_part: {
        if (iend - ip < 2)
            return std::nullopt;
        const std::size_t offset = std::size_t{ip[0]} | (std::size_t{ip[1]} << 8);
        ip += 2;
        if (offset == 0 || offset > static_cast<std::size_t>(op - ostart))
            return std::nullopt;
        std::size_t match = token & 0x0F;
        if (match == 15 && !read_length_extension(ip, iend, match, olimit))
            return std::nullopt;
        match += 4;
        if (match > static_cast<std::size_t>(oend - op))
            return std::nullopt;
        const std::uint8_t* from = op - offset;
        if (offset >= 16 && oend - op >= static_cast<std::ptrdiff_t>(match + 16)) {
            // 16-byte steps read only bytes written at least one step earlier.
            for (std::size_t done = 0; done < match; done += 16)
                copy16(op + done, from + done);
            op += match;
        } else if (offset >= match) {
            std::memcpy(op, from, match);
            op += match;
        } else if (offset >= 8 && oend - op >= static_cast<std::ptrdiff_t>(match + 8)) {
            // Reads stay 8 bytes behind writes, so 8-byte steps see only finished bytes.
            std::uint8_t* const stop = op + match;
            while (op < stop) {
                copy8(op, from);
                op += 8;
                from += 8;
            }
            op = stop;
        } else {
            // Overlapping run: the copied region repeats with the offset's period, so it may double each step.
            std::uint8_t* const stop = op + match;
            while (op < stop) {
                const std::size_t chunk = std::min<std::size_t>(static_cast<std::size_t>(op - from), static_cast<std::size_t>(stop - op));
                std::memcpy(op, from, chunk);
                op += chunk;
            }
        }
    }
    }
    return static_cast<std::size_t>(op - ostart);
}

} // namespace zv
