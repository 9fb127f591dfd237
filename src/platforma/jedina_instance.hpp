#pragma once
// One running copy per user: the first copy listens on a local socket; a
// later copy hands its arguments and working folder over it and ends.

#include "spolecne/vysledek.hpp"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zv::platforma {

struct SecondInstanceMessage {
    std::vector<std::string> args;
    std::string cwd;
};

class InstanceListener {
public:
    InstanceListener(int fd, std::filesystem::path path);
    ~InstanceListener();
    InstanceListener(const InstanceListener&) = delete;
    InstanceListener& operator=(const InstanceListener&) = delete;

    // Non-blocking; readable when a later copy has connected.
    int fd() const { return m_fd; }
    // Takes one waiting connection. nullopt when none waits or the peer was
    // not the same user or sent nothing usable.
    std::optional<SecondInstanceMessage> accept_one();

private:
    int m_fd = -1;
    std::filesystem::path m_path;
};

struct InstanceClaim {
    // Set for the first copy; empty when the message went to a running copy.
    std::unique_ptr<InstanceListener> listener;
};

Result<InstanceClaim> claim_single_instance(const std::filesystem::path& socket_path,
                                            const SecondInstanceMessage& mine);

} // namespace zv::platforma
