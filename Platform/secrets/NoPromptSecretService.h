#pragma once
// A Secret Service client that never asks the user: where the service answers a call with
// a prompt (make a keyring, unlock one, confirm a change) the call fails at once, with an
// error that says the keyring would ask, instead of showing the question and waiting for
// its answer (LibsecretStore::kWouldAsk).

#include <libsecret/secret.h>

namespace secrets {

// The GType to open the service with (secret_service_open).
GType noPromptSecretServiceType();

}  // namespace secrets
