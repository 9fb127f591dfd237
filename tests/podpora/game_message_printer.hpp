#pragma once
// Readable gtest output for game messages: the code and the payload in hex.

#include "boj/ramec/game_message.hpp"

#include <cstdio>
#include <ostream>

namespace zv {

inline void PrintTo(const GameMessage& m, std::ostream* os)
{
    *os << "{code " << m.code << ", " << m.payload.size() << " bytes:";
    for (std::size_t i = 0; i < m.payload.size() && i < 16; ++i) {
        char hex[4];
        std::snprintf(hex, sizeof hex, " %02x", m.payload[i]);
        *os << hex;
    }
    *os << (m.payload.size() > 16 ? " ...}" : "}");
}

} // namespace zv
