#pragma once
// A store whose work runs on a thread of its own, so that no caller waits on another
// program: the store behind it (the Secret Service with the file behind it) is opened
// there, and every write is done there in the order asked. Writes return at once; a read
// sees the newest write at once, else waits for the thread, whose every call into the
// Secret Service is bounded. A caller that must know how a write ended hears it through
// PutThen and RemoveThen (on the store's thread); plain Put and Remove log what was not
// kept. Writes still queued when the store goes are done first.

#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "Platform/secrets/SecretStore.h"

namespace secrets {

class BackgroundSecretStore final : public SecretStore {
 public:
  // Makes the store behind, on the store's thread; none leaves every call failing.
  using Open = std::function<std::unique_ptr<SecretStore>()>;

  explicit BackgroundSecretStore(Open open);
  ~BackgroundSecretStore() override;
  BackgroundSecretStore(const BackgroundSecretStore&) = delete;
  BackgroundSecretStore& operator=(const BackgroundSecretStore&) = delete;

  std::optional<std::vector<uint8_t>> Get(const std::string& name) override;
  void Put(const std::string& name, const std::vector<uint8_t>& value) override;
  void Remove(const std::string& name) override;
  void PutThen(const std::string& name, const std::vector<uint8_t>& value, Done done) override;
  void RemoveThen(const std::string& name, Done done) override;
  void AfterWrites(std::function<void()> then) override;

 private:
  // A write not done yet: what reads give meanwhile (none for a removal).
  struct Pending {
    std::optional<std::vector<uint8_t>> value;
    std::uint64_t write = 0;
  };

  void write(const std::string& name, std::optional<std::vector<uint8_t>> value, Done done);
  void enqueue(std::function<void()> job);
  void run(Open open);
  SecretStore& behind();

  std::mutex mutex_;
  std::condition_variable queued_;
  std::deque<std::function<void()>> jobs_;
  std::map<std::string, Pending> pending_;
  std::uint64_t writes_ = 0;
  bool ending_ = false;
  std::unique_ptr<SecretStore> store_;  // the thread's own
  std::thread thread_;
};

}  // namespace secrets
