/*
 * Decodes the input into records and sends each through dispatch_game_message on one MeterState,
 * so earlier messages shape how later ones are handled. The same bytes give the same codes,
 * payloads and times, which makes a run repeatable.
 */
#include "podpora/dispatch_fuzz_input.hpp"

#include "boj/zpravy/dispatch.hpp"

#include <array>

namespace zv::test {
namespace {

constexpr std::array<std::uint16_t, 32> k_codes{
    54,    141,   144,   227,   663,   906,   995,   1080,  1336,  1507,  2019,  2275,  3472,  4438,  4950,  6998,
    8502,  9046,  10808, 11064, 11320, 11863, 13110, 15415, 16694, 16950, 17718, 18061, 36322, 36578, 37206, 44886,
};

} // namespace

void run_dispatch_fuzz_input(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return;
    MeterState state;
    // A set bit turns a switch off, so a first byte of 0 leaves these four on.
    state.funkce = Funkce{(data[0] & 1) == 0, (data[0] & 2) == 0, (data[0] & 4) == 0, (data[0] & 8) == 0};
    if (data[0] & 0x10)
        state.fight.configured_name = "Hrdina";
    std::int64_t time = (data[0] & 0x20) ? -5 : 1'700'000'000'000;
    std::size_t pos = 1;
    // pos never passes size, so the unsigned subtraction cannot wrap; a tail of fewer than four
    // bytes is ignored.
    while (size - pos >= 4) {
        const std::uint8_t selector = data[pos];
        // Selector 3 picks 227; selector 0x2A with low byte 0x10 gives 0x2A10 = 10768.
        const std::uint16_t code = selector < k_codes.size()
                                       ? k_codes[selector]
                                       : static_cast<std::uint16_t>((selector << 8) | data[pos + 1]);
        time += data[pos + 2] * 97;
        std::size_t len = data[pos + 3];
        pos += 4;
        // A length beyond the input is cut to what is left, so the last record may be shorter than
        // it says.
        if (len > size - pos)
            len = size - pos;
        GameMessage message{code, std::vector<std::uint8_t>(data + pos, data + pos + len)};
        pos += len;
        dispatch_game_message(state, message, time);
    }
}

} // namespace zv::test
