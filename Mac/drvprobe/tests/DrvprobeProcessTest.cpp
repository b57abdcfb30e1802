// drvprobe as a process, with devices served over the simulated HID folder
// (CORV_SIM_HID_DIR): each device is a listening SOCK_SEQPACKET socket and a JSON
// descriptor, answered here by the simulator's protocol side.

#include <gtest/gtest.h>

#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <condition_variable>
#include <mutex>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "Platform/runloop/AsioRunLoop.h"
#include "Simulator/SimulatedReceiver.h"
#include "Simulator/SimulatedReceiverFolder.h"
#include "Simulator/SimulatedReceiverLink.h"
#include "Simulator/VextorDevice.h"
#include "generated/CorvTreePaths.h"
#include "testing/Patience.h"
#include "testing/TiedChild.h"

// POSIX leaves this declaration to the program; runProbe copies the variables from it for the
// child.
extern char** environ;

namespace drvprobe {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;
// The reports a device sends for one report it receives.
using Answerer = std::function<std::vector<Bytes>(std::span<const uint8_t>)>;

constexpr int kVendorId = CORV_VENDOR_ID;

// One device served over the folder: descriptor first, socket last, answered on a thread.
class EmulatedDevice {
 public:
  EmulatedDevice(const fs::path& folder, const std::string& name, const std::string& descriptor, Answerer answer)
      : socketPath_(folder / (name + ".sock")), descriptorPath_(folder / (name + ".json")), answer_(std::move(answer)) {
    // Written under another name and renamed, which is atomic within a folder, so a reader never
    // finds a half-written .json. The temporary stream closes, and so flushes, at the end of its
    // statement, before the rename.
    const fs::path temporary = folder / (name + ".json.tmp");
    std::ofstream(temporary) << descriptor;
    fs::rename(temporary, descriptorPath_);
    listener_ = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", socketPath_.c_str());
    // On failure no thread is started, which is why the destructor asks joinable() first.
    if (bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(listener_, 4) != 0) {
      ADD_FAILURE() << "cannot serve " << socketPath_;
      return;
    }
    thread_ = std::thread([this] { serve(); });
  }
  // The thread has to end before the listener is closed, because serve() polls it. It notices
  // stop_ after at most one 20 ms poll without traffic.
  ~EmulatedDevice() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    close(listener_);
    std::error_code ignored;
    fs::remove(socketPath_, ignored);
    fs::remove(descriptorPath_, ignored);
  }

 private:
  void serve() {
    std::vector<int> connections;
    while (!stop_) {
      // Rebuilt each round, since connections come and go. Index 0 is the listener and the clients
      // follow from 1.
      std::vector<pollfd> fds{{listener_, POLLIN, 0}};
      for (int c : connections) fds.push_back({c, POLLIN, 0});
      if (poll(fds.data(), fds.size(), 20) <= 0) continue;
      if (fds[0].revents & POLLIN) {
        int c = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (c >= 0) connections.push_back(c);
      }
      // Walks the polled snapshot and not connections, so erasing a closed client below doesn't
      // disturb the loop. A client accepted just above is first polled in the next round.
      for (size_t i = 1; i < fds.size(); ++i) {
        if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
        uint8_t report[256];
        // SOCK_SEQPACKET keeps message boundaries, so one recv yields one whole report.
        const ssize_t n = recv(fds[i].fd, report, sizeof report, 0);
        // 0 means the peer has closed, a negative value an error; both end this connection only.
        if (n <= 0) {
          close(fds[i].fd);
          std::erase(connections, fds[i].fd);
          continue;
        }
        // One request may give no reply, one or several. MSG_NOSIGNAL turns a send to a probe that
        // has already exited into an error; a SIGPIPE would end the test process.
        for (const Bytes& reply : answer_(std::span<const uint8_t>(report, static_cast<size_t>(n))))
          send(fds[i].fd, reply.data(), reply.size(), MSG_NOSIGNAL);
      }
    }
    for (int c : connections) close(c);
  }

