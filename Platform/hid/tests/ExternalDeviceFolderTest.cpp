/*
 * Tests devices that another process serves through a folder holding a descriptor file and a
 * socket per device. The first tests parse descriptor texts alone; the Folder tests play the
 * server themselves and let an ExternalDeviceFolder attach what it finds to a SimulatedBackend.
 * Control passes by hand: folder.dispatch() handles changes in the folder and hang-ups, then
 * backend.dispatchMonitorEvents() tells the listener. Since these calls run on the test's own
 * thread, a test waits for a descriptor to turn readable before it dispatches.
 */
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>

#include "Platform/hid/ExternalDescriptor.h"
#include "Platform/hid/ExternalDeviceFolder.h"
#include "testing/Patience.h"

namespace hid {
namespace {

namespace fs = std::filesystem;

// JSON has no hex numbers, so the ids are decimal: 11145 is 0x2B89, 45091 is 0xB023, 65347 is
// 0xFF43 and 1538 is 0x0602. The address is in lower case to show that parsing normalises it.
const char* kDescriptor = R"({
  "vendorId": 11145, "productId": 45091, "transport": "BluetoothLowEnergy",
  "product": "Emulated Mouse", "address": "c4:0a:1b:2c:3d:4e",
  "usagePairs": [{"usagePage": 65347, "usage": 1538}],
  "maxInputReportSize": 20, "maxOutputReportSize": 20, "path": "/emulated/mouse"
})";

TEST(ExternalDescriptor, ReadsEveryField) {
  auto info = parseExternalDescriptor(kDescriptor, "m");
  ASSERT_TRUE(info);
  EXPECT_EQ(info->vendorId, 0x2B89);
  EXPECT_EQ(info->productId, 0xB023);
  EXPECT_EQ(info->transport, "BluetoothLowEnergy");
  EXPECT_EQ(info->product, "Emulated Mouse");
  EXPECT_EQ(info->deviceAddress, "C4:0A:1B:2C:3D:4E");
  EXPECT_EQ(info->usagePairs, (std::vector<UsagePair>{{0xFF43, 0x0602}}));
  EXPECT_EQ(info->maxInputReportSize, 20u);
  EXPECT_EQ(info->path, "/emulated/mouse");
}

// Without "path" the descriptor's name serves, behind the prefix "sim:", so "recv" becomes
// "sim:recv".
TEST(ExternalDescriptor, PathDefaultsToTheName) {
  auto info = parseExternalDescriptor(
      R"({"vendorId":1,"productId":2,"transport":"USB","usagePairs":[{"usagePage":65280,"usage":2}],
          "maxInputReportSize":20,"maxOutputReportSize":20})",
      "recv");
  ASSERT_TRUE(info);
  EXPECT_EQ(info->path, "sim:recv");
}

// Both spellings of Low Energy are accepted, and neither is rewritten into the other. Code that
// compares transports must therefore expect both.
TEST(ExternalDescriptor, EveryTransportSpellingIsKeptAsGiven) {
  for (const char* transport : {"USB", "Bluetooth", "BluetoothLowEnergy", "Bluetooth Low Energy"}) {
    std::string error;
    auto info = parseExternalDescriptor(
        std::string(R"({"vendorId":1,"productId":2,"transport":")") + transport +
            R"(","usagePairs":[{"usagePage":65280,"usage":2}],"maxInputReportSize":20,"maxOutputReportSize":20})",
        "d", &error);
    ASSERT_TRUE(info) << transport << ": " << error;
    EXPECT_EQ(info->transport, transport);
  }
}

