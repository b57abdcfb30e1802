// The simulated receiver served to another process through the device folder: the
// folder's reader (ExternalDeviceFolder) finds it, and register commands and
// notifications travel over its report socket, from a server in this process and from
// the corv-sim-receiver program; the program's variants of its models and its devices on
// their own cables.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "Platform/hid/ExternalDescriptor.h"
#include "Platform/hid/ExternalDeviceFolder.h"
#include "Platform/runloop/AsioRunLoop.h"
#include "Simulator/SimulatedReceiverFolder.h"
#include "generated/CorvTreePaths.h"
#include "testing/Patience.h"
#include "testing/TiedChild.h"

extern char** environ;

namespace sim {
namespace {

namespace fs = std::filesystem;

class ReceiverFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/corv-simrcv-XXXXXX";
    ASSERT_TRUE(::mkdtemp(tmpl));
    dir = tmpl;
  }
  void TearDown() override {
    if (loopThread.joinable()) {
      loop.stop();
      loopThread.join();
    }
    fs::remove_all(dir);
  }
  void runLoop() { loopThread = std::thread([this] { loop.run(); }); }

  // The reports that arrive within a second after the last one.
  static std::vector<Bytes> readAll(hid::ReportChannel& channel, size_t expected) {
    std::vector<Bytes> got;
    const auto end = std::chrono::steady_clock::now() + corv::testing::patience();
    while (got.size() < expected && std::chrono::steady_clock::now() < end) {
      pollfd p{channel.fd(), POLLIN, 0};
      if (::poll(&p, 1, 100) != 1) continue;
      channel.readPending([&](std::span<const uint8_t> r) { got.emplace_back(r.begin(), r.end()); });
    }
    return got;
  }

  // Waits until the folder's reader has attached a device.
  template <class Condition>
  static bool eventuallyTrue(Condition condition) {
    for (auto end = std::chrono::steady_clock::now() + corv::testing::patience(); !condition();) {
      if (std::chrono::steady_clock::now() > end) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }
  static bool attachedWithin(hid::SimulatedBackend& backend, hid::ExternalDeviceFolder& folder) {
    const auto end = std::chrono::steady_clock::now() + corv::testing::patience();
    while (backend.enumerate().empty() && std::chrono::steady_clock::now() < end) {
      pollfd p{folder.fd(), POLLIN, 0};
      if (::poll(&p, 1, 100) == 1) folder.dispatch();
    }
    return !backend.enumerate().empty();
  }

  std::string dir;
  runloop::AsioRunLoop loop{runloop::AsioRunLoop::WhenIdle::kKeepRunning};
  std::thread loopThread;
};

TEST_F(ReceiverFolderTest, DescriptorReadsBackAsTheReceiver) {
  const auto info = receiverInfo("sim:rcv", 0xC52B);
  auto parsed = hid::parseExternalDescriptor(SimulatedReceiverFolder::descriptorJson(info, "rcv"), "rcv");
  ASSERT_TRUE(parsed);
  EXPECT_EQ(*parsed, info);
  auto moved = receiverInfo("/sim/elsewhere", 0xC548);
  parsed = hid::parseExternalDescriptor(SimulatedReceiverFolder::descriptorJson(moved, "rcv"), "rcv");
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->path, "/sim/elsewhere");
}