  fs::path socketPath_;
  fs::path descriptorPath_;
  Answerer answer_;
  int listener_ = -1;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// A simulated receiver served over the folder, on a run loop of its own.
class ServedReceiver {
 public:
  // The server is created on the loop's thread, and the constructor returns only once that is
  // done, so a probe started afterwards finds the receiver in place.
  ServedReceiver(const fs::path& folder, const std::string& name, std::shared_ptr<sim::SimulatedReceiver> receiver) {
    thread_ = std::thread([this] { loop_.run(); });
    onLoop([&] {
      std::string error;
      server_ = sim::SimulatedReceiverFolder::serve(loop_, folder.string(), name,
                                                    sim::receiverInfo("sim:" + name, 0xC52B), receiver, &error);
      if (!server_) ADD_FAILURE() << "cannot serve the receiver: " << error;
    });
  }
  ~ServedReceiver() {
    // Must come before stop(): onLoop waits for its work to be performed, which takes a running
    // loop. The join follows, since a joinable std::thread must not be destroyed.
    onLoop([&] { server_.reset(); });
    loop_.stop();
    thread_.join();
  }

 private:
  // Runs work on the loop's thread and blocks until it has finished, so callers may capture their
  // locals by reference.
  void onLoop(std::function<void()> work) {
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    loop_.perform([&] {
      work();
      std::lock_guard lock(mutex);
      finished = true;
      // Notified under the lock: the mutex and condition variable live on the waiting caller's
      // stack, and the caller can't leave wait() and destroy them before the lock is released.
      done.notify_all();
    });
    std::unique_lock lock(mutex);
    done.wait(lock, [&] { return finished; });
  }

