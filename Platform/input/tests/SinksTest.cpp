/*
 * Checks the places where injected events can end up: a log with one JSON object per line, the
 * kernel's virtual devices, and the choice between them. Log tests work in a temporary folder that
 * is removed afterwards, and feed the sink either directly or through a queue and a manually run
 * loop. The raw record writer is tested over a pipe, so its bytes can be read back without a real
 * device. Only the test that creates virtual devices needs a writable uinput node, and it skips
 * itself elsewhere.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/input.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "Platform/input/JsonLineSink.h"
#include "Platform/input/OutputQueue.h"
#include "Platform/input/SystemOutput.h"
#include "Platform/input/UinputSink.h"
#include "Platform/input/UinputWriter.h"
#include "Platform/runloop/ManualRunLoop.h"

namespace input {
namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

// Owns a fresh folder for one test. The destructor also runs when an ASSERT leaves the test early,
// so nothing stays behind.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (fs::temp_directory_path() / "corv-input-XXXXXX").string();
    // mkdtemp() replaces the X characters in place, so it needs a writable buffer. The path copies
    // the result before the string goes away.
    path_ = mkdtemp(pattern.data());
  }
  ~TempDir() { fs::remove_all(path_); }
  fs::path operator/(const std::string& name) const { return path_ / name; }

 private:
  fs::path path_;
};

// The line ends are stripped, and a file that cannot be opened gives an empty list, so a missing
// log shows up as a failed comparison.
Lines readLines(const fs::path& path) {
  std::ifstream file(path);
  Lines lines;
  for (std::string line; std::getline(file, line);) lines.push_back(line);
  return lines;
}

TEST(JsonLineSink, LineFormat) {
  struct Case {
    uint64_t seq, frame;
    VirtualDevice device;
    InputEvent event;
    const char* line;
  };
  const Case cases[] = {
      {1, 1, VirtualDevice::Keyboard, {EV_KEY, KEY_C, 1},
       R"({"seq":1,"frame":1,"dev":"kbd","type":"EV_KEY","code":"KEY_C","value":1})"},
      {12, 7, VirtualDevice::Keyboard, {EV_KEY, KEY_LEFTMETA, 0},
       R"({"seq":12,"frame":7,"dev":"kbd","type":"EV_KEY","code":"KEY_LEFTMETA","value":0})"},
      {3, 2, VirtualDevice::Keyboard, {EV_KEY, KEY_VOLUMEUP, 2},
       R"({"seq":3,"frame":2,"dev":"kbd","type":"EV_KEY","code":"KEY_VOLUMEUP","value":2})"},
      {4, 3, VirtualDevice::Pointer, {EV_KEY, BTN_EXTRA, 1},
       R"({"seq":4,"frame":3,"dev":"ptr","type":"EV_KEY","code":"BTN_EXTRA","value":1})"},
      {5, 4, VirtualDevice::Pointer, {EV_REL, REL_WHEEL_HI_RES, -240},
       R"({"seq":5,"frame":4,"dev":"ptr","type":"EV_REL","code":"REL_WHEEL_HI_RES","value":-240})"},
      {6, 4, VirtualDevice::Pointer, {EV_REL, REL_HWHEEL, 1},
       R"({"seq":6,"frame":4,"dev":"ptr","type":"EV_REL","code":"REL_HWHEEL","value":1})"},
      {7, 5, VirtualDevice::Pointer, {EV_REL, REL_X, -3},
       R"({"seq":7,"frame":5,"dev":"ptr","type":"EV_REL","code":"REL_X","value":-3})"},
      // Codes without a name here show as numbers.
      {8, 6, VirtualDevice::Keyboard, {EV_KEY, 0x2ff, 1},
       R"({"seq":8,"frame":6,"dev":"kbd","type":"EV_KEY","code":"767","value":1})"},
  };
  for (const auto& c : cases) {
    // The table leaves out the line end, which is part of what line() returns.
    EXPECT_EQ(JsonLineSink::line(c.seq, c.frame, c.device, c.event), std::string(c.line) + "\n");
  }
}

TEST(JsonLineSink, RecordsWhatTheQueueSendsAppendingWithMode0600) {
  TempDir dir;
  const auto path = dir / "inject.jsonl";
  {
    std::ofstream existing(path);
    existing << "earlier line\n";
  }
  fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);
  runloop::ManualRunLoop loop;
  {
    // The queue takes ownership of the sink, and the inner scope destroys both before the log is
    // read back.
    OutputQueue queue(loop, JsonLineSink::open(path));
    ASSERT_TRUE(queue.available());
    // The modifier mask 0b0001 makes the queue press left Ctrl in a frame of its own before C. The
    // release is called without modifiers, so Ctrl goes up after C.
    queue.key(VirtualDevice::Keyboard, KEY_C, KeyAction::Down, 0b0001);
    queue.key(VirtualDevice::Keyboard, KEY_C, KeyAction::Up);
    // One notch and its 120 units share frame 5 but have separate sequence numbers. The zero
    // horizontal values leave no lines.
    queue.scroll(1, 0, 120, 0);
    loop.runUntilIdle();
  }
  EXPECT_EQ(readLines(path),
            (Lines{"earlier line",
                   R"({"seq":1,"frame":1,"dev":"kbd","type":"EV_KEY","code":"KEY_LEFTCTRL","value":1})",
                   R"({"seq":2,"frame":2,"dev":"kbd","type":"EV_KEY","code":"KEY_C","value":1})",
                   R"({"seq":3,"frame":3,"dev":"kbd","type":"EV_KEY","code":"KEY_C","value":0})",
                   R"({"seq":4,"frame":4,"dev":"kbd","type":"EV_KEY","code":"KEY_LEFTCTRL","value":0})",
                   R"({"seq":5,"frame":5,"dev":"ptr","type":"EV_REL","code":"REL_WHEEL","value":1})",
                   R"({"seq":6,"frame":5,"dev":"ptr","type":"EV_REL","code":"REL_WHEEL_HI_RES","value":120})"}));

  const auto created = dir / "new.jsonl";
  auto sink = JsonLineSink::open(created);
  ASSERT_NE(sink, nullptr);
  struct stat info {};
  ASSERT_EQ(stat(created.c_str(), &info), 0);
  // The mask removes the file type bits, leaving read and write for the owner alone.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST(JsonLineSink, RefusesASymbolicLink) {
  TempDir dir;
  const auto target = dir / "target";
  { std::ofstream(target) << ""; }
  fs::create_symlink(target, dir / "link");
  // The link points to an existing, writable file, so the refusal is due to the link itself. The
  // size check below shows that nothing was written through it.
  EXPECT_EQ(JsonLineSink::open(dir / "link"), nullptr);
  EXPECT_EQ(JsonLineSink::open(dir / "missing-folder" / "log"), nullptr);
  EXPECT_EQ(fs::file_size(target), 0u);
}

TEST(SystemOutput, ChoosesTheSinkFromTheEnvironment) {
  TempDir dir;
  const auto log = dir / "inject.jsonl";
  // The uinput path does not exist, so an available sink here shows that a log path is enough by
  // itself.
  auto recording = makeSystemSink(log.c_str(), "/nonexistent/uinput");
  ASSERT_NE(dynamic_cast<JsonLineSink*>(recording.get()), nullptr);
  EXPECT_TRUE(recording->available());

  // A log that cannot be opened leaves the injector unavailable; it does not fall back.
  fs::create_symlink(dir / "elsewhere", dir / "link");
  auto refused = makeSystemSink((dir / "link").c_str(), "/nonexistent/uinput");
  // Failure comes back as a sink that is unavailable and gives its reason, not as a null pointer,
  // so callers can ask it directly.
  EXPECT_FALSE(refused->available());
  EXPECT_NE(refused->unavailableReason().find("cannot open the injection log"), std::string::npos);
  EXPECT_FALSE(fs::exists(dir / "elsewhere"));

  auto none = makeSystemSink(nullptr, "/nonexistent/uinput");
  EXPECT_FALSE(none->available());
  EXPECT_EQ(none->unavailableReason(),
            "cannot create the virtual devices on /nonexistent/uinput: No such file or directory");
  auto empty = makeSystemSink("", (dir / "not-a-device").string());
  EXPECT_FALSE(empty->available());
}

TEST(UinputSink, FileThatIsNoUinputDeviceGivesNoSink) {
  // /dev/null can be opened and written to, but it does not answer the uinput setup calls, so a
  // successful open is not enough.
  EXPECT_EQ(UinputSink::open("/dev/null"), nullptr);
  EXPECT_EQ(UinputSink::open("/nonexistent/uinput"), nullptr);
}

TEST(UinputSink, CreatesTheVirtualDevicesWhereUinputExists) {
  if (access("/dev/uinput", W_OK) != 0) GTEST_SKIP() << "this machine has no writable /dev/uinput";
  auto sink = UinputSink::open();
  ASSERT_NE(sink, nullptr);
  // The kernel lists its current input devices here. The sink has to stay alive while the list is
  // read, because uinput devices vanish when their descriptor is closed.
  std::ifstream devices("/proc/bus/input/devices");
  // The extra parentheses around the first iterator keep this from being parsed as a function
  // declaration.
  const std::string list((std::istreambuf_iterator<char>(devices)), std::istreambuf_iterator<char>());
  EXPECT_NE(list.find("Corvane virtual keyboard"), std::string::npos);
  EXPECT_NE(list.find("Corvane virtual pointer"), std::string::npos);
}

// A single read() may return less than was asked for, so this loops until all bytes are there or
// the input ends or fails. An incomplete last record is cut off. Asking for more records than were
// written blocks while the write end of the pipe is open.
std::vector<input_event> readRecords(int fd, size_t count) {
  std::vector<input_event> records(count);
  size_t done = 0;
  const size_t size = count * sizeof(input_event);
  auto* bytes = reinterpret_cast<char*>(records.data());
  while (done < size) {
    const ssize_t n = read(fd, bytes + done, size - done);
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  records.resize(done / sizeof(input_event));
  return records;
}

TEST(UinputWriter, WritesEachFrameWithItsSynReport) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  UinputWriter writer(fds[1]);
  const InputEvent frame[] = {{EV_REL, REL_X, 5}, {EV_REL, REL_Y, -7}};
  EXPECT_TRUE(writer.writeFrame(frame));
  EXPECT_TRUE(writer.writeFrame({}));  // nothing, not even a SYN_REPORT
  std::vector<InputEvent> large;
  // 40 events cycle through ten key codes with alternating values, so a lost or swapped record
  // shows in the comparison.
  for (int i = 0; i < 40; ++i) large.push_back({EV_KEY, static_cast<uint16_t>(KEY_1 + i % 10), i % 2});
  EXPECT_TRUE(writer.writeFrame(large));

  // The frames take 2 + 1 and 40 + 1 records. A report for the empty frame would sit at index 3
  // and shift all the later ones. The total fits in the pipe's buffer, so writing ends before
  // reading begins.
  const auto records = readRecords(fds[0], 3 + 41);
  ASSERT_EQ(records.size(), 44u);
  struct Expected {
    uint16_t type, code;
    int32_t value;
  };
  const Expected first[] = {{EV_REL, REL_X, 5}, {EV_REL, REL_Y, -7}, {EV_SYN, SYN_REPORT, 0}};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(records[i].type, first[i].type);
    EXPECT_EQ(records[i].code, first[i].code);
    EXPECT_EQ(records[i].value, first[i].value);
  }
  for (size_t i = 0; i < large.size(); ++i) {
    EXPECT_EQ(records[3 + i].code, large[i].code);
    EXPECT_EQ(records[3 + i].value, large[i].value);
  }
  EXPECT_EQ(records.back().type, EV_SYN);
  EXPECT_EQ(records.back().code, SYN_REPORT);

  close(fds[0]);
  // Writing to a pipe without a reader raises SIGPIPE, which ends the process by default. Ignored,
  // it turns into a failed write that the writer can report.
  signal(SIGPIPE, SIG_IGN);
  EXPECT_FALSE(writer.writeFrame(frame)) << "a write to a closed device fails";
  close(fds[1]);
}

}  // namespace
}  // namespace input
