// libFuzzer entry: every input is a run of game messages on a fresh meter state.
#include "podpora/dispatch_fuzz_input.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    zv::test::run_dispatch_fuzz_input(data, size);
    return 0;
}