TEST_F(ReceiverFolderTest, ReaderFindsTheReceiverAndTalksToIt) {
  auto receiver = std::make_shared<SimulatedReceiver>(6);
  SimulatedReceiver::PairedDevice mouse;
  mouse.productId = 0xB316;
  mouse.name = "Mouse";
  receiver->pair(1, mouse);
  receiver->pair(4, mouse);
  std::string error;
  auto server = SimulatedReceiverFolder::serve(loop, dir, "rcv", receiverInfo("sim:rcv", 0xC52B), receiver, &error);
  ASSERT_TRUE(server) << error;
  EXPECT_TRUE(fs::exists(dir + "/rcv.json"));
  EXPECT_TRUE(fs::exists(dir + "/rcv.sock"));
  runLoop();

  hid::SimulatedBackend backend;
  hid::ExternalDeviceFolder folder(backend, dir);
  ASSERT_TRUE(folder.start());
  ASSERT_TRUE(attachedWithin(backend, folder));
  const auto device = backend.enumerate().at(0);
  EXPECT_EQ(device.path, "sim:rcv");
  EXPECT_EQ(device.productId, 0xC52B);
  auto opened = backend.open(device);
  ASSERT_TRUE(opened.channel);

  const Bytes readState{0x10, 0xFF, 0x81, 0x02, 0x00, 0x00, 0x00};
  ASSERT_EQ(opened.channel->writeReport(readState), hid::IoResult::Success);
  EXPECT_EQ(readAll(*opened.channel, 1), (std::vector<Bytes>{{0x10, 0xFF, 0x81, 0x02, 0x00, 0x02, 0x04}}));

  // Acknowledged first, as a receiver answers, then one notification per paired device.
  const Bytes reportAll{0x10, 0xFF, 0x80, 0x02, 0x02, 0x00, 0x00};
  ASSERT_EQ(opened.channel->writeReport(reportAll), hid::IoResult::Success);
  const auto arrivals = readAll(*opened.channel, 3);
  ASSERT_EQ(arrivals.size(), 3u);
  EXPECT_EQ(arrivals[0], (Bytes{0x10, 0xFF, 0x80, 0x02, 0x00, 0x00, 0x00}));
  EXPECT_EQ(arrivals[1], (Bytes{0x10, 0x02, 0x41, 0x04, 0x02, 0x16, 0xB3}));
  EXPECT_EQ(arrivals[2], (Bytes{0x10, 0x05, 0x41, 0x04, 0x02, 0x16, 0xB3}));

  // A notification on demand, and another program's write of register 0x00.
  ASSERT_TRUE(server->link());
  server->link()->send(receiver->lockingNotification(true));
  server->link()->send(receiver->foreignRegisterZeroWrite(0, 0, 0));
  EXPECT_EQ(readAll(*opened.channel, 2), (std::vector<Bytes>{{0x10, 0xFF, 0x4A, 0x01, 0x00, 0x00, 0x00},
                                                            {0x10, 0xFF, 0x80, 0x00, 0x00, 0x00, 0x00}}));

  loop.stop();
  loopThread.join();
  server.reset();
  EXPECT_FALSE(fs::exists(dir + "/rcv.json"));
  EXPECT_FALSE(fs::exists(dir + "/rcv.sock"));
}


