// Stands in for a console tool: writes each argument it was given on a line
// of its own (UTF-8), a long text on standard error, and exits with the code
// in ZV_FAKE_TOOL_EXIT.

#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <cstdlib>
#include <string>

int wmain(int argc, wchar_t** argv)
{
    // Bytes as written, no CR before each LF.
    _setmode(_fileno(stdout), _O_BINARY);
    std::string out;
    for (int i = 1; i < argc; ++i) {
        int n = WideCharToMultiByte(CP_UTF8, 0, argv[i], -1, nullptr, 0, nullptr, nullptr);
        std::string line(static_cast<std::size_t>(n > 0 ? n - 1 : 0), '\0');
        WideCharToMultiByte(CP_UTF8, 0, argv[i], -1, line.data(), n, nullptr, nullptr);
        out += line + "\n";
    }
    // More than a pipe holds, so a caller that does not drain standard error
    // while it reads standard output waits forever.
    std::string noise(256 * 1024, 'e');
    std::fwrite(noise.data(), 1, noise.size(), stderr);
    std::fflush(stderr);
    std::fwrite(out.data(), 1, out.size(), stdout);
    std::fflush(stdout);
    const char* code = std::getenv("ZV_FAKE_TOOL_EXIT");
    return code != nullptr ? std::atoi(code) : 0;
}
