#pragma once
// Keys and signatures made by Debian's minisign for the updater's tests.

#include "podpora/docasna_slozka.hpp"

#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

namespace zv::test {

class MinisignKey {
public:
    // A fresh key pair without a password, files <name>.pub and <name>.sec in `folder`.
    MinisignKey(const std::filesystem::path& folder, const std::string& name)
        : m_pub(folder / (name + ".pub")), m_sec(folder / (name + ".sec"))
    {
        std::string cmd = "minisign -G -W -f -p '" + m_pub.string() + "' -s '" + m_sec.string() + "' >/dev/null 2>&1";
        if (std::system(cmd.c_str()) != 0)
            ADD_FAILURE() << "minisign could not make a key (is it installed?)";
    }

    // The public key file's text.
    std::string public_key() const { return read(m_pub); }

    // The .minisig text of `file`; legacy signs the file itself instead of its digest.
    std::string sign(const std::filesystem::path& file, const std::string& trusted_comment, bool legacy = false) const
    {
        std::filesystem::path sig = file;
        sig += ".minisig";
        std::string cmd = std::string("minisign -S ") + (legacy ? "-l " : "") + "-s '" + m_sec.string() + "' -m '"
            + file.string() + "' -x '" + sig.string() + "' -t '" + trusted_comment + "' >/dev/null 2>&1";
        if (std::system(cmd.c_str()) != 0)
            ADD_FAILURE() << "minisign could not sign " << file;
        return read(sig);
    }

private:
    static std::string read(const std::filesystem::path& p)
    {
        std::ifstream in(p, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }

    std::filesystem::path m_pub;
    std::filesystem::path m_sec;
};

} // namespace zv::test
