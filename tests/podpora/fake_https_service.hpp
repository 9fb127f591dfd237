#pragma once
// The loopback HTTPS service of fake_https_service.mjs with a certificate
// made for the test by openssl; the certificate is also the one trust anchor
// the client under test is given.

#include "podpora/docasna_slozka.hpp"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#ifndef ZV_TEST_SOURCE_DIR
#define ZV_TEST_SOURCE_DIR "."
#endif

namespace zv::test {

class FakeHttpsService {
public:
    // Files under `files` are served at /files/<name>.
    explicit FakeHttpsService(const std::filesystem::path& folder) : m_folder(folder)
    {
        m_files = folder / "files";
        std::filesystem::create_directories(m_files);
        std::string cmd = "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2"
                          " -subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1,DNS:localhost"
                          " -keyout '"
            + key().string() + "' -out '" + cert().string() + "' >/dev/null 2>&1";
        if (std::system(cmd.c_str()) != 0) {
            ADD_FAILURE() << "openssl could not make the test certificate";
            return;
        }
        int to_child[2], from_child[2];
        if (::pipe(to_child) != 0 || ::pipe(from_child) != 0)
            return;
        m_pid = ::fork();
        if (m_pid == 0) {
            ::dup2(to_child[0], 0);
            ::dup2(from_child[1], 1);
            ::close(to_child[1]);
            ::close(from_child[0]);
            std::string script = std::string(ZV_TEST_SOURCE_DIR) + "/podpora/fake_https_service.mjs";
            ::execlp("node", "node", script.c_str(), key().c_str(), cert().c_str(), m_files.c_str(), nullptr);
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
            ADD_FAILURE() << "the fake HTTPS service did not start (is node installed?)";
    }

    ~FakeHttpsService()
    {
        if (m_stdin >= 0)
            ::close(m_stdin);
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            ::waitpid(m_pid, nullptr, 0);
        }
    }

    FakeHttpsService(const FakeHttpsService&) = delete;
    FakeHttpsService& operator=(const FakeHttpsService&) = delete;

    int port() const { return m_port; }
    std::string origin() const { return "https://127.0.0.1:" + std::to_string(m_port); }
    std::filesystem::path cert() const { return m_folder / "cert.pem"; }
    std::filesystem::path key() const { return m_folder / "key.pem"; }
    const std::filesystem::path& files() const { return m_files; }

private:
    std::filesystem::path m_folder;
    std::filesystem::path m_files;
    pid_t m_pid = -1;
    int m_stdin = -1;
    int m_port = 0;
};

} // namespace zv::test
