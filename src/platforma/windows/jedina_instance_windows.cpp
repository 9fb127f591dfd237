// The hand-over between copies needs the window shell's message loop to
// watch the listener, and this build has no window shell yet; the claim says
// so instead of pretending to be the only copy.

#include "platforma/jedina_instance.hpp"

namespace zv::platforma {

InstanceListener::InstanceListener(int fd, std::filesystem::path path) : m_fd(fd), m_path(std::move(path)) {}

InstanceListener::~InstanceListener() = default;

std::optional<SecondInstanceMessage> InstanceListener::accept_one() { return std::nullopt; }

Result<InstanceClaim> claim_single_instance(const std::filesystem::path&, const SecondInstanceMessage&)
{
    return Error::from_literal(ErrorKind::Unsupported, "one running copy per user is not available in this build");
}

} // namespace zv::platforma