// A request to report the devices, answered in each order a receiver may use: the
// acknowledgement and the notifications leave in that order, and a receiver that answers
// after the host's time-out sends nothing before it.
TEST_F(ReceiverFolderTest, TheRequestForTheLinksIsAnsweredInTheReceiversOrder) {
  using Order = SimulatedReceiver::LinkAnswers;
  const Bytes ack{0x10, 0xFF, 0x80, 0x02, 0x00, 0x00, 0x00};
  const Bytes mouse{0x10, 0x01, 0x41, 0x04, 0x02, 0x82, 0x40};
  const struct {
    const char* name;
    Order order;
    std::vector<Bytes> sent;
  } cases[] = {
      {"reply first", Order::kReplyFirst, {ack, mouse}},
      {"reports first", Order::kReportsFirst, {mouse, ack}},
      {"after the time-out", Order::kAfterTimeout, {mouse, ack}},
      {"no reply", Order::kNoReply, {mouse}},
  };
  auto receiver = std::make_shared<SimulatedReceiver>(6);
  SimulatedReceiver::PairedDevice paired;
  paired.productId = 0x4082;
  receiver->pair(0, paired);
  std::string error;
  auto server = SimulatedReceiverFolder::serve(loop, dir, "rcv", receiverInfo("sim:rcv", 0xC52B), receiver, &error);
  ASSERT_TRUE(server) << error;
  runLoop();
  hid::SimulatedBackend backend;
  hid::ExternalDeviceFolder folder(backend, dir);
  ASSERT_TRUE(folder.start());
  ASSERT_TRUE(attachedWithin(backend, folder));
  auto opened = backend.open(backend.enumerate().at(0));
  ASSERT_TRUE(opened.channel);
  ASSERT_TRUE(eventuallyTrue([&] { return server->link() != nullptr; }));
  server->link()->setLinkAnswerDelays(std::chrono::milliseconds(5), std::chrono::milliseconds(300));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    receiver->setLinkAnswers(c.order);
    ASSERT_EQ(opened.channel->writeReport(Bytes{0x10, 0xFF, 0x80, 0x02, 0x02, 0x00, 0x00}), hid::IoResult::Success);
    // A late answer waits for its time on the receiver's side.
    if (c.order == Order::kAfterTimeout) {
      EXPECT_TRUE(eventuallyTrue([&] { return server->link()->answersWaiting() > 0; }));
    }
    EXPECT_EQ(readAll(*opened.channel, c.sent.size()), c.sent);
    // Nothing more follows: once every answer has gone, the next report is the answer to
    // the next request.
    ASSERT_TRUE(eventuallyTrue([&] { return server->link()->answersWaiting() == 0; }));
    ASSERT_EQ(opened.channel->writeReport(Bytes{0x10, 0xFF, 0x81, 0x02, 0x00, 0x00, 0x00}), hid::IoResult::Success);
    EXPECT_EQ(readAll(*opened.channel, 1), (std::vector<Bytes>{{0x10, 0xFF, 0x81, 0x02, 0x00, 0x01, 0x05}}));
  }
}
TEST_F(ReceiverFolderTest, TwoHostsEachReadEveryReport) {
  auto receiver = std::make_shared<SimulatedReceiver>(2);
  auto server = SimulatedReceiverFolder::serve(loop, dir, "rcv", receiverInfo("sim:rcv", 0xC52B), receiver);
  ASSERT_TRUE(server);
  runLoop();
  // Two programs, each with its own back end reading the folder.
  struct Host {
    hid::SimulatedBackend backend;
    std::unique_ptr<hid::ExternalDeviceFolder> folder;
    std::unique_ptr<hid::ReportChannel> channel;
  } hosts[2];
  for (Host& host : hosts) {
    host.folder = std::make_unique<hid::ExternalDeviceFolder>(host.backend, dir);
    ASSERT_TRUE(host.folder->start());
    ASSERT_TRUE(attachedWithin(host.backend, *host.folder));
    host.channel = host.backend.open(host.backend.enumerate().at(0)).channel;
    ASSERT_TRUE(host.channel);
  }
  // The answer to the first host's request reaches both, as on a hidraw node.
  const Bytes readState{0x10, 0xFF, 0x81, 0x02, 0x00, 0x00, 0x00};
  const Bytes answer{0x10, 0xFF, 0x81, 0x02, 0x00, 0x00, 0x02};
  ASSERT_EQ(hosts[0].channel->writeReport(readState), hid::IoResult::Success);
  for (Host& host : hosts) EXPECT_EQ(readAll(*host.channel, 1), std::vector<Bytes>{answer});
  // So does a notification of the receiver's own.
  server->link()->send(receiver->lockingNotification(true));
  for (Host& host : hosts)
    EXPECT_EQ(readAll(*host.channel, 1), (std::vector<Bytes>{{0x10, 0xFF, 0x4A, 0x01, 0x00, 0x00, 0x00}}));
  for (Host& host : hosts) host.channel.reset();
  loop.stop();
  loopThread.join();
}