TEST(ExternalDescriptor, MalformedDescriptorsAreRejected) {
  // The object is left open: each case appends one bad member and the closing brace, so the text
  // is well-formed JSON and is refused for its content. Several cases repeat a key that the base
  // already has, for instance a vendorId of 65536, one more than 16 bits hold.
  const char* base =
      R"({"vendorId":1,"productId":2,"transport":"USB","usagePairs":[{"usagePage":65280,"usage":2}],)"
      R"("maxInputReportSize":20,"maxOutputReportSize":20)";
  const std::vector<std::string> cases = {
      "not json",
      "[1,2]",
      std::string(base) + R"(,"transport":"Serial"})",
      std::string(base) + R"(,"vendorId":65536})",
      std::string(base) + R"(,"productId":"2"})",
      std::string(base) + R"(,"address":"zz"})",
      std::string(base) + R"(,"usagePairs":[]})",
      std::string(base) + R"(,"usagePairs":[5]})",
      std::string(base) + R"(,"maxInputReportSize":0})",
      std::string(base) + R"(,"maxOutputReportSize":100000})",
      R"({"productId":2,"transport":"USB"})",
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(parseExternalDescriptor(c, "x", &error)) << c;
    EXPECT_FALSE(error.empty()) << c;
  }
}

// A device server of the test's own: a listening SOCK_SEQPACKET socket in the folder.
class Folder : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the final name over the X's, so this must be a writable array and not a
    // pointer to a literal.
    char tmpl[] = "/tmp/corv-simhid-XXXXXX";
    ASSERT_TRUE(::mkdtemp(tmpl));
    dir_ = tmpl;
  }
  void TearDown() override { fs::remove_all(dir_); }

  // The caller must keep the returned descriptor. Once it is closed the socket file remains, but
  // connecting to it is refused.
  UniqueFd listen(const std::string& name) {
    UniqueFd s(::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0));
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::string path = dir_ + "/" + name + ".sock";
    std::strcpy(addr.sun_path, path.c_str());
    EXPECT_EQ(::bind(s.get(), reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    // The backlog lets a connection complete before anybody accepts it. That is why folder.start()
    // can connect while the test's single thread has not yet reached accept().
    EXPECT_EQ(::listen(s.get(), 4), 0);
    return s;
  }
  void writeJson(const std::string& name, const std::string& text) {
    // The temporary stream closes at the end of the statement, so the whole text is in the file
    // when this returns.
    std::ofstream(dir_ + "/" + name + ".json") << text;
  }
  // Whether the descriptor becomes readable: within the run's ceiling for what is to come,
  // within `within` (a short look) for what may not come.
  static bool pending(int fd, std::chrono::milliseconds within = corv::testing::patience()) {
    // poll() also reports a hang-up or an error although only POLLIN is asked for, so true means
    // that something waits, not necessarily data.
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, static_cast<int>(within.count())) == 1;
  }
  static constexpr std::chrono::milliseconds kShortLook{1000};

  std::string dir_;
};

TEST_F(Folder, DevicePresentAtStartArrivesAndCarriesReports) {
  UniqueFd server = listen("mouse");
  writeJson("mouse", kDescriptor);
  SimulatedBackend backend;
  std::vector<std::string> events;
  // The monitor starts before the folder does, so the arrival is queued as an event. The lambdas
  // run inside dispatchMonitorEvents(), which is why the list is compared only after that call.
  int monitor = backend.startMonitor({[&](const DeviceInfo& d) { events.push_back("+" + d.path); },
                                      [&](const std::string& p) { events.push_back("-" + p); }});
  ExternalDeviceFolder folder(backend, dir_);
  ASSERT_TRUE(folder.start());
  backend.dispatchMonitorEvents();
  EXPECT_EQ(events, (std::vector<std::string>{"+/emulated/mouse"}));
  ASSERT_GE(monitor, 0);

  // Takes the connection that start() made; from here on conn is the device's side and the opened
  // channel the host's side.
  UniqueFd conn(::accept(server.get(), nullptr, nullptr));
  ASSERT_TRUE(conn);
  auto opened = backend.open(backend.enumerate().at(0));
  ASSERT_TRUE(opened.channel);
  const std::vector<uint8_t> report = {0x11, 0xFF, 0x00, 0x1A};
  // On a SOCK_SEQPACKET socket one send is one packet, so the four bytes arrive as one report and
  // cannot be split or joined with another.
  ASSERT_EQ(::send(conn.get(), report.data(), report.size(), 0), 4);
  ASSERT_TRUE(pending(opened.channel->fd()));
  std::vector<uint8_t> got;
  opened.channel->readPending([&](std::span<const uint8_t> r) { got.assign(r.begin(), r.end()); });
  EXPECT_EQ(got, report);
  // Reports sent while the device is open are not taken by the hang-up watch.
  pollfd watch{folder.fd(), POLLIN, 0};
  EXPECT_EQ(::poll(&watch, 1, 0), 0);

  // The server closes its connection: the device leaves.
  conn.reset();
  ASSERT_TRUE(pending(folder.fd()));
  // Both calls are needed, in this order: the first notices the hang-up and detaches the device,
  // the second delivers the removal to the listener.
  folder.dispatch();
  backend.dispatchMonitorEvents();
  EXPECT_EQ(events, (std::vector<std::string>{"+/emulated/mouse", "-/emulated/mouse"}));
  EXPECT_EQ(opened.channel->readPending([](auto) {}), ReportChannel::ReadStatus::Gone);
}

