#pragma once
// Key material in the desktop's Secret Service (GNOME Keyring, KWallet) through libsecret:
// one item per name, in the default collection, under a schema ("com.corvane.secrets"
// unless the program names its own) with the name as its one attribute, the value kept as
// bytes. Calls block the calling thread, but never on the user and never for long: one the
// service would answer with a question (a keyring to make or unlock) fails at once, and one
// it does not answer within `bound` fails with NoAnswer. The session the store opens
// belongs to the program that served the name then: a call finds first whether another one
// took the name (the keyring's daemon restarted or replaced), and one that fails after
// that asks again; either opens a session with the new owner and makes the call then. A service whose owner runs as
// another user (on a session bus other users reach, such a program may take the name once
// the keyring's daemon ends) is not trusted: no session is opened with it, it counts as no
// service (NoService), and the log says so once for each such owner.

#include <chrono>
#include <memory>
#include <string>

#include "Platform/secrets/SecretStore.h"

struct _SecretService;
struct _GList;

namespace secrets {

class LibsecretStore final : public SecretStore {
 public:
  static constexpr const char* kSchemaName = "com.corvane.secrets";
  static constexpr std::chrono::milliseconds kBound{5000};
  // What a call the service would answer with a question fails with.
  static constexpr const char* kWouldAsk = "the keyring would ask the user a question first";

  // Raises std::runtime_error when no Secret Service answers on the session bus, NoService
  // when the bus answers that none owns the name.
  explicit LibsecretStore(std::string schemaName = kSchemaName, std::chrono::milliseconds bound = kBound);
  ~LibsecretStore() override;
  LibsecretStore(const LibsecretStore&) = delete;
  LibsecretStore& operator=(const LibsecretStore&) = delete;

  // Get and Remove raise std::runtime_error, too, when the service fails. A removal that
  // leaves the item (a locked keyring keeps it, even one locked since its daemon started)
  // is such a failure, and so is a read that finds the item only locked: a locked keyring
  // cannot tell its value, which is not the same as holding none. Put keeps the value in
  // the default collection and removes the name's items from every other one; one it
  // cannot remove (its collection locked) fails the write, since a read may find it later.
  // Only items of the schema count: another program's item of the same name, under a schema
  // of its own or none, is left as it is, locked or not.
  std::optional<std::vector<uint8_t>> Get(const std::string& name) override;
  void Put(const std::string& name, const std::vector<uint8_t>& value) override;
  void Remove(const std::string& name) override;

 private:
  // Opens a session with the service that owns the name now, in place of the one held.
  void open();
  // The unique name of the service's owner (started by the bus where none is), when it runs
  // as this user; raises NoService when none owns the name or another user's program does.
  std::string trustedOwner();
  // Whether another program than the one the session is with owns the name now; raises
  // NoService when none does.
  bool replaced();
  // Runs `call` with a session of the name's owner now, and once more with a new session
  // when it failed and the service was replaced meanwhile.
  template <typename Call>
  auto again(Call call) -> decltype(call());
  // The name's items in every collection, locked or not (freed by the caller); `what` says
  // what was being done in the error raised.
  _GList* itemsNamed(const std::string& name, const std::string& what);
  // Whether a locked collection holds an item of the name.
  bool holdsLocked(const std::string& name, const std::string& what);
  // The object path of the collection the default alias names.
  std::string defaultCollectionPath();
  // Deletes the name's items, but those of the collection at `keptIn` (none: every one);
  // raises `what: lockedWhy` when a locked one stays.
  void deleteItems(const std::string& name, const std::string& what, const std::string& keptIn, const char* lockedWhy);

  std::string schemaName_;
  std::chrono::milliseconds bound_;
  _SecretService* service_ = nullptr;
  std::string owner_;  // the unique name the session is with
};

}  // namespace secrets
