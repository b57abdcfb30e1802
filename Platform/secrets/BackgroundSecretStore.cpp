#include "Platform/secrets/BackgroundSecretStore.h"

#include <future>
#include <stdexcept>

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

BackgroundSecretStore::BackgroundSecretStore(Open open) {
  thread_ = std::thread([this, open = std::move(open)]() mutable { run(std::move(open)); });
}

BackgroundSecretStore::~BackgroundSecretStore() {
  {
    std::lock_guard lock(mutex_);
    ending_ = true;
  }
  queued_.notify_all();
  thread_.join();
}

void BackgroundSecretStore::run(Open open) {
  try {
    store_ = open();
  } catch (const std::exception& e) {
    platform_log::write(platform_log::Level::Error, kTag, "No secret store opens: %s", e.what());
  }
  if (!store_) store_ = std::make_unique<NoStore>();
  for (;;) {
    std::function<void()> job;
    {
      std::unique_lock lock(mutex_);
      queued_.wait(lock, [this] { return ending_ || !jobs_.empty(); });
      if (jobs_.empty()) return;
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    job();
  }
}

SecretStore& BackgroundSecretStore::behind() { return *store_; }

void BackgroundSecretStore::enqueue(std::function<void()> job) {
  {
    std::lock_guard lock(mutex_);
    jobs_.push_back(std::move(job));
  }
  queued_.notify_one();
}

std::optional<std::vector<uint8_t>> BackgroundSecretStore::Get(const std::string& name) {
  {
    std::lock_guard lock(mutex_);
    if (auto found = pending_.find(name); found != pending_.end()) return found->second.value;
  }
  // A read from the store's own thread (a write's `done`) has nothing to wait for.
  if (std::this_thread::get_id() == thread_.get_id()) return behind().Get(name);
  auto read = std::make_shared<std::promise<std::optional<std::vector<uint8_t>>>>();
  auto answer = read->get_future();
  enqueue([this, name, read] {
    try {
      read->set_value(behind().Get(name));
    } catch (...) {
      read->set_exception(std::current_exception());
    }
  });
  return answer.get();
}

void BackgroundSecretStore::write(const std::string& name, std::optional<std::vector<uint8_t>> value, Done done) {
  std::uint64_t write = 0;
  {
    std::lock_guard lock(mutex_);
    write = ++writes_;
    pending_[name] = Pending{value, write};
  }
  enqueue([this, name, value = std::move(value), write, done = std::move(done)] {
    std::optional<std::string> failure;
    try {
      if (value) behind().Put(name, *value);
      else behind().Remove(name);
    } catch (const std::exception& e) {
      failure = e.what();
    }
    {
      std::lock_guard lock(mutex_);
      if (auto found = pending_.find(name); found != pending_.end() && found->second.write == write) pending_.erase(found);
    }
    done(std::move(failure));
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

void BackgroundSecretStore::AfterWrites(std::function<void()> then) { enqueue(std::move(then)); }

}  // namespace secrets
