#pragma once
// Bodies of the account commands. Arguments come already read; each answers
// the JSON text of its result or the error text that rejects the call.

#include "platforma/klicenka.hpp"
#include "platforma/vlakno.hpp"
#include "prikazy/dispatch.hpp"
#include "spolecne/udalosti.hpp"
#include "ucet/login_server.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace zv {

// Opens a loopback listener and serves the sign-in callback on a thread of its
// own; answers the port. The thread keeps `events` for as long as it runs.
CommandAnswer ucet_cekej_na_prihlaseni(std::shared_ptr<EventEmitter> events);

using ThreadStarter = std::function<Result<void>(ThreadBody)>;
CommandAnswer ucet_cekej_na_prihlaseni(std::shared_ptr<EventEmitter> events, const ThreadStarter& start_thread,
    LoginServerTiming timing);

// These use the system's credential store.
CommandAnswer ucet_uloz_token(std::string_view token);
CommandAnswer ucet_nacti_token();
CommandAnswer ucet_smaz_token();

CommandAnswer ucet_uloz_token(CredentialStore& store, std::string_view token);
CommandAnswer ucet_nacti_token(CredentialStore& store);
CommandAnswer ucet_smaz_token(CredentialStore& store);

CommandAnswer ucet_nazev_pc();
// The device name for a value of COMPUTERNAME (nullopt when unset).
std::string device_name_from(const std::optional<std::string>& computer_name);

} // namespace zv
