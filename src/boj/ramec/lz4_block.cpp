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

    // While both ends are far, a sequence with short lengths needs no checks
    // but its offset's: fixed-size copies cover it (the shape liblz4 takes).
    while (ip < iend) {
    while (iend - ip >= 32 && oend - op >= 64) {
        const std::uint8_t token = *ip;
        const std::size_t literals = token >> 4;
        if (literals == 15)
            break;
        const std::size_t offset = std::size_t{ip[1 + literals]} | (std::size_t{ip[2 + literals]} << 8);
        const std::size_t match = token & 0x0F;
        std::uint8_t* const after_literals = op + literals;
        if (offset < 16 || offset > static_cast<std::size_t>(after_literals - ostart))
            break;
        copy16(op, ip + 1);
        const std::uint8_t* from = after_literals - offset;
        // The match is copied in 8-byte steps: its source was written a few
        // sequences ago, and a narrow load straddles fewer of those stores.
        if (match < 15) {
            copy8(after_literals, from);
            copy8(after_literals + 8, from + 8);
            copy8(after_literals + 16, from + 16);
            op = after_literals + match + 4;
            ip += 3 + literals;
            continue;
        }
        // A long match: its length bytes, then 16-byte steps while room lasts.
        const std::uint8_t* lp = ip + 3 + literals;
        std::size_t length = 15;
        if (!read_length_extension(lp, iend, length, olimit))
            return std::nullopt;
        length += 4;
        if (length + 32 > static_cast<std::size_t>(oend - after_literals))
            break; // the careful loop reads this sequence again
        for (std::size_t done = 0; done < length; done += 16)
            copy16(after_literals + done, from + done);
        op = after_literals + length;
        ip = lp;
    }
    if (ip >= iend)
        break;

    // One sequence with every check; then the fast loop again.
    {
        const std::uint8_t token = *ip++;
        std::size_t literals = token >> 4;
        if (literals == 15 && !read_length_extension(ip, iend, literals, olimit))
            return std::nullopt;

        // Literals: whole 16-byte steps while both ends have room for the overrun.
        if (static_cast<std::size_t>(iend - ip) >= literals + 18 && static_cast<std::size_t>(oend - op) >= literals + 32) {
            copy16(op, ip);
            for (std::size_t done = 16; done < literals; done += 16)
                copy16(op + done, ip + done);
            op += literals;
            ip += literals;
        } else {
            if (literals > static_cast<std::size_t>(iend - ip))
                return std::nullopt;
            if (literals > static_cast<std::size_t>(oend - op))
                return std::nullopt;
            if (literals > 0)
                std::memcpy(op, ip, literals); // an empty output has no buffer at all
            op += literals;
            ip += literals;
            if (ip == iend)
                break; // the last sequence carries literals only
            if (iend - ip < 2)
                return std::nullopt;
        }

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
        std::uint8_t* const stop = op + match;
        const bool room = static_cast<std::size_t>(oend - op) >= match + 32;
        if (offset >= 16 && room) {
            // 16-byte steps read only bytes written at least one step earlier;
            // a short match takes one step, so no load waits on the store before it.
            copy16(op, from);
            for (std::size_t done = 16; done < match; done += 16)
                copy16(op + done, from + done);
        } else if (offset >= 8 && room) {
            // Reads stay 8 bytes behind writes, so 8-byte steps see only finished bytes.
            copy8(op, from);
            copy8(op + 8, from + 8);
            copy8(op + 16, from + 16);
            for (std::size_t done = 24; done < match; done += 8)
                copy8(op + done, from + done);
        } else if (offset >= match) {
            std::memcpy(op, from, match);
        } else {
            // Overlapping run: the copied region repeats with the offset's period, so it may double each step.
            std::uint8_t* at = op;
            while (at < stop) {
                const std::size_t chunk = std::min<std::size_t>(static_cast<std::size_t>(at - from), static_cast<std::size_t>(stop - at));
                std::memcpy(at, from, chunk);
                at += chunk;
            }
        }
        op = stop;
    }
    }
    return static_cast<std::size_t>(op - ostart);
}

} // namespace zv
