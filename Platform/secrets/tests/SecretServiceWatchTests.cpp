// The keyring's watch and the session bus it connects to: a bus that takes the connection
// and never answers it holds neither the watch's maker (the agent's start) nor its end; on a
// bus that answers, the watch looks once as it starts listening, since a change made before
// that is not heard.

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "Platform/ipc/tests/PrivateBus.h"
#include "Platform/secrets/SecretServiceWatch.h"
#include "testing/Patience.h"

namespace secrets {
namespace {

namespace fs = std::filesystem;

// A socket that takes every connection and says nothing on it, as a bus too busy to
// answer; its address stands as the session bus's while it lives.
class SilentBus {
 public:
  SilentBus() {
    char pattern[] = "/tmp/silent-bus-XXXXXX";
    if (!::mkdtemp(pattern)) return;
    folder_ = pattern;
    const fs::path socketPath = folder_ / "bus";
    listener_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", socketPath.c_str());
    if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener_, 8) != 0)
      return;
    const char* before = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (before) sessionBefore_ = before;
    ::setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + socketPath.string()).c_str(), 1);
    taking_ = std::thread([this] {
      for (int taken; (taken = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC)) >= 0;) {
        std::lock_guard lock(mutex_);
        taken_.push_back(taken);
        ++everTaken_;
      }
    });
    ready_ = true;
  }
  ~SilentBus() {
    hangUp();
    if (sessionBefore_)
      ::setenv("DBUS_SESSION_BUS_ADDRESS", sessionBefore_->c_str(), 1);
    else
      ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }
  bool ready() const { return ready_; }
  // The connections it took so far, those it ended among them.
  size_t connectionsTaken() {
    std::lock_guard lock(mutex_);
    return everTaken_;
  }
  // Ends every connection taken and takes no more.
  void hangUp() {
    if (listener_ >= 0) {
      ::shutdown(listener_, SHUT_RDWR);
      if (taking_.joinable()) taking_.join();
      ::close(listener_);
      listener_ = -1;
    }
    std::lock_guard lock(mutex_);
    for (int taken : taken_) ::close(taken);
    taken_.clear();
  }

 private:
  fs::path folder_;
  int listener_ = -1;
  bool ready_ = false;
  std::optional<std::string> sessionBefore_;
  std::thread taking_;
  std::mutex mutex_;
  std::vector<int> taken_;
  size_t everTaken_ = 0;
};

TEST(SecretServiceWatchTest, ABusThatNeverAnswersHoldsNeitherTheMakerNorTheEnd) {
  SilentBus bus;
  ASSERT_TRUE(bus.ready());
  auto made = std::make_shared<std::promise<void>>();
  auto ended = std::make_shared<std::promise<void>>();
  auto madeFuture = made->get_future();
  auto endedFuture = ended->get_future();
  std::thread watching([made, ended, &bus] {
    std::optional<SecretServiceWatch> watch;
    watch.emplace([](KeyringChange) {});
    made->set_value();
    // The watch's end comes while its connection still waits for the bus's answer.
    for (auto until = std::chrono::steady_clock::now() + corv::testing::patience();
         bus.connectionsTaken() == 0 && std::chrono::steady_clock::now() < until;)
      std::this_thread::yield();
    watch.reset();
    ended->set_value();
  });
  const bool madeInTime = madeFuture.wait_for(corv::testing::patience()) == std::future_status::ready;
  const bool endedInTime = madeInTime && endedFuture.wait_for(corv::testing::patience()) == std::future_status::ready;
  // A watch still waiting is let go: its connection ends with the bus's.
  bus.hangUp();
  watching.join();
  EXPECT_TRUE(madeInTime) << "the watch's maker waited for the bus";
  EXPECT_TRUE(endedInTime) << "the watch's end waited for the bus";
  EXPECT_EQ(bus.connectionsTaken(), 1u) << "the watch connects once";
}

TEST(SecretServiceWatchTest, TheWatchLooksOnceAsItStartsListening) {
  if (auto why = ipc::testing::PrivateBus::unavailableReason(); !why.empty()) GTEST_SKIP() << why;
  ipc::testing::PrivateBus bus;
  const char* before = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  const std::optional<std::string> sessionBefore = before ? std::optional<std::string>(before) : std::nullopt;
  ::setenv("DBUS_SESSION_BUS_ADDRESS", bus.address().c_str(), 1);
  auto looked = std::make_shared<std::promise<void>>();
  auto lookedFuture = looked->get_future();
  {
    SecretServiceWatch watch([looked, once = std::make_shared<std::once_flag>()](KeyringChange) {
      std::call_once(*once, [&] { looked->set_value(); });
    });
    EXPECT_EQ(lookedFuture.wait_for(corv::testing::patience()), std::future_status::ready)
        << "no look as the watch started listening";
    EXPECT_TRUE(watch.Listening());
  }
  if (sessionBefore)
    ::setenv("DBUS_SESSION_BUS_ADDRESS", sessionBefore->c_str(), 1);
  else
    ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
}

}  // namespace
}  // namespace secrets
