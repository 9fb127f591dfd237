// Writes the captures the road's benchmarks and anchors read:
//   vyroba-zachytu <file> [--mib N] [--segment BYTES] [--spojeni N]
//   vyroba-zachytu <file> --upraveny jeden|cizi|hra
#include "podpora/road_captures.hpp"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

// Turns option pairs into a capture specification, then writes either a generated capture or one
// of three crafted ones. A crafted kind takes precedence: the sizes and connection count are
// parsed but not used. Bad usage returns 2, an exception while writing returns 1.
int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: vyroba-zachytu <file> [--mib N] [--segment BYTES] [--spojeni N] "
                             "| <file> --upraveny jeden|cizi|hra\n");
        return 2;
    }
    // Options that are not given leave the specification's defaults in place.
    zv::test::RoadCaptureSpec spec;
    std::string crafted;
    // Options come in name and value pairs from argv[2] on; the bound keeps argv[i + 1] inside the
    // arguments.
    for (int i = 2; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        const char* value = argv[i + 1];
        // The shift turns MiB into bytes: 64 becomes 67,108,864.
        if (option == "--mib")
            spec.total_bytes = std::strtoull(value, nullptr, 10) << 20;
        else if (option == "--segment")
            spec.segment_payload = std::strtoull(value, nullptr, 10);
        else if (option == "--spojeni")
            spec.connections = std::strtoull(value, nullptr, 10);
        else if (option == "--upraveny")
            crafted = value;
        else {
            std::fprintf(stderr, "vyroba-zachytu: unknown option %s\n", option.c_str());
            return 2;
        }
    }
    try {
        if (crafted.empty())
            zv::test::write_road_capture(argv[1], spec);
        else if (crafted == "jeden")
            zv::test::write_crafted_capture(argv[1], zv::test::CraftedKind::OnePacket);
        else if (crafted == "cizi")
            zv::test::write_crafted_capture(argv[1], zv::test::CraftedKind::ForeignBurst);
        else if (crafted == "hra")
            zv::test::write_crafted_capture(argv[1], zv::test::CraftedKind::GameBurst);
        else {
            // The crafted kind is checked only here, after all options are parsed and before
            // anything is written.
            std::fprintf(stderr, "vyroba-zachytu: --upraveny takes jeden, cizi or hra\n");
            return 2;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "vyroba-zachytu: %s\n", e.what());
        return 1;
    }
    return 0;
}
