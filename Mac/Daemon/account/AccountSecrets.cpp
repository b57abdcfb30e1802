/*
 * Keeps the account's refresh token and token pair in a secret store and moves an older refresh
 * token there from the settings. Reads go through get, which notes in unknown_ the items it could
 * not read; writes go through put and remove, whose results arrive later in outcomes_. A caller
 * that must know whether a write was kept waits with afterWrites and then asks notKept.
 * AccountKeyStore follows that order when it moves the token.
 */
#include "Mac/Daemon/account/AccountSecrets.h"

#include <nlohmann/json.hpp>
#include <stdexcept>

#include "Mac/Daemon/Utils/AgentLog.h"

namespace agent {

namespace {
constexpr const char* kTag = "QBSSOBackend";
}

AccountSecrets::AccountSecrets(std::shared_ptr<secrets::SecretStore> store) : store_(std::move(store)) {}

// Returns nothing both for an absent item and for one that could not be read; only unknown_ tells
// them apart, so callers that act on absence check known() afterwards. A later read that succeeds
// clears the mark, even when it finds no item.
std::optional<std::string> AccountSecrets::get(const char* item) {
  std::optional<std::vector<std::uint8_t>> bytes;
  try {
    bytes = store_->Get(item);
  } catch (const secrets::NotReadYet&) {
    agentLog(kTag, 2, "[SSO] the secret store has not read %s yet", item);
    std::lock_guard lock(unknownMutex_);
    unknown_.insert(item);
    return std::nullopt;
  } catch (const std::exception& e) {
    agentLog(kTag, 0, "[SSO] the secret store cannot read %s now: %s", item, e.what());
    std::lock_guard lock(unknownMutex_);
    unknown_.insert(item);
    return std::nullopt;
  }
  {
    std::lock_guard lock(unknownMutex_);
    unknown_.erase(item);
  }
  if (!bytes) return std::nullopt;
  return std::string(bytes->begin(), bytes->end());
}

bool AccountSecrets::known() const {
  std::lock_guard lock(unknownMutex_);
  return unknown_.empty();
}

// Asks the store for both items and calls `then` once, when the second answer is in, with the
// first failure reported. The values are not passed on and unknown_ is not changed here: a later
// get does both.
void AccountSecrets::readAgain(std::function<void(bool fresh, std::optional<std::string> failure)> then) {
  struct Reads {
    std::mutex mutex;
    int left = 2;
    std::optional<std::string> failure;
  };
  // `fresh` is true only if no write began meanwhile: asked at 5, a setRefreshToken makes the
  // counter 6 and the answer is false.
  const std::uint64_t asked = *writes_;
  auto reads = std::make_shared<Reads>();
  for (const char* item : {kRefreshTokenItem, kTokenItem})
    store_->GetThen(item, [reads, then, writes = writes_, asked](secrets::SecretStore::Reading reading) {
      std::optional<std::string> failure;
      {
        std::lock_guard lock(reads->mutex);
        if (reading.failure && !reads->failure) reads->failure = std::move(reading.failure);
        // `left` starts at the number of items in the loop above; the two must change together.
        // `then` runs after the lock is released.
        if (--reads->left > 0) return;
        failure = reads->failure;
      }
      then(*writes == asked, std::move(failure));
    });
}

void AccountSecrets::lookAgain(secrets::KeyringChange change) { store_->LookAgain(change); }

void AccountSecrets::put(const char* item, const std::string& value) {
  // Counted before the store is asked, so that a readAgain still under way reports itself as not
  // fresh.
  ++*writes_;
  {
    std::lock_guard lock(unknownMutex_);
    unknown_.erase(item);
  }
  store_->PutThen(item, std::vector<std::uint8_t>(value.begin(), value.end()),
                  [outcomes = outcomes_, item = std::string(item)](std::optional<std::string> failure) {
                    if (failure) {
                      agentLog(kTag, 0, "[SSO] the secret store cannot keep %s: %s", item.c_str(), failure->c_str());
                      failure = "the secret store cannot keep " + item + ": " + *failure;
                    }
                    outcomes->remember(item, std::move(failure));
                  });
}

void AccountSecrets::remove(const char* item) {
  ++*writes_;
  {
    std::lock_guard lock(unknownMutex_);
    unknown_.erase(item);
  }
  store_->RemoveThen(item, [outcomes = outcomes_, item = std::string(item)](std::optional<std::string> failure) {
    if (failure) {
      agentLog(kTag, 0, "[SSO] the secret store cannot remove %s: %s", item.c_str(), failure->c_str());
      failure = "the secret store cannot remove " + item + ": " + *failure;
    }
    outcomes->remember(item, std::move(failure));
  });
}

// Only the latest result for an item counts: a success erases the failure of an earlier write.
void AccountSecrets::Outcomes::remember(const std::string& item, std::optional<std::string> failure) {
  std::lock_guard lock(mutex);
  if (failure) notKept[item] = std::move(*failure);
  else notKept.erase(item);
}

// Nothing is also the answer while a write is still pending, so it means "kept" only after
// afterWrites.
std::optional<std::string> AccountSecrets::notKept(const char* item) const {
  std::lock_guard lock(outcomes_->mutex);
  auto found = outcomes_->notKept.find(item);
  if (found == outcomes_->notKept.end()) return std::nullopt;
  return found->second;
}

void AccountSecrets::afterWrites(std::function<void()> then) { store_->AfterWrites(std::move(then)); }

std::string AccountSecrets::refreshToken() { return get(kRefreshTokenItem).value_or(std::string()); }

void AccountSecrets::setRefreshToken(const std::string& token) {
  if (token.empty()) remove(kRefreshTokenItem);
  else put(kRefreshTokenItem, token);
}

std::optional<corv::sso::cidp::token> AccountSecrets::tokenPair() {
  const auto text = get(kTokenItem);
  if (!text) return std::nullopt;
  // With exceptions turned off, a malformed text gives a discarded value, which is no object and
  // ends in the branch below. A missing key gives an empty string.
  const auto json = nlohmann::json::parse(*text, nullptr, false);
  if (!json.is_object()) {
    agentLog(kTag, 0, "[SSO] the stored token pair is unreadable");
    return std::nullopt;
  }
  corv::sso::cidp::token tokens;
  tokens.id_token = json.value("id_token", "");
  tokens.access_token = json.value("access_token", "");
  return tokens;
}

void AccountSecrets::setTokenPair(const std::optional<corv::sso::cidp::token>& tokens) {
  if (!tokens) {
    remove(kTokenItem);
    return;
  }
  put(kTokenItem, nlohmann::json{{"id_token", tokens->id_token}, {"access_token", tokens->access_token}}.dump());
}

AccountKeyStore::AccountKeyStore(std::shared_ptr<AccountSecrets> secrets, LegacySetting legacy)
    : secrets_(std::move(secrets)), legacy_(std::move(legacy)) {}

void AccountKeyStore::store(const std::string& refresh_token) { secrets_->setRefreshToken(refresh_token); }

std::string AccountKeyStore::fetch() {
  std::string token = secrets_->refreshToken();
  // known() must come after refreshToken(), whose read updates it. If an item could not be read,
  // the settings' token is left alone, since writing it could replace a newer one the store holds.
  if (!token.empty() || !legacy_.read || !secrets_->known()) return token;
  token = legacy_.read();
  if (token.empty()) return token;
  // The write finishes later, but the token is returned at once. If the store cannot keep it, the
  // settings' copy remains for a later fetch.
  secrets_->setRefreshToken(token);
  // The settings' copy goes once the store has kept the token, never before.
  secrets_->afterWrites([secrets = secrets_, legacy = legacy_] {
    if (auto why = secrets->notKept(AccountSecrets::kRefreshTokenItem)) {
      agentLog(kTag, 0, "[SSO] the refresh token of the settings stays there: %s", why->c_str());
      return;
    }
    if (legacy.remove) legacy.remove();
    agentLog(kTag, 2, "[SSO] the refresh token of the settings moved to the secret store");
  });
  return token;
}

}  // namespace agent
