// The libpulse back end against a PulseAudio server of the test's own (a null sink, whose
// monitor is a source, and a null source as a microphone) on a private socket: the source
// list, setting a mute, and the subscription's events. Skipped where no pulseaudio binary
// is installed.

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Platform/audio/PulseAudioSystem.h"
#include "testing/Patience.h"
#include "testing/TiedChild.h"

extern char** environ;

namespace audio {
namespace {

namespace fs = std::filesystem;

// Owns a server process and its temporary folder for the length of a test. If either cannot be
// made, pid_ stays -1 and started() is false.
class PrivateSoundServer {
 public:
  PrivateSoundServer() {
    char pattern[] = "/tmp/corvane-pulse-XXXXXX";
    if (!mkdtemp(pattern)) return;
    folder_ = pattern;
    const std::string socket = (folder_ / "native").string();
    std::vector<std::string> args{"/usr/bin/pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1",
                                  "--disable-shm=yes", "--use-pid-file=no", "--log-target=stderr", "--log-level=0",
                                  "-L", "module-native-protocol-unix auth-anonymous=1 socket=" + socket,
                                  "-L", "module-null-sink sink_name=corv_out",
                                  "-L", "module-null-source source_name=corv_mic"};
    // argv points into the strings of args, so args must not change between here and the spawn.
    // The null ends the array.
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    // Set before the spawn, which hands environ to the server, so that the server keeps its own
    // files in the temporary folder. The test process keeps these values too.
    setenv("PULSE_RUNTIME_PATH", folder_.c_str(), 1);
    setenv("HOME", folder_.c_str(), 1);
    if (corv::testing::spawnTied(&pid_, argv[0], nullptr, nullptr, argv.data(), environ) != 0) pid_ = -1;
    address_ = "unix:" + socket;
  }
  ~PrivateSoundServer() {
    if (pid_ > 0) {
      // Waiting for the exit reaps the process and makes sure that it no longer uses the folder
      // removed next.
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
    if (!folder_.empty()) fs::remove_all(folder_);
  }
  const std::string& address() const { return address_; }
  // Says only that the process was spawned; it may not listen on its socket yet.
  bool started() const { return pid_ > 0; }

 private:
  fs::path folder_;
  std::string address_;
  pid_t pid_ = -1;
};

// Polls `ready` until it holds, for at most 30 s (the server starts in the background).
template <class F>
bool eventually(F ready) {
  const auto end = std::chrono::steady_clock::now() + corv::testing::patience();
  while (std::chrono::steady_clock::now() < end) {
    if (ready()) return true;
    std::this_thread::yield();
  }
  return false;
}

TEST(PulseAudioSystem, SourcesMuteAndEvents) {
  if (access("/usr/bin/pulseaudio", X_OK) != 0) GTEST_SKIP() << "no pulseaudio to run a private sound server";
  PrivateSoundServer server;
  ASSERT_TRUE(server.started());
  PulseAudioSystem system(server.address());
  std::optional<std::vector<AudioSource>> sources;
  // No value means that the server is not up yet; the next try connects afresh.
  ASSERT_TRUE(eventually([&] { return (sources = system.sources()).has_value(); }));
  // The order follows the modules on the command line: the sink's monitor, then the microphone,
  // which at(1) below counts on.
  EXPECT_EQ(*sources, (std::vector<AudioSource>{{"corv_out.monitor", false, true}, {"corv_mic", false, false}}));

  // The handler runs on the main loop's thread, so changes needs a lock.
  std::mutex mutex;
  std::vector<std::pair<std::string, bool>> changes;
  system.subscribe({[] {}, [&](const std::string& name, bool muted) {
                      std::lock_guard lock(mutex);
                      changes.emplace_back(name, muted);
                    }});
  EXPECT_TRUE(system.setSourceMute("corv_mic", true));
  EXPECT_EQ(system.sources()->at(1), (AudioSource{"corv_mic", true, false}));
  // The event may arrive after setSourceMute() has returned.
  EXPECT_TRUE(eventually([&] {
    std::lock_guard lock(mutex);
    return !changes.empty();
  }));
  {
    std::lock_guard lock(mutex);
    EXPECT_EQ(changes.front(), (std::pair<std::string, bool>{"corv_mic", true}));
  }
  // mutex and changes are destroyed before system, which was declared earlier, so the handler has
  // to be gone by then.
  system.unsubscribe();
  EXPECT_FALSE(system.setSourceMute("no_such_source", true));
}

TEST(PulseAudioSystem, NoServerNoSources) {
  PulseAudioSystem system("unix:/nonexistent/corvane/native");
  EXPECT_FALSE(system.sources().has_value());
  // The failed sources() has already created the main loop, so this call really tries to connect
  // and fails there.
  EXPECT_FALSE(system.setSourceMute("corv_mic", true));
}

}  // namespace
}  // namespace audio
