#include "Platform/secrets/BackgroundSecretStore.h"

#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <stdexcept>
#include <utility>

#include "Platform/log/PlatformLog.h"

namespace secrets {
namespace {

constexpr const char* kTag = "secrets";

// The logging `done` of a plain write.
SecretStore::Done logFailure(std::string name) {
  return [name = std::move(name)](std::optional<std::string> failure) {
    if (failure)
      platform_log::write(platform_log::Level::Error, kTag, "The secret %s is not kept: %s", name.c_str(),
                          failure->c_str());
  };
}

// A store that opened to nothing: every call fails.
class NoStore final : public SecretStore {
 public:
  std::optional<std::vector<uint8_t>> Get(const std::string&) override { throw std::runtime_error("no secret store"); }
  void Put(const std::string&, const std::vector<uint8_t>&) override { throw std::runtime_error("no secret store"); }
  void Remove(const std::string&) override { throw std::runtime_error("no secret store"); }
};

}  // namespace

struct BackgroundSecretStore::Shared {
  // A write not done yet: what reads give meanwhile (none for a removal).
  struct Pending {
    std::optional<std::vector<uint8_t>> value;
    std::uint64_t write = 0;
  };

  std::mutex mutex;
  std::condition_variable queued;
  std::condition_variable ended;
  std::deque<std::function<void()>> jobs;
  std::map<std::string, Pending> pending;
  // What the thread last read or kept of a name (none: the store holds none).
  std::map<std::string, std::optional<std::vector<uint8_t>>> known;
  std::set<std::string> reading;  // names Get has the thread read
  std::uint64_t writes = 0;
  bool lookQueued = false;    // a LookAgain that has not begun yet
  bool unlockQueued = false;  // ... for an unlock, among others
  bool ending = false;
  bool done = false;

  // Held while a caller's callback runs; once `abandoned`, none runs.
  std::mutex callbacks;
  bool abandoned = false;

  std::unique_ptr<SecretStore> store;  // the thread's own

