#pragma once
// A store whose work runs on a thread of its own, so that no caller ever waits on another
// program: the store behind it (the Secret Service with the file behind it) is opened
// there, and every read and write is done there in the order asked. Writes return at once.
// Get never waits either: it gives the newest write not done yet, else what the thread
// last read or kept of the name, else raises NotReadYet and has the thread read it; a
// caller that must have the value hears it through GetThen. A caller that must know how a
// write ended hears it through PutThen and RemoveThen; plain Put and Remove log what was
// not kept. Callbacks run on the store's thread.
//
// Writes still queued when the store goes are done first, as long as that takes no more
// than `endWithin`: a store behind that does not answer never holds the program's end.
// What is left then goes to the rescue, on the caller's thread (the program keeps it
// where the next start reads it first); what the rescue does not keep is logged as not
// kept. No callback of a write left behind is called.

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "Platform/secrets/SecretStore.h"

namespace secrets {

class BackgroundSecretStore final : public SecretStore {
 public:
  // Makes the store behind, on the store's thread; none leaves every call failing.
  using Open = std::function<std::unique_ptr<SecretStore>()>;
  // Keeps one write left behind at the end (none: a removal); raises when it cannot.
  using Rescue = std::function<void(const std::string& name, const std::optional<std::vector<uint8_t>>& value)>;
  static constexpr std::chrono::milliseconds kEndWithin{300};

  explicit BackgroundSecretStore(Open open, std::chrono::milliseconds endWithin = kEndWithin, Rescue rescue = {});
  ~BackgroundSecretStore() override;
  BackgroundSecretStore(const BackgroundSecretStore&) = delete;
  BackgroundSecretStore& operator=(const BackgroundSecretStore&) = delete;

  std::optional<std::vector<uint8_t>> Get(const std::string& name) override;
  void Put(const std::string& name, const std::vector<uint8_t>& value) override;
  void Remove(const std::string& name) override;
  void PutThen(const std::string& name, const std::vector<uint8_t>& value, Done done) override;
  void RemoveThen(const std::string& name, Done done) override;
  void AfterWrites(std::function<void()> then) override;
  void GetThen(const std::string& name, Read done) override;
  // Done on the store's thread, in order with the reads and writes; one asked for while
  // another has not begun yet is that one (an unlock, if either is).
  void LookAgain(KeyringChange change) override;

 private:
  // What the thread works with; it outlives the store where the thread is left running.
  struct Shared;

  void write(const std::string& name, std::optional<std::vector<uint8_t>> value, Done done);

  std::shared_ptr<Shared> shared_;
  std::chrono::milliseconds endWithin_;
  Rescue rescue_;
  std::thread thread_;
};

}  // namespace secrets
