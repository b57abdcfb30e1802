#pragma once
// Where key material is kept: values by name, never written where the user's other files
// are. Back ends: an in-memory store (tests), a 0600 file in a 0700 folder and the
// desktop's Secret Service (LibsecretStore); a store may do its writes later, on a thread
// of its own (BackgroundSecretStore).

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace secrets {

// What has a store look at the keyring again. kUnlocked: a collection locked or unlocked,
// the service started or replaced (or a caller's look on a pace of its own): what the
// keyring refused it may keep now, so the store offers it at once. kOther: another change
// the keyring told of (a collection made or changed), which says nothing of what it
// refused; a keyring that keeps changing has it offered at most once a while.
enum class KeyringChange { kUnlocked, kOther };

class SecretStore {
 public:
  // How a write ended: none when it did what was asked, else why not.
  using Done = std::function<void(std::optional<std::string> failure)>;
  // What a read found: the value (none: the store holds none), or why the store cannot
  // tell now (a keyring that is locked or does not answer).
  struct Reading {
    std::optional<std::vector<uint8_t>> value;
    std::optional<std::string> failure;
  };
  using Read = std::function<void(Reading)>;

  virtual ~SecretStore() = default;
  virtual std::optional<std::vector<uint8_t>> Get(const std::string& name) = 0;
  // Raise std::runtime_error when the value cannot be kept (a store that writes later
  // logs what it could not keep instead).
  virtual void Put(const std::string& name, const std::vector<uint8_t>& value) = 0;
  virtual void Remove(const std::string& name) = 0;

  // The writes for a caller that must know how they ended. `done` is called once, at once
  // or later on another thread; these run Put and Remove in place.
  virtual void PutThen(const std::string& name, const std::vector<uint8_t>& value, Done done);
  virtual void RemoveThen(const std::string& name, Done done);
  // Runs `then` once every write asked for before has ended (at once here).
  virtual void AfterWrites(std::function<void()> then) { then(); }
  // The read for a caller that must not wait: `done` is called once, at once or later on
  // another thread, after every write asked for before; this one runs Get in place.
  virtual void GetThen(const std::string& name, Read done);
  // The keyring may read or keep items where it did not (unlocked, started, replaced, or
  // answering again): a store that holds off asking it asks again, and moves there what
  // it kept elsewhere meanwhile, as `change` lets it. Nothing here.
  virtual void LookAgain(KeyringChange /*change*/) {}
};

// What Get raises where the store has not read the value yet (it reads it meanwhile).
class NotReadYet : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// What a Secret Service that did not answer within its time raises.
class NoAnswer : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// What a Secret Service call raises where no service owns its name on the session bus (not
// started yet, or gone): it holds nothing now, and may come later.
class NoService : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class MemorySecretStore final : public SecretStore {
 public:
  std::optional<std::vector<uint8_t>> Get(const std::string& name) override;
  void Put(const std::string& name, const std::vector<uint8_t>& value) override;
  void Remove(const std::string& name) override;

 private:
  std::mutex mutex_;
  std::map<std::string, std::vector<uint8_t>> values_;
};

}  // namespace secrets
