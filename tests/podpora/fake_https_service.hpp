#pragma once
// Loopback HTTPS services for the tests, each with a certificate made for
// the test by openssl; the certificate is also the one trust anchor the
// client under test is given.

#include "podpora/docasna_slozka.hpp"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#ifndef ZV_TEST_SOURCE_DIR
#define ZV_TEST_SOURCE_DIR "."
#endif

namespace zv::test {

// A node HTTPS service on loopback with its own certificate, valid for
// 127.0.0.1 and the given host names; it prints its port on the first line
// and ends when its standard input closes.
class LoopbackHttpsProcess {
public:
    LoopbackHttpsProcess(const std::filesystem::path& folder, const std::string& script,
                         const std::vector<std::string>& extra_args, const std::vector<std::string>& names = {})
        : m_folder(folder)
    {
        std::filesystem::create_directories(folder);
        std::string alt = "IP:127.0.0.1,DNS:localhost";
        for (const auto& n : names)
            alt += ",DNS:" + n;
        std::string cmd = "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2"
                          " -subj /CN=127.0.0.1 -addext subjectAltName="
            + alt + " -keyout '" + key().string() + "' -out '" + cert().string() + "' >/dev/null 2>&1";
        if (std::system(cmd.c_str()) != 0) {
            ADD_FAILURE() << "openssl could not make the test certificate";
            return;
        }
        std::vector<std::string> args = {"node", script, key().string(), cert().string()};
        args.insert(args.end(), extra_args.begin(), extra_args.end());
        int to_child[2], from_child[2];
        if (::pipe(to_child) != 0 || ::pipe(from_child) != 0)
            return;
        m_pid = ::fork();
        if (m_pid == 0) {
            ::dup2(to_child[0], 0);
            ::dup2(from_child[1], 1);
            ::close(to_child[1]);
            ::close(from_child[0]);
            std::vector<char*> argv;
            for (auto& a : args)
                argv.push_back(a.data());
            argv.push_back(nullptr);
            ::execvp("node", argv.data());
            ::_exit(127);
        }
        ::close(to_child[0]);
        ::close(from_child[1]);
        m_stdin = to_child[1];
        FILE* out = ::fdopen(from_child[0], "r");
        char line[32] = {};
        if (out && std::fgets(line, sizeof line, out))
            m_port = std::atoi(line);
        if (out)
            std::fclose(out);
        if (m_port == 0)
            ADD_FAILURE() << "the fake HTTPS service " << script << " did not start (is node installed?)";
    }

    ~LoopbackHttpsProcess()
    {
        if (m_stdin >= 0)
            ::close(m_stdin);
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            ::waitpid(m_pid, nullptr, 0);
        }
    }

    LoopbackHttpsProcess(const LoopbackHttpsProcess&) = delete;
    LoopbackHttpsProcess& operator=(const LoopbackHttpsProcess&) = delete;

    int port() const { return m_port; }
    std::string origin() const { return "https://127.0.0.1:" + std::to_string(m_port); }
    std::filesystem::path cert() const { return m_folder / "cert.pem"; }
    std::filesystem::path key() const { return m_folder / "key.pem"; }

private:
    std::filesystem::path m_folder;
    pid_t m_pid = -1;
    int m_stdin = -1;
    int m_port = 0;
};

// The shell's HTTP client and updater tests' service (fake_https_service.mjs).
class FakeHttpsService : public LoopbackHttpsProcess {
public:
    // Files under `files` are served at /files/<name>.
    explicit FakeHttpsService(const std::filesystem::path& folder)
        : LoopbackHttpsProcess(folder, std::string(ZV_TEST_SOURCE_DIR) + "/podpora/fake_https_service.mjs",
                               {(folder / "files").string()}),
          m_files(folder / "files")
    {
        std::filesystem::create_directories(m_files);
    }

    const std::filesystem::path& files() const { return m_files; }

private:
    std::filesystem::path m_files;
};

} // namespace zv::test