TEST_F(ReceiverFolderTest, BadNamesAndFoldersAreRefused) {
  auto receiver = std::make_shared<SimulatedReceiver>(1);
  std::string error;
  EXPECT_FALSE(SimulatedReceiverFolder::serve(loop, dir, "../x", receiverInfo("sim:x", 1), receiver, &error));
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(SimulatedReceiverFolder::serve(loop, dir + "/missing", "x", receiverInfo("sim:x", 1), receiver, &error));
  EXPECT_FALSE(error.empty());
}

// Starts corv-sim-receiver with `args` (after the program) and reads its first line from
// standard output: "ready ..." once it serves, empty when it refused its arguments.
pid_t startServerProgram(std::vector<std::string> args, std::string& firstLine) {
  const std::string program = std::string(CORV_BINARY_DIR) + "/Simulator/corv-sim-receiver";
  args.insert(args.begin(), program);
  int out[2];
  if (::pipe(out) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  if (corv::testing::spawnTied(&pid, program.c_str(), &actions, nullptr, argv.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  char c = 0;
  while (pid > 0 && ::read(out[0], &c, 1) == 1 && c != '\n') firstLine.push_back(c);
  ::close(out[0]);
  return pid;
}

// The program another process's test starts: it serves until SIGTERM and then removes its files.
TEST_F(ReceiverFolderTest, ServerProgramServesUntilTerminated) {
  std::string line;
  const pid_t pid = startServerProgram(
      {"--dir", dir, "--name", "rcv", "--pid", "0xC52B", "--slots", "2", "--device", "1:0xB316:Keyboard"}, line);
  ASSERT_GT(pid, 0);
  EXPECT_EQ(line, "ready " + dir + "/rcv.sock");

  hid::SimulatedBackend backend;
  {
    hid::ExternalDeviceFolder folder(backend, dir);
    ASSERT_TRUE(folder.start());
    ASSERT_TRUE(attachedWithin(backend, folder));
    auto opened = backend.open(backend.enumerate().at(0));
    ASSERT_TRUE(opened.channel);
    // The name of the keyboard in slot 1.
    ASSERT_EQ(opened.channel->writeReport(Bytes{0x10, 0xFF, 0x83, 0xB5, 0x41, 0x00, 0x00}), hid::IoResult::Success);
    const auto answer = readAll(*opened.channel, 1);
    ASSERT_EQ(answer.size(), 1u);
    EXPECT_EQ(std::string(answer[0].begin() + 6, answer[0].begin() + 6 + answer[0][5]), "Keyboard");
  }
  ::kill(pid, SIGTERM);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_FALSE(fs::exists(dir + "/rcv.sock"));
  EXPECT_FALSE(fs::exists(dir + "/rcv.json"));
}

// Supported models pair by their model id; any other, or a bad field, is a usage error.
TEST_F(ReceiverFolderTest, ServerProgramPairsOnlySupportedModels) {
  struct Row {
    const char* model;
    int status;
  } rows[] = {{"0:0x1234", 2}, {"0:0x6B015:Mouse:up", 2}, {"9:0x6B015", 2}, {"0:0x6B015:Colvet Mouse:down", -1}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.model);
    std::string line;
    const pid_t pid = startServerProgram({"--dir", dir, "--slots", "2", "--model", row.model}, line);
    ASSERT_GT(pid, 0);
    if (row.status < 0) {
      EXPECT_EQ(line, "ready " + dir + "/receiver.sock");
      ::kill(pid, SIGTERM);
    } else {
      EXPECT_TRUE(line.empty()) << line;
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), row.status < 0 ? 0 : row.status);
  }
}

// The first answer to `request` on the channel (same device index, feature index and
// function), skipping other reports.
Bytes answerTo(hid::ReportChannel& channel, const Bytes& request) {
  if (channel.writeReport(request) != hid::IoResult::Success) return {};
  const auto end = std::chrono::steady_clock::now() + corv::testing::patience();
  while (std::chrono::steady_clock::now() < end) {
    pollfd p{channel.fd(), POLLIN, 0};
    if (::poll(&p, 1, 100) != 1) continue;
    Bytes found;
    channel.readPending([&](std::span<const uint8_t> r) {
      if (found.empty() && r.size() > 3 && r[1] == request[1] && r[2] == request[2] && r[3] == request[3])
        found.assign(r.begin(), r.end());
    });
    if (!found.empty()) return found;
  }
  return {};
}

// The firmware information the device at `index` reports: its model id (transport and
// first product id) and extended model id; -1 for each without an answer.
std::pair<long, int> modelAndVariantAt(hid::ReportChannel& channel, uint8_t index) {
  const Bytes feature = answerTo(channel, Bytes{0x10, index, 0x00, 0x01, 0x00, 0x03, 0x00});
  if (feature.size() < 5 || feature[4] == 0) return {-1, -1};
  const Bytes info = answerTo(channel, Bytes{0x10, index, feature[4], 0x01, 0x00, 0x00, 0x00});
  if (info.size() < 18) return {-1, -1};
  return {(long{info[9]} << 24) | (long{info[10]} << 16) | (long{info[11]} << 8) | info[12], info[17]};
}

// A slot's model takes the variant given; a model on its own cable is a USB device of its
// own in the folder, answering at its cable's index.
TEST_F(ReceiverFolderTest, ServerProgramServesAVariantAndAModelOnItsCable) {
  std::string line;
  const pid_t pid = startServerProgram({"--dir", dir, "--slots", "2", "--model", "0:0x2B030:Emoji Mouse", "--variant",
                                        "0:7", "--cable", "0x407B:0xEB020:Cable Mouse"},
                                       line);
  ASSERT_GT(pid, 0);
  EXPECT_EQ(line, "ready " + dir + "/receiver.sock");
  {
    hid::SimulatedBackend backend;
    hid::ExternalDeviceFolder folder(backend, dir);
    ASSERT_TRUE(folder.start());
    const auto end = std::chrono::steady_clock::now() + corv::testing::patience();
    while (backend.enumerate().size() < 2 && std::chrono::steady_clock::now() < end) {
      pollfd p{folder.fd(), POLLIN, 0};
      if (::poll(&p, 1, 100) == 1) folder.dispatch();
    }
    std::optional<hid::DeviceInfo> receiver, cable;
    for (const hid::DeviceInfo& device : backend.enumerate()) {
      if (device.path == "sim:receiver") receiver = device;
      if (device.path == "sim:receiver-cable-eb020") cable = device;
    }
    ASSERT_TRUE(receiver && cable);
    EXPECT_EQ(cable->productId, 0x407B);
    EXPECT_EQ(cable->transport, std::string(hid::kTransportUsb));
    auto onReceiver = backend.open(*receiver);
    auto onCable = backend.open(*cable);
    ASSERT_TRUE(onReceiver.channel && onCable.channel);
    EXPECT_EQ(modelAndVariantAt(*onReceiver.channel, 0x01), (std::pair<long, int>{0x2B030, 7}));
    EXPECT_EQ(modelAndVariantAt(*onCable.channel, 0xFF).first, 0xEB020);
  }
  ::kill(pid, SIGTERM);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_FALSE(fs::exists(dir + "/receiver-cable-eb020.sock"));

  for (const std::vector<std::string>& bad : {std::vector<std::string>{"--variant", "1:7"},
                                               {"--model", "0:0x2B030", "--variant", "0:256"},
                                               {"--cable", "0x407B:0x1234"},
                                               {"--cable", "0:0xEB020"}}) {
    SCOPED_TRACE(bad.front() + " " + bad.back());
    std::vector<std::string> arguments{"--dir", dir, "--slots", "2"};
    arguments.insert(arguments.end(), bad.begin(), bad.end());
    std::string refused;
    const pid_t refusing = startServerProgram(arguments, refused);
    ASSERT_GT(refusing, 0);
    EXPECT_TRUE(refused.empty()) << refused;
    ASSERT_EQ(::waitpid(refusing, &status, 0), refusing);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2);
  }
}

}  // namespace
}  // namespace sim
