// Writes the fuzz seeds into a corpus folder: write_seeds <folder>.
#include "podpora/framing_fuzz_body.hpp"

#include <cstdio>
#include <fstream>
#include <string>

// Answers 2 for a wrong argument count and 1 at the first seed that cannot be written.
int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: write_seeds <folder>\n");
        return 2;
    }
    const auto seeds = zv::test::framing_fuzz_seeds();
    for (std::size_t i = 0; i < seeds.size(); ++i) {
        // The folder must already exist, since ofstream does not make it; seed 0 goes to seed-0
        // and replaces an older file.
        std::ofstream out(std::string(argv[1]) + "/seed-" + std::to_string(i), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(seeds[i].data()), static_cast<std::streamsize>(seeds[i].size()));
        if (!out)
            return 1;
    }
    return 0;
}
