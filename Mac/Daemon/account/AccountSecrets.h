#pragma once
// The account's secrets in the user's secret store: the identity client's refresh token
// (item "refresh_token") and the account cache's token pair (item "token", a JSON object
// with "id_token" and "access_token"). Reads never wait on the store: an item the store has
// not read yet, or cannot read now (a locked keyring), reads as empty and is "not known
// yet" (known() false) until a read or a write of it tells; readAgain has the store read
// the items afresh. Writes may end later, off the caller's thread (the keyring is never
// waited for on the main loop): one (or a removal) that no store took is logged and
// remembered by item until a later write of the item succeeds, so that the sign-in or
// sign-out it belongs to can say, once its writes have ended (afterWrites), that it did
// not last; nothing of a value is logged.

#include <atomic>
#include <functional>
#include <map>
#include <set>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "CrossPlatform/account-clients/src/cidp.h"
#include "Platform/secrets/SecretStore.h"

namespace agent {

class AccountSecrets {
 public:
  static constexpr const char* kSchemaName = "com.corvane.manager.sso";
  static constexpr const char* kRefreshTokenItem = "refresh_token";
  static constexpr const char* kTokenItem = "token";

  explicit AccountSecrets(std::shared_ptr<secrets::SecretStore> store);

  std::string refreshToken();
  // An empty token removes the item.
  void setRefreshToken(const std::string& token);
  std::optional<corv::sso::cidp::token> tokenPair();
  // None removes the item.
  void setTokenPair(const std::optional<corv::sso::cidp::token>& tokens);
  // Why the last write or removal of the item that has ended was not kept; none when it was
  // (or none came).
  std::optional<std::string> notKept(const char* item) const;
  // Runs `then` (on any thread) once every write asked for before has ended.
  void afterWrites(std::function<void()> then);
  // Whether every item's last read or write told what the store holds.
  bool known() const;
  // Has the store read both items afresh; `then(fresh, failure)` on any thread once both
  // reads have ended, `fresh` false when a write was asked for meanwhile (the reads may be
  // older), `failure` why a read could not tell (none when both could).
  void readAgain(std::function<void(bool fresh, std::optional<std::string> failure)> then);
  // The keyring may read or keep items now: the store asks it again (SecretStore::LookAgain).
  void lookAgain(secrets::KeyringChange change);

 private:
  // The writes' outcomes, shared with the writes still under way.
  struct Outcomes {
    std::mutex mutex;
    std::map<std::string, std::string> notKept;
    void remember(const std::string& item, std::optional<std::string> failure);
  };

  std::optional<std::string> get(const char* item);
  void put(const char* item, const std::string& value);
  void remove(const char* item);

  std::shared_ptr<Outcomes> outcomes_ = std::make_shared<Outcomes>();
  std::shared_ptr<secrets::SecretStore> store_;
  mutable std::mutex unknownMutex_;
  std::set<std::string> unknown_;  // items whose last read could not tell
  const std::shared_ptr<std::atomic<std::uint64_t>> writes_ = std::make_shared<std::atomic<std::uint64_t>>(0);
};

// The identity client's key store: the refresh token in the account's secrets. A refresh
// token that an earlier version left in the global settings is taken over on the first
// fetch that finds the secret store without one: stored there, removed from the settings
// once the store says it kept it. A store that cannot tell yet is not taken to lack one.
class AccountKeyStore : public corv::sso::cidp::key_store_api {
 public:
  struct LegacySetting {
    std::function<std::string()> read;  // "sso.refresh_token", empty when absent
    std::function<void()> remove;
  };
  AccountKeyStore(std::shared_ptr<AccountSecrets> secrets, LegacySetting legacy);

  void store(const std::string& refresh_token) override;
  std::string fetch() override;

 private:
  std::shared_ptr<AccountSecrets> secrets_;
  LegacySetting legacy_;
};

}  // namespace agent
