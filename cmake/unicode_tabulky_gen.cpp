// Build-time generator of the Unicode property tables:
//   unicode_tabulky_gen <UnicodeData.txt> <PropList.txt> <DerivedCoreProperties.txt> <out.cpp>
// Writes sorted, merged code point ranges for White_Space, Alphabetic and
// Numeric (general categories Nd, Nl, No) and the simple lower-case mappings.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using Ranges = std::vector<std::pair<std::uint32_t, std::uint32_t>>;

std::string trim(const std::string& s)
{
    auto b = s.find_first_not_of(" \t");
    if (b == std::string::npos)
        return {};
    auto e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

std::vector<std::string> split(const std::string& s, char sep)
{
    std::vector<std::string> out;
    std::string part;
    std::istringstream in(s);
    while (std::getline(in, part, sep))
        out.push_back(part);
    if (!s.empty() && s.back() == sep)
        out.emplace_back();
    return out;
}

Ranges merged(Ranges r)
{
    std::sort(r.begin(), r.end());
    Ranges out;
    for (auto& x : r) {
        if (!out.empty() && x.first <= out.back().second + 1)
            out.back().second = std::max(out.back().second, x.second);
        else
            out.push_back(x);
    }
    return out;
}

// Lines "XXXX..YYYY ; Property # comment" of PropList.txt and DerivedCoreProperties.txt.
bool read_property(const char* file, const std::string& property, Ranges& out)
{
    std::ifstream in(file);
    if (!in)
        return false;
    std::string line;
    while (std::getline(in, line)) {
        line = line.substr(0, line.find('#'));
        auto fields = split(line, ';');
        if (fields.size() < 2 || trim(fields[1]) != property)
            continue;
        std::string cps = trim(fields[0]);
        auto dots = cps.find("..");
        std::uint32_t first = std::stoul(cps.substr(0, dots), nullptr, 16);
        std::uint32_t last = dots == std::string::npos ? first : std::stoul(cps.substr(dots + 2), nullptr, 16);
        out.emplace_back(first, last);
    }
    return true;
}

bool read_unicode_data(const char* file, Ranges& numeric, std::map<std::uint32_t, std::uint32_t>& lower)
{
    std::ifstream in(file);
    if (!in)
        return false;
    std::string line;
    std::uint32_t range_first = 0;
    while (std::getline(in, line)) {
        auto f = split(line, ';');
        if (f.size() < 14)
            continue;
        std::uint32_t cp = std::stoul(f[0], nullptr, 16);
        const std::string& name = f[1];
        const std::string& gc = f[2];
        // Large blocks are given as a "<..., First>" and a "<..., Last>" line.
        if (name.size() > 8 && name.compare(name.size() - 7, 7, "First>") == 0) {
            range_first = cp;
            continue;
        }
        std::uint32_t first = cp;
        if (name.size() > 7 && name.compare(name.size() - 6, 6, "Last>") == 0)
            first = range_first;
        if (gc == "Nd" || gc == "Nl" || gc == "No")
            numeric.emplace_back(first, cp);
        if (!trim(f[13]).empty() && first == cp)
            lower[cp] = std::stoul(f[13], nullptr, 16);
    }
    return true;
}

void write_ranges(std::ostream& out, const char* name, const Ranges& r)
{
    out << "static const CodeRange k_" << name << "[] = {\n";
    for (auto& [a, b] : r)
        out << "    {0x" << std::hex << a << ", 0x" << b << std::dec << "},\n";
    out << "};\n";
    out << "std::span<const CodeRange> " << name << "_ranges() { return k_" << name << "; }\n\n";
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 5) {
        std::cerr << "usage: unicode_tabulky_gen UnicodeData.txt PropList.txt DerivedCoreProperties.txt out.cpp\n";
        return 2;
    }
    Ranges white, alpha, numeric;
    std::map<std::uint32_t, std::uint32_t> lower;
    if (!read_unicode_data(argv[1], numeric, lower) || !read_property(argv[2], "White_Space", white)
        || !read_property(argv[3], "Alphabetic", alpha)) {
        std::cerr << "unicode_tabulky_gen: cannot read the Unicode data files\n";
        return 1;
    }
    if (white.empty() || alpha.empty() || numeric.empty() || lower.empty()) {
        std::cerr << "unicode_tabulky_gen: a property came out empty\n";
        return 1;
    }

    std::ostringstream out;
    out << "// Generated at build time from the Unicode data files; do not edit.\n"
        << "#include \"spolecne/unicode_tabulky.hpp\"\n\nnamespace zv::unicode_tables {\n\n";
    write_ranges(out, "white_space", merged(white));
    write_ranges(out, "alphabetic", merged(alpha));
    write_ranges(out, "numeric", merged(numeric));
    out << "static const CaseMapping k_lower[] = {\n";
    for (auto& [from, to] : lower)
        out << "    {0x" << std::hex << from << ", 0x" << to << std::dec << "},\n";
    out << "};\nstd::span<const CaseMapping> lower_case_mappings() { return k_lower; }\n\n} // namespace zv::unicode_tables\n";

    std::string text = out.str();
    // Leave an unchanged file alone so that nothing recompiles needlessly.
    {
        std::ifstream old(argv[4], std::ios::binary);
        std::ostringstream old_text;
        old_text << old.rdbuf();
        if (old && old_text.str() == text)
            return 0;
    }
    std::ofstream file(argv[4], std::ios::binary | std::ios::trunc);
    file << text;
    return file.good() ? 0 : 1;
}