TEST_F(Folder, DeviceArrivesWhenBothFilesAppearAndLeavesWhenOneGoes) {
  SimulatedBackend backend;
  ExternalDeviceFolder folder(backend, dir_);
  ASSERT_TRUE(folder.start());
  // The socket appears after start(), so the folder can learn of it only through its descriptor
  // and dispatch().
  UniqueFd server = listen("kbd");
  // Only the socket: nothing yet.
  if (pending(folder.fd(), kShortLook)) folder.dispatch();
  EXPECT_TRUE(backend.enumerate().empty());
  // Creating and writing the file may wake the folder more than once, so the loop below dispatches
  // until the device is listed. It stops too when nothing more becomes readable in time.
  writeJson("kbd", kDescriptor);
  while (backend.enumerate().empty() && pending(folder.fd())) folder.dispatch();
  ASSERT_EQ(backend.enumerate().size(), 1u);
  // Only the descriptor file goes. The server still listens, which shows that losing one of the
  // two files is enough for the device to leave.
  fs::remove(dir_ + "/kbd.json");
  while (!backend.enumerate().empty() && pending(folder.fd())) folder.dispatch();
  EXPECT_TRUE(backend.enumerate().empty());
}

// A device the filter does not want is never connected to: its server keeps its one
// connection for the process that wants it.
TEST_F(Folder, ADeviceTheFilterRefusesIsNotConnectedTo) {
  // Both servers listen, so a connection to either would succeed and wait in its backlog. The test
  // tells them apart by looking for that waiting connection.
  UniqueFd wanted = listen("mouse");
  writeJson("mouse", kDescriptor);
  UniqueFd other = listen("receiver");
  // The second device needs a path of its own, because the back end refuses a path that is
  // attached already and the filter decides by path.
  writeJson("receiver", std::string(kDescriptor).replace(std::string(kDescriptor).find("/emulated/mouse"),
                                                          std::string("/emulated/mouse").size(), "/emulated/receiver"));
  SimulatedBackend backend;
  ExternalDeviceFolder folder(backend, dir_);
  // Set before start(), since start() already connects to the devices it finds.
  folder.setFilter([](const DeviceInfo& d) { return d.path == "/emulated/mouse"; });
  ASSERT_TRUE(folder.start());
  const auto listed = backend.enumerate();
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0].path, "/emulated/mouse");
  // A listening socket polls readable when a connection waits to be accepted.
  EXPECT_TRUE(pending(wanted.get()));
  pollfd refused{other.get(), POLLIN, 0};
  EXPECT_EQ(::poll(&refused, 1, 0), 0) << "no connection waits at the refused device's socket";
}

TEST_F(Folder, MalformedDescriptorIsIgnored) {
  UniqueFd server = listen("bad");
  // The file is valid JSON with a text where a number belongs. start() must still succeed: a bad
  // descriptor costs its own device, not the folder.
  writeJson("bad", R"({"vendorId": "x"})");
  SimulatedBackend backend;
  ExternalDeviceFolder folder(backend, dir_);
  ASSERT_TRUE(folder.start());
  EXPECT_TRUE(backend.enumerate().empty());
}