  runloop::AsioRunLoop loop_{runloop::AsioRunLoop::WhenIdle::kKeepRunning};
  std::thread thread_;
  std::unique_ptr<sim::SimulatedReceiverFolder> server_;
};

// Builds the JSON by plain concatenation, so the strings must not contain quotes or backslashes.
// Numbers come out in decimal: 0xB316 over "Bluetooth" gives productId 45846 and usagePage 65280.
std::string descriptor(int productId, const std::string& transport, const std::string& path) {
  const int usagePage = transport == "BluetoothLowEnergy" ? 0xFF43 : 0xFF00;
  return "{\"vendorId\": " + std::to_string(kVendorId) + ", \"productId\": " + std::to_string(productId) +
         ", \"transport\": \"" + transport + "\", \"product\": \"Emulated\", \"address\": \"c4:0a:1b:2c:3d:4e\"" +
         ", \"usagePairs\": [{\"usagePage\": " + std::to_string(usagePage) +
         ", \"usage\": 2}], \"maxInputReportSize\": 20, \"maxOutputReportSize\": 20, \"path\": \"" + path + "\"}";
}

// A Vextor 2.0 device answering every request it understands.
Answerer vextorDevice() {
  // std::function requires a copyable callable, so the device is shared; copies of the answerer
  // keep talking to the same device state.
  auto device = std::make_shared<sim::VextorDevice>();
  return [device](std::span<const uint8_t> request) -> std::vector<Bytes> {
    if (auto reply = device->handle(request)) return {*reply};
    return {};
  };
}

struct ProbeResult {
  // Stays -1 unless the probe exits by itself, which tells a failed start or a kill from the real
  // answers 0 and 1.
  int status = -1;
  std::string output;
  bool timedOut = false;
};

// Runs the probe binary with its standard output on a pipe and collects the text until end of file
// or the deadline. HOME points to the test folder as well, so settings files placed there take the
// place of the user's own.
ProbeResult runProbe(const fs::path& folder) {
  ProbeResult result;
  std::vector<std::string> environment;
  // Inherited values of the two variables are left out, as a duplicate name would make it unclear
  // which one the child reads. rfind with position 0 is a prefix test.
  for (char** e = environ; *e; ++e)
    if (std::string(*e).rfind("CORV_SIM_HID_DIR=", 0) != 0 && std::string(*e).rfind("HOME=", 0) != 0)
      environment.emplace_back(*e);
  environment.push_back("CORV_SIM_HID_DIR=" + folder.string());
  environment.push_back("HOME=" + folder.string());
  // Pointers are taken only once environment is complete: growing the vector could move the
  // strings and leave them dangling.
  std::vector<char*> envp;
  for (auto& e : environment) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string program = CORV_BINARY_DIR "/Mac/drvprobe/drvprobe";
  char* argv[] = {program.data(), nullptr};
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return result;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
  posix_spawn_file_actions_addclose(&actions, pipeFds[1]);
  pid_t pid = -1;
  const int rc = corv::testing::spawnTied(&pid, program.c_str(), &actions, nullptr, argv, envp.data());
  posix_spawn_file_actions_destroy(&actions);
  // The parent has to drop its copy of the write end, or read() would never report end of file
  // after the probe exits.
  close(pipeFds[1]);
  if (rc == 0) {
    // A safety net only: a probe that never answers is ended and fails the test.
    const auto deadline = std::chrono::steady_clock::now() + corv::testing::patience();
    char buffer[512];
    for (;;) {
      // Worked out anew each round, so the deadline covers the whole run and not each piece of
      // output.
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      pollfd readable{pipeFds[0], POLLIN, 0};
      if (left.count() <= 0 || poll(&readable, 1, static_cast<int>(left.count())) == 0) {
        // The break leads to waitpid, which reaps the killed child. WIFEXITED is then false and
        // status stays -1.
        kill(pid, SIGKILL);
        result.timedOut = true;
        break;
      }
      const ssize_t n = read(pipeFds[0], buffer, sizeof buffer);
      // 0 is end of file: no process holds the write end any more.
      if (n <= 0) break;
      result.output.append(buffer, static_cast<size_t>(n));
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (WIFEXITED(status)) result.status = WEXITSTATUS(status);
  }
  close(pipeFds[0]);
  return result;
}

class DrvprobeProcess : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the X characters in place, so this must be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/drvprobe-test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder = pattern;
  }
  void TearDown() override {
    // Devices and receivers go first: their destructors end the serving threads, which use sockets
    // inside the folder removed below.
    devices.clear();
    receivers.clear();
    std::error_code ignored;
    fs::remove_all(folder, ignored);
  }
  void serve(const std::string& name, int productId, const std::string& transport) {
    devices.push_back(std::make_unique<EmulatedDevice>(folder, name, descriptor(productId, transport, "sim:" + name),
                                                       vextorDevice()));
  }

  // A receiver with a device of each product id in its slots, from slot 0.
  void serveReceiver(const std::string& name, std::vector<uint16_t> paired) {
    auto receiver = std::make_shared<sim::SimulatedReceiver>(6);
    unsigned slot = 0;
    for (uint16_t pid : paired) {
      sim::SimulatedReceiver::PairedDevice device;
      device.productId = pid;
      device.name = "Paired";
      device.device = std::make_shared<sim::VextorDevice>();
      // Slots follow the list's order: {0x4082, 0xB316} puts 0xB316 in slot 1.
      receiver->pair(slot++, device);
    }
    receivers.push_back(std::make_unique<ServedReceiver>(folder, name, receiver));
  }

  fs::path folder;
  std::vector<std::unique_ptr<EmulatedDevice>> devices;
  std::vector<std::unique_ptr<ServedReceiver>> receivers;
};

// With an empty folder the probe must still come to an answer, not wait for a device. The newline
// is the one puts adds.
TEST_F(DrvprobeProcess, NoDeviceIsNo) {
  const ProbeResult r = runProbe(folder);
  EXPECT_EQ(r.output, "No\n");
  EXPECT_EQ(r.status, 0);
}

TEST_F(DrvprobeProcess, ALegacyBluetoothDeviceIsYes) {
  serve("mouse", 0xB316, "Bluetooth");
  const ProbeResult r = runProbe(folder);
  EXPECT_EQ(r.output, "Yes\n");
  EXPECT_EQ(r.status, 1);
}

