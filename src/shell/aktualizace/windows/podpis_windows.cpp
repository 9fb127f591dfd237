// Windows has no Ed25519 in its system libraries and Debian no mingw build of
// libsodium, so this build cannot check an update; it then installs none.
#include "shell/aktualizace/minisign.hpp"

namespace zv::aktualizace {

Result<VerifiedUpdate> verify_update(const MinisignPublicKey&, const MinisignSignature&, std::string)
{
    return Error::from_literal(ErrorKind::Unsupported, "update signatures cannot be checked in this build");
}

} // namespace zv::aktualizace