// A server binds its socket (the file appears) a moment before it listens: the first
// connection is refused, and the device arrives once the server listens.
TEST_F(Folder, ASocketThatDoesNotListenYetIsTriedAgain) {
  SimulatedBackend backend;
  ExternalDeviceFolder folder(backend, dir_);
  ASSERT_TRUE(folder.start());
  UniqueFd server(::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0));
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::strcpy(addr.sun_path, (dir_ + "/mouse.sock").c_str());
  // Bound but not listening: the socket file exists, and connecting to it is refused.
  ASSERT_EQ(::bind(server.get(), reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  writeJson("mouse", kDescriptor);
  // The folder's changes and a few refused retries.
  for (int i = 0; i < 4 && pending(folder.fd(), kShortLook); ++i) folder.dispatch();
  EXPECT_TRUE(backend.enumerate().empty());

  // listen() changes nothing in the folder, so no file event follows and only a retry can find the
  // device now.
  ASSERT_EQ(::listen(server.get(), 4), 0);
  // The count of 50 ends the loop if the device never arrives; the assertion below then fails
  // instead of the test running on.
  for (int i = 0; i < 50 && backend.enumerate().empty() && pending(folder.fd()); ++i) folder.dispatch();
  ASSERT_EQ(backend.enumerate().size(), 1u);
  EXPECT_EQ(backend.enumerate()[0].path, "/emulated/mouse");
  UniqueFd conn(::accept(server.get(), nullptr, nullptr));
  EXPECT_TRUE(conn);
  // Nothing is retried any more.
  pollfd watch{folder.fd(), POLLIN, 0};
  EXPECT_EQ(::poll(&watch, 1, 100), 0);
}

// A descriptor that is a FIFO (or anything else that is not a regular file) is refused
// without waiting for a writer, and the other devices of the folder still arrive.
TEST_F(Folder, DescriptorThatIsNotARegularFileIsRefusedAndTheOthersArrive) {
  UniqueFd fifoServer = listen("fifo");
  // Opening a FIFO for reading without O_NONBLOCK waits until a writer opens it, which would hold
  // up the whole folder.
  ASSERT_EQ(::mkfifo((dir_ + "/fifo.json").c_str(), 0600), 0);
  UniqueFd dirServer = listen("folder");
  fs::create_directory(dir_ + "/folder.json");
  UniqueFd server = listen("mouse");
  writeJson("mouse", kDescriptor);
  SimulatedBackend backend;
  ExternalDeviceFolder folder(backend, dir_);
  // start() runs on another thread so that this one can notice when it blocks.
  auto started = std::async(std::launch::async, [&] { return folder.start(); });
  // A safety net only: on a blocking open the test fails here instead of hanging.
  const bool answered = started.wait_for(corv::testing::patience()) == std::future_status::ready;
  // Opening the write end releases a reader stuck in open(). This matters because the future from
  // std::async waits for its thread when destroyed, so the test could not end otherwise.
  // O_NONBLOCK makes this open fail at once if no reader is there.
  if (!answered) UniqueFd writer(::open((dir_ + "/fifo.json").c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC));
  EXPECT_TRUE(answered) << "reading a FIFO descriptor blocked the folder";
  // get() waits for start() to finish, so the back end is read here only after the other thread is
  // done with it.
  ASSERT_TRUE(started.get());
  auto devices = backend.enumerate();
  ASSERT_EQ(devices.size(), 1u);
  EXPECT_EQ(devices[0].path, "/emulated/mouse");
}

// The folder must exist before start(); it is neither created nor waited for, and the caller
// learns of it from the false result.
TEST_F(Folder, MissingFolderCannotBeWatched) {
  SimulatedBackend backend;
  ExternalDeviceFolder folder(backend, dir_ + "/missing");
  EXPECT_FALSE(folder.start());
}

}  // namespace
}  // namespace hid
