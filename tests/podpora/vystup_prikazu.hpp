#pragma once
// What a shell command prints, for tests that look at the desktop from outside.

#include <cstdio>
#include <string>

namespace zv::test {

inline std::string run_capture(const std::string& command)
{
    std::string out;
    if (FILE* p = ::popen(command.c_str(), "r")) {
        char buf[512];
        while (std::size_t n = std::fread(buf, 1, sizeof buf, p))
            out.append(buf, n);
        ::pclose(p);
    }
    return out;
}

} // namespace zv::test
