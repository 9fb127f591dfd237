/*
 * Builds the header text in one pass over the directives, adding the run-time script sources when
 * it reaches script-src. A policy without that directive gets none of them.
 */
#include "kontext/zasady.hpp"

#include <algorithm>
#include <vector>

namespace zv {

std::string policy_header(const SecurityPolicy& policy, std::span<const std::string_view> script_sources)
{
    std::string out;
    for (const auto& d : policy.directives) {
        if (!out.empty())
            out += "; ";
        out += d.name;
        for (const auto& s : d.sources) {
            out += ' ';
            out += s;
        }
        bool kept = std::find(policy.keep_as_written.begin(), policy.keep_as_written.end(), d.name)
                    != policy.keep_as_written.end();
        if (d.name == "script-src" && !kept) {
            std::vector<std::string_view> added;
            for (auto s : script_sources) {
                // Leaves out sources already declared or added: declared 'self' with given a, a, b
                // becomes "script-src 'self' a b".
                if (std::find(d.sources.begin(), d.sources.end(), s) != d.sources.end()
                    || std::find(added.begin(), added.end(), s) != added.end())
                    continue;
                added.push_back(s);
                out += ' ';
                out += s;
            }
        }
    }
    return out;
}

} // namespace zv