// The decision rests on the product id alone, so 0xB316 counts over this transport too, next to a
// device outside the set.
TEST_F(DrvprobeProcess, ABleDeviceWithANeedingProductIdIsYes) {
  serve("other", 0xB023, "BluetoothLowEnergy");
  serve("mouse", 0xB316, "BluetoothLowEnergy");
  const ProbeResult r = runProbe(folder);
  EXPECT_EQ(r.output, "Yes\n");
  EXPECT_EQ(r.status, 1);
}

// A descriptor that is a FIFO next to a listening socket is skipped; the other devices
// are still probed.
TEST_F(DrvprobeProcess, AFifoDescriptorIsSkippedAndTheOthersAreProbed) {
  // Opening a FIFO for reading normally blocks until a writer opens it, and none ever does here. A
  // probe caught in that open would be killed at runProbe's deadline.
  ASSERT_EQ(mkfifo((folder / "stuck.json").c_str(), 0600), 0);
  int stuck = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::snprintf(address.sun_path, sizeof address.sun_path, "%s", (folder / "stuck.sock").c_str());
  ASSERT_EQ(bind(stuck, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(listen(stuck, 4), 0);
  serve("mouse", 0xB316, "Bluetooth");
  const ProbeResult r = runProbe(folder);
  close(stuck);
  // Checked apart from the output, so that a hang is reported as such and not just as a wrong
  // answer.
  EXPECT_FALSE(r.timedOut) << "drvprobe did not answer";
  EXPECT_EQ(r.output, "Yes\n");
  EXPECT_EQ(r.status, 1);
}

// Logging switched on by the settings file alone: drvprobe never calls EnableLogging, and
// writes its log all the same.
TEST_F(DrvprobeProcess, TheLoggingSettingTakesEffectAtStart) {
  // Lies under the folder that runProbe passes as HOME.
  fs::create_directories(folder / ".config/corvane");
  std::ofstream(folder / ".config/corvane/com.corvane.xlog.plist")
      << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
         "<plist version=\"1.0\"><dict><key>com.corvane.vurov.logging</key><true/>"
         "<key>com.corvane.vurov.loggingOutput</key><integer>4</integer></dict></plist>\n";
  serve("mouse", 0xB316, "Bluetooth");
  const ProbeResult r = runProbe(folder);
  EXPECT_EQ(r.output, "Yes\n");
  size_t logFiles = 0;
  std::error_code noFolder;
  // The error_code overload yields an empty range when .local doesn't exist, so a missing log
  // fails the count below instead of throwing.
  for (const auto& entry : fs::recursive_directory_iterator(folder / ".local", noFolder))
    if (entry.is_regular_file() && entry.path().filename().string().rfind("xlog_", 0) == 0) ++logFiles;
  EXPECT_GE(logFiles, 1u);
}

TEST_F(DrvprobeProcess, ADeviceOutsideTheSetIsNo) {
  // 0xB00E directly follows 0xB00D, which is in the set.
  serve("mouse", 0xB00E, "Bluetooth");
  const ProbeResult r = runProbe(folder);
  EXPECT_EQ(r.output, "No\n");
  EXPECT_EQ(r.status, 0);
}

TEST_F(DrvprobeProcess, AReceiverSlotWithANeedingProductIdIsYes) {
  // The receiver's own product id, 0xC52B, is not in the set, so the Yes can only come from the
  // paired 0xB316.
  serveReceiver("receiver", {0x4082, 0xB316});
  const ProbeResult r = runProbe(folder);
  EXPECT_EQ(r.output, "Yes\n");
  EXPECT_EQ(r.status, 1);
}

TEST_F(DrvprobeProcess, AnEmptyReceiverOrOneWithoutSuchDevicesIsNo) {
  // Both receivers are served in one run; a needing id reported for either would turn the answer
  // to Yes.
  serveReceiver("empty", {});
  serveReceiver("other", {0xB00E, 0x4082});
  const ProbeResult r = runProbe(folder);
  EXPECT_EQ(r.output, "No\n");
  EXPECT_EQ(r.status, 0);
}

}  // namespace
}  // namespace drvprobe
