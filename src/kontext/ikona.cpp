/*
 * Draws the icon pixel by pixel into a zero-filled RGBA buffer, so pixels that are skipped stay
 * fully transparent.
 */
#include "kontext/ikona.hpp"

#include <cmath>
#include <cstdlib>

namespace zv {

WindowIcon default_window_icon()
{
    constexpr int n = 32;
    WindowIcon icon{n, n, std::vector<std::uint8_t>(n * n * 4, 0)};
    const Rgba tile{0x0D, 0x11, 0x18, 0xFF};
    const Rgba mark{0xE6, 0xB4, 0x50, 0xFF};
    auto put = [&](int x, int y, Rgba c) {
        auto* p = &icon.rgba[static_cast<std::size_t>((y * n + x) * 4)];
        p[0] = c.r;
        p[1] = c.g;
        p[2] = c.b;
        p[3] = c.a;
    };
    for (int y = 0; y < n; ++y) {
        for (int x = 0; x < n; ++x) {
            // A tile with rounded corners of radius 6.
            int cx = x < 6 ? 6 : (x > n - 7 ? n - 7 : x);
            int cy = y < 6 ? 6 : (y > n - 7 ? n - 7 : y);
            // Measures from the nearest corner centre: pixel (0,0) gives 36 + 36 = 72 and is left
            // out, (2,2) gives 32 and is drawn.
            if ((x - cx) * (x - cx) + (y - cy) * (y - cy) > 36)
                continue;
            // A "Z": two bars and the diagonal between them.
            bool bar = (y >= 8 && y <= 10) || (y >= 21 && y <= 23);
            bool in_bars = x >= 8 && x <= 23;
            // Runs from upper right to lower left, three pixels wide: row 11 covers x 19 to 21,
            // row 20 covers 10 to 12.
            bool diagonal = y > 10 && y < 21 && std::abs((x - 8) - (23 - y)) <= 1;
            put(x, y, (in_bars && (bar || diagonal)) ? mark : tile);
        }
    }
    return icon;
}

} // namespace zv
