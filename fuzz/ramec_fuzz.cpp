// libFuzzer target for the stream cutter, containers, LZ4 blocks and the packet
// path. Built with clang by scripts/fuzz, outside the normal build.
#include "podpora/framing_fuzz_body.hpp"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    zv::test::run_framing_fuzz_input(std::span<const std::uint8_t>(data, size));
    return 0;
}
