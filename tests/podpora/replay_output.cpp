/*
 * Parses the arguments, lets the caller adjust the resulting options and runs the replay with two
 * temporary files as its output streams. The first is then read back and parsed as JSON line by
 * line, the second is kept as plain text. The event filter works afterwards on those parsed lines.
 */
#include "podpora/replay_output.hpp"

#include "boj/zpracovani/replay.hpp"

#include <gtest/gtest.h>

#include <cstdio>

namespace zv::test {

namespace {

std::string read_all(std::FILE* f)
{
    std::rewind(f);
    std::string text;
    char buf[65536];
    std::size_t n = 0;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        text.append(buf, n);
    return text;
}

} // namespace

ReplayOutput replay_in_process(const std::filesystem::path& data_folder, std::vector<std::string> args,
                               const std::function<void(ReplayOptions&)>& adjust)
{
    args.insert(args.begin(), {"--data", data_folder.string()});
    auto parsed = parse_replay_arguments(args);
    ReplayOutput o;
    EXPECT_TRUE(parsed.options) << parsed.error;
    // EXPECT_TRUE records the failure but does not leave the function, so this return keeps the
    // empty options from being dereferenced.
    if (!parsed.options) {
        o.exit_code = -1;
        return o;
    }
    if (adjust)
        adjust(*parsed.options);
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    o.exit_code = run_replay(*parsed.options, out, err);
    const std::string text = read_all(out);
    for (std::size_t at = 0; at < text.size();) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        if (end > at)
            o.lines.push_back(nlohmann::json::parse(text.substr(at, end - at)));
        // For "{}\n\n{}" the starts are 0, 3 and 4, and the empty line at 3 is skipped.
        at = end + 1;
    }
    o.err = read_all(err);
    std::fclose(out);
    std::fclose(err);
    return o;
}

std::vector<nlohmann::json> replay_events(const ReplayOutput& output, const std::string& name)
{
    std::vector<nlohmann::json> found;
    for (const auto& l : output.lines)
        if (l.contains("udalost") && l["udalost"] == name)
            found.push_back(l["data"]);
    return found;
}

} // namespace zv::test