  void enqueue(std::function<void()> job) {
    {
      std::lock_guard lock(mutex);
      jobs.push_back(std::move(job));
    }
    queued.notify_one();
  }
  template <class Callback>
  void tell(Callback&& callback) {
    std::lock_guard lock(callbacks);
    if (!abandoned) callback();
  }
  void run(const Open& open) {
    try {
      store = open();
    } catch (const std::exception& e) {
      platform_log::write(platform_log::Level::Error, kTag, "No secret store opens: %s", e.what());
    }
    if (!store) store = std::make_unique<NoStore>();
    for (;;) {
      std::function<void()> job;
      {
        std::unique_lock lock(mutex);
        queued.wait(lock, [this] { return ending || !jobs.empty(); });
        if (jobs.empty()) break;
        job = std::move(jobs.front());
        jobs.pop_front();
      }
      {
        std::lock_guard lock(callbacks);
        if (abandoned) break;
      }
      job();
    }
    store.reset();
    {
      std::lock_guard lock(mutex);
      done = true;
    }
    ended.notify_all();
  }
  // The thread's read of `name`, remembered when it tells.
  Reading read(const std::string& name) {
    Reading reading;
    try {
      reading.value = store->Get(name);
      std::lock_guard lock(mutex);
      known[name] = reading.value;
    } catch (const std::exception& e) {
      reading.failure = e.what();
    }
    return reading;
  }
};

BackgroundSecretStore::BackgroundSecretStore(Open open, std::chrono::milliseconds endWithin, Rescue rescue)
    : shared_(std::make_shared<Shared>()), endWithin_(endWithin), rescue_(std::move(rescue)) {
  thread_ = std::thread([shared = shared_, open = std::move(open)] { shared->run(open); });
}

BackgroundSecretStore::~BackgroundSecretStore() {
  std::map<std::string, Shared::Pending> left;
  bool ended = false;
  {
    std::unique_lock lock(shared_->mutex);
    shared_->ending = true;
    shared_->queued.notify_all();
    ended = shared_->ended.wait_for(lock, endWithin_, [this] { return shared_->done; });
    if (!ended) left = shared_->pending;
  }
  if (ended) {
    thread_.join();
    return;
  }
  {
    std::lock_guard lock(shared_->callbacks);
    shared_->abandoned = true;
  }
  // The thread waits on the store behind; it ends by itself once that call returns.
  thread_.detach();
  std::size_t rescued = 0;
  std::string failures;
  for (const auto& [name, pending] : left) {
    if (!rescue_) break;
    try {
      rescue_(name, pending.value);
      ++rescued;
    } catch (const std::exception& e) {
      failures += (failures.empty() ? "" : "; ") + name + ": " + e.what();
    }
  }
  if (rescued > 0)
    platform_log::write(platform_log::Level::Warning, kTag,
                        "The secret store did not end within %lld ms: %zu secret(s) still to write are kept in "
                        "the private file instead",
                        static_cast<long long>(endWithin_.count()), rescued);
  if (rescued < left.size())
    platform_log::write(platform_log::Level::Error, kTag,
                        "The secret store did not end within %lld ms: %zu secret(s) still to write are not kept%s%s",
                        static_cast<long long>(endWithin_.count()), left.size() - rescued,
                        failures.empty() ? "" : " (", failures.empty() ? "" : (failures + ")").c_str());
}

std::optional<std::vector<uint8_t>> BackgroundSecretStore::Get(const std::string& name) {
  {
    std::lock_guard lock(shared_->mutex);
    if (auto found = shared_->pending.find(name); found != shared_->pending.end()) return found->second.value;
    if (auto found = shared_->known.find(name); found != shared_->known.end()) return found->second;
  }
  // A read from the store's own thread (a callback) has nothing to wait for.
  if (std::this_thread::get_id() == thread_.get_id()) return shared_->store->Get(name);
  bool asked = false;
  {
    std::lock_guard lock(shared_->mutex);
    asked = !shared_->reading.insert(name).second;
  }
  if (!asked) {
    shared_->enqueue([shared = shared_.get(), name] {
      shared->read(name);
      std::lock_guard lock(shared->mutex);
      shared->reading.erase(name);
    });
  }
  throw NotReadYet("the secret " + name + " is not read yet");
}

void BackgroundSecretStore::GetThen(const std::string& name, Read done) {
  shared_->enqueue([shared = shared_.get(), name, done = std::move(done)] {
    Reading reading = shared->read(name);
    shared->tell([&] { done(std::move(reading)); });
  });
}

void BackgroundSecretStore::write(const std::string& name, std::optional<std::vector<uint8_t>> value, Done done) {
  std::uint64_t write = 0;
  {
    std::lock_guard lock(shared_->mutex);
    write = ++shared_->writes;
    shared_->pending[name] = Shared::Pending{value, write};
  }
  shared_->enqueue([shared = shared_.get(), name, value = std::move(value), write, done = std::move(done)] {
    std::optional<std::string> failure;
    try {
      if (value) shared->store->Put(name, *value);
      else shared->store->Remove(name);
    } catch (const std::exception& e) {
      failure = e.what();
    }
    {
      std::lock_guard lock(shared->mutex);
      auto found = shared->pending.find(name);
      if (found != shared->pending.end() && found->second.write == write) shared->pending.erase(found);
      // A write that failed leaves the store's reads unknown.
      if (failure) shared->known.erase(name);
      else shared->known[name] = value;
    }
    shared->tell([&] { done(std::move(failure)); });
  });
}

void BackgroundSecretStore::Put(const std::string& name, const std::vector<uint8_t>& value) {
  write(name, value, logFailure(name));
}

void BackgroundSecretStore::Remove(const std::string& name) { write(name, std::nullopt, logFailure(name)); }

void BackgroundSecretStore::PutThen(const std::string& name, const std::vector<uint8_t>& value, Done done) {
  write(name, value, std::move(done));
}

void BackgroundSecretStore::RemoveThen(const std::string& name, Done done) {
  write(name, std::nullopt, std::move(done));
}

// A look still waiting for its turn covers every one asked for meanwhile: a burst of the
// keyring's changes has the store behind look once, as after an unlock if one was among them.
void BackgroundSecretStore::LookAgain(KeyringChange change) {
  {
    std::lock_guard lock(shared_->mutex);
    if (change == KeyringChange::kUnlocked) shared_->unlockQueued = true;
    if (shared_->lookQueued) return;
    shared_->lookQueued = true;
  }
  shared_->enqueue([shared = shared_.get()] {
    KeyringChange heard = KeyringChange::kOther;
    {
      std::lock_guard lock(shared->mutex);
      shared->lookQueued = false;
      if (std::exchange(shared->unlockQueued, false)) heard = KeyringChange::kUnlocked;
    }
    shared->store->LookAgain(heard);
  });
}

void BackgroundSecretStore::AfterWrites(std::function<void()> then) {
  shared_->enqueue([shared = shared_.get(), then = std::move(then)] { shared->tell(then); });
}

}  // namespace secrets
