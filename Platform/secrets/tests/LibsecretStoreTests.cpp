// The Secret Service back end against a GNOME Keyring daemon of the test's own, on a
// private session bus, its keyring in a temporary folder.

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <thread>

#include "Platform/ipc/tests/PrivateBus.h"
#include "Platform/secrets/DefaultSecretStore.h"
#include "Platform/secrets/FileSecretStore.h"
#include "Platform/secrets/LibsecretStore.h"
#include "Mac/Common/tests/TempDir.h"

namespace secrets {
namespace {

constexpr const char* kKeyringDaemon = "/usr/bin/gnome-keyring-daemon";

// One bus and one daemon for every test of the process: GLib keeps one session-bus
// connection per process, to the bus it first met.
class KeyringEnvironment {
 public:
  // Empty when the keyring answers, else why not.
  std::string Start() {
    if (::access(kKeyringDaemon, X_OK) != 0) return "no gnome-keyring-daemon on this machine";
    std::string reason = ipc::testing::PrivateBus::unavailableReason();
    if (!reason.empty()) return reason;
    bus_ = std::make_unique<ipc::testing::PrivateBus>();
    folder_ = ::corv::testing::makeTestFolder("corvane-keyring");
    std::filesystem::create_directories(folder_ / "run");
    std::filesystem::permissions(folder_ / "run", std::filesystem::perms::owner_all);
    ::setenv("DBUS_SESSION_BUS_ADDRESS", bus_->address().c_str(), 1);
    ::setenv("HOME", folder_.c_str(), 1);
    ::setenv("XDG_DATA_HOME", (folder_ / "data").c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", (folder_ / "run").c_str(), 1);
    if (!StartDaemon()) return "gnome-keyring-daemon cannot be started";
    // The daemon takes its name on the bus a moment after it starts.
    for (int attempt = 0; attempt < 200; ++attempt) {
      try {
        LibsecretStore probe;
        return "";
      } catch (const std::runtime_error&) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
      }
    }
    return "the keyring daemon never answered";
  }
  ~KeyringEnvironment() {
    if (daemon_ > 0) {
      ::kill(daemon_, SIGTERM);
      ::waitpid(daemon_, nullptr, 0);
    }
    bus_.reset();
    std::error_code ignored;
    if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
  }
  const std::filesystem::path& Folder() const { return folder_; }

 private:
  bool StartDaemon() {
    int input[2];
    if (::pipe2(input, O_CLOEXEC) != 0) return false;
    pid_t parent = ::getpid();
    daemon_ = ::fork();
    if (daemon_ == 0) {
      ::prctl(PR_SET_PDEATHSIG, SIGKILL);
      if (::getppid() != parent) ::_exit(1);
      ::dup2(input[0], STDIN_FILENO);
      ::execl(kKeyringDaemon, kKeyringDaemon, "--foreground", "--unlock", "--components=secrets", nullptr);
      ::_exit(127);
    }
    ::close(input[0]);
    // The keyring's password, on the daemon's standard input.
    bool written = ::write(input[1], "test-keyring-password", 21) == 21;
    ::close(input[1]);
    return daemon_ > 0 && written;
  }

  std::unique_ptr<ipc::testing::PrivateBus> bus_;
  std::filesystem::path folder_;
  pid_t daemon_ = -1;
};

class LibsecretStoreTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    environment_ = new KeyringEnvironment;
    whyNot_ = environment_->Start();
  }
  static void TearDownTestSuite() {
    delete environment_;
    environment_ = nullptr;
  }
  void SetUp() override {
    if (!whyNot_.empty()) GTEST_SKIP() << whyNot_;
    store_ = std::make_unique<LibsecretStore>();
  }

  static inline KeyringEnvironment* environment_ = nullptr;
  static inline std::string whyNot_;
  std::unique_ptr<LibsecretStore> store_;
};

TEST_F(LibsecretStoreTest, KeepsBytesByNameReplacesAndRemovesThem) {
  const std::vector<uint8_t> material{0x00, 0x9c, 0x42, 0x00, 0xff, 0x17, 0xd8, 0x00};
  EXPECT_EQ(store_->Get("device-b042-1a2b3c4d"), std::nullopt);
  store_->Put("device-b042-1a2b3c4d", material);
  store_->Put("device-other", {0x01});
  EXPECT_EQ(store_->Get("device-b042-1a2b3c4d"), material);
  // Another store object sees the same items.
  LibsecretStore again;
  EXPECT_EQ(again.Get("device-other"), (std::vector<uint8_t>{0x01}));
  store_->Put("device-other", {0x02, 0x03});
  EXPECT_EQ(again.Get("device-other"), (std::vector<uint8_t>{0x02, 0x03}));
  store_->Remove("device-other");
  EXPECT_EQ(store_->Get("device-other"), std::nullopt);
  store_->Remove("device-other");  // removing what is gone is no error
  EXPECT_EQ(store_->Get("device-b042-1a2b3c4d"), material);
}

TEST_F(LibsecretStoreTest, NoFileOfTheKeyringHoldsTheValueInTheClear) {
  const std::string marker = "c0ffee-key-material-marker";
  store_->Put("device-marker", std::vector<uint8_t>(marker.begin(), marker.end()));
  ASSERT_TRUE(store_->Get("device-marker"));
  size_t files = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(environment_->Folder() / "data")) {
    if (!entry.is_regular_file()) continue;
    ++files;
    std::ifstream file(entry.path(), std::ios::binary);
    std::string content((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_EQ(content.find(marker), std::string::npos) << entry.path();
  }
  EXPECT_GT(files, 0u);  // the keyring was written
}

TEST_F(LibsecretStoreTest, TheDefaultStoreIsTheSecretServiceWhenOneAnswers) {
  auto store = OpenDefaultSecretStore(environment_->Folder() / "fallback" / "secrets");
  EXPECT_NE(dynamic_cast<LibsecretStore*>(store.get()), nullptr);
  store->Put("device-default", {0x07});
  EXPECT_EQ(store_->Get("device-default"), (std::vector<uint8_t>{0x07}));
  EXPECT_FALSE(std::filesystem::exists(environment_->Folder() / "fallback"));
}

}  // namespace
}  // namespace secrets
