// zv-prehraj: replays a pcap file through the processing thread and prints
// every event as one JSON line.
#include "boj/zpracovani/replay.hpp"

#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    auto parsed = zv::parse_replay_arguments(args);
    if (!parsed.options) {
        std::fprintf(stderr,
                     "zv-prehraj: %s\nusage: zv-prehraj [--data DIR] [--vse] [--region R] [--postava NAME] [--zpravy] "
                     "[--rychle] FILE.pcap\n",
                     parsed.error.c_str());
        return 2;
    }
    return zv::run_replay(*parsed.options, stdout, stderr);
}
