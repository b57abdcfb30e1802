#include "Mac/Daemon/touch/QBGestureTester.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "Mac/Common/OtherAdditions/Trace.h"
#include "Mac/Daemon/devices/legacy/QBEventServiceClient.h"
#include "Mac/Daemon/devices/legacy/YMHIDNub.h"
#include "Mac/Daemon/touch/GestureLogFiles.h"
#include "Mac/Daemon/touch/QBGestureDevice.h"
#include "CorvBrivelDriver/layouts/DriverRecords.h"

namespace touch {
namespace {

constexpr const char* kTag = "QBGestureTester";
constexpr int kReportLength = 21;
constexpr int kMaxFingers = 10;
constexpr double kSurfaceWidth = 2835, kSurfaceHeight = 2356;
constexpr uint64_t kFingerReportSpacing = 11200000;
constexpr uint64_t kFingerMotionSlack = 5000000;
constexpr uint64_t kTickNs = 4000000;

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return std::tolower(x) == std::tolower(y); });
}

// At most 21 hexadecimal numbers of the text, the low byte of each.
std::vector<uint8_t> reportBytes(const char* text) {
  std::vector<uint8_t> bytes;
  while (*text && bytes.size() < kReportLength) {
    char* end = nullptr;
    const unsigned long v = std::strtoul(text, &end, 16);
    if (end == text) break;
    bytes.push_back(static_cast<uint8_t>(v));
    text = end;
  }
  return bytes;
}

}  // namespace

QBGestureTester::QBGestureTester(QBGestureDevice& d, GestureTesterEnvironment environment)
    : device(d), env_(std::move(environment)) {
  if (!env_.upTime) {
    runloop::RunLoop* loop = env_.loop;
    env_.upTime = [loop] {
      const auto now = loop ? loop->now() : runloop::Clock::now();
      return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(now.time_since_epoch()).count());
    };
  }
  if (!env_.postMouseButton)
    env_.postMouseButton = [this](uint32_t button, uint8_t state) {
      if (YMHIDNub* nub = device.getNub(); nub && nub->eventService())
        nub->eventService()->postMouseButtonState(button, state);
    };
  if (!env_.postPointer)
    env_.postPointer = [this](int32_t dx, int32_t dy) {
      YMHIDNub* nub = device.getNub();
      if (!nub || !nub->eventService()) return;
      std::array<uint8_t, driverclient::kHIDPointerEventSize> event{};
      driverclient::writeLE(event, 0, 4, static_cast<uint32_t>(dx));
      driverclient::writeLE(event, 4, 4, static_cast<uint32_t>(dy));
      driverclient::writeLE(event, 8, 4, 2);  // the driver's current time
      nub->eventService()->postHIDPointerEvent(event);
    };
}

QBGestureTester::~QBGestureTester() {
  *alive_ = false;
}

void QBGestureTester::after(double seconds, void (QBGestureTester::*step)()) {
  if (!env_.loop) return;
  const auto delay = std::chrono::duration_cast<runloop::Duration>(std::chrono::duration<double>(seconds));
  env_.loop->addTimer(delay, [alive = std::weak_ptr<bool>(alive_), this, step] {
    if (const auto token = alive.lock(); token && *token) (this->*step)();
  });
}

std::filesystem::path QBGestureTester::under(const std::filesystem::path& folder, const std::string& relative) const {
  return relative.empty() ? folder : folder / relative;
}

void QBGestureTester::setPaths(const std::filesystem::path& source, const std::filesystem::path& target) {
  testXMLSourcePath = source;
  testXMLTargetPath = target;
  testXMLSummaryFile = target / "summary.txt";
  testXMLSummaryCSVFile = target / "summary.csv";
  std::error_code error;
  std::filesystem::remove_all(target, error);
  std::filesystem::remove(testXMLSummaryFile, error);
  std::filesystem::remove(testXMLSummaryCSVFile, error);
  testXMLTotal.clear();
}

void QBGestureTester::TestXML() {
  killPlayback_ = false;
  setPaths(env_.home / "geslib", env_.home / "geslib_out");
  testXMLFiles.clear();
  std::error_code error;
  for (auto it = std::filesystem::recursive_directory_iterator(testXMLSourcePath, error);
       !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
    std::error_code e;
    if (it->is_directory(e) || !it->exists(e)) continue;
    const std::string relative = std::filesystem::relative(it->path(), testXMLSourcePath, e).string();
    if (!e && relative.ends_with(".xml.gz")) testXMLFiles.push_back(relative);
  }
  batchRunning_ = true;
  testXMLProcessNextFile();
}

void QBGestureTester::PlayXMLAtSpeedSilent(int playSpeed, bool playSilent) {
  killPlayback_ = false;
  if (!haveReports_) LoadXML();
  speed = playSpeed;
  silent = playSilent;
  setPaths(env_.home, env_.home / "gesplay_out");
  testXMLCurrentFile = "gesplay.xml.gz";
  testXMLFiles.clear();
  batchRunning_ = true;
  PlayXML();
}

void QBGestureTester::testXMLProcessNextFile() {
  if (killPlayback_) testXMLFiles.clear();
  if (!testXMLFiles.empty()) {
    testXMLCurrentFile = testXMLFiles.front();
    testXMLFiles.erase(testXMLFiles.begin());
    corv::trace(kTag, 3, "TestXML:%s", testXMLCurrentFile.c_str());
    LoadXML();
    speed = 0;
    silent = true;
    PlayXML();
    return;
  }
  corv::trace(kTag, 3, "TestXML done");
  if (!killPlayback_ && batchRunning_) {
    dumpTotalToSummary(testXMLSummaryFile);
    dumpTotalToCSV(testXMLSummaryCSVFile);
  }
  batchRunning_ = false;
  testXMLSourcePath.clear();
  testXMLTargetPath.clear();
  testXMLFiles.clear();
  testXMLTotal.clear();
  testXMLSummaryFile.clear();
  testXMLSummaryCSVFile.clear();
}

void QBGestureTester::LoadXML() {
  wasFilePlayable_ = false;
  const auto path = testXMLSourcePath.empty() ? env_.home / "gesplay.xml.gz" : under(testXMLSourcePath, testXMLCurrentFile);
  const auto log = readGestureLog(path);
  reports_.clear();
  haveReports_ = true;
  startTimeXML = 0;
  if (!log->ok()) {
    corv::trace(kTag, 3, "%s %s", "Could not read gesture log", log->error.c_str());
    return;
  }
  loadDocument(*log);
}

void QBGestureTester::loadDocument(const GestureLogDocument& log) {
  wasFilePlayable_ = false;
  reports_.clear();
  haveReports_ = true;
  startTimeXML = 0;
  const auto root = log.root();
  if (!root) return;
  if (const auto name = root.child("device").attribute("name"); name && !equalsIgnoringCase(name.value(), device.getDeviceName()))
    return;
  wasFilePlayable_ = true;
  lastTimeRead_ = 0;
  int frames = 0;
  if (!loadReports(root) && root.child("event")) frames = loadFingers(root);
  corv::trace(kTag, 3, "Parsed %d touch frames covering %g seconds elapsed time", frames,
              static_cast<double>(lastTimeRead_ - std::min(lastTimeRead_, startTimeXML)) / 1e9);
}

int16_t QBGestureTester::pointerMotion(const pugi::xml_node&, pugi::xml_node& cursor, uint64_t until, int16_t& dy) const {
  long x = 0, y = 0;
  for (; cursor; cursor = cursor.next_sibling("event")) {
    const auto action = cursor.child("action");
    if (std::string_view(action.attribute("type").value()) != "mouseMoved") continue;
    if (gestureLogElementTime(cursor) > until) break;
    x += action.attribute("mdx").as_int();
    y += action.attribute("mdy").as_int();
  }
  dy = static_cast<int16_t>(y);
  return static_cast<int16_t>(x);
}

bool QBGestureTester::loadReports(const pugi::xml_node& root) {
  auto cursor = root.child("event");
  bool first = true;
  for (auto report = root.child("report"); report; report = report.next_sibling("report")) {
    const uint64_t t = gestureLogElementTime(report);
    lastTimeRead_ = t;
    if (first) startTimeXML = t, first = false;
    const auto bytes = reportBytes(report.child_value());
    if (bytes.size() < kReportLength) continue;
    int16_t dy = 0;
    const int16_t dx = pointerMotion(root, cursor, t, dy);
    const auto mode = static_cast<uint16_t>(std::strtoul(report.attribute("mode").value(), nullptr, 16) & 0xFF);
    reports_.emplace_back(t, bytes.data(), kReportLength, mode, dx, dy, 0);
  }
  return !reports_.empty();
}

int QBGestureTester::loadFingers(const pugi::xml_node& root) {
  struct Finger {
    int id;
    double x, y, width, height;
  };
  auto cursor = root.child("event");
  uint64_t T = 0;
  bool contact = false, first = true;
  int frames = 0;
  for (auto event = root.child("event"); event; event = event.next_sibling("event")) {
    const auto list = event.child("fingers");
    if (!list) continue;
    const uint64_t t = gestureLogElementTime(list);
    lastTimeRead_ = t;
    if (first) startTimeXML = t, first = false;
    ++frames;
    std::vector<Finger> fingers;
    for (auto f = list.child("finger"); f && fingers.size() < kMaxFingers; f = f.next_sibling("finger")) {
      if (std::string_view(f.attribute("range").as_string("1")) == "0") continue;
      fingers.push_back({f.attribute("id").as_int(), f.attribute("x").as_double() * kSurfaceWidth,
                         f.attribute("y").as_double() * kSurfaceHeight, f.attribute("width").as_double(),
                         f.attribute("height").as_double()});
    }
    if (!contact) T = t;
    size_t next = 0;
    int k = 0;
    do {
      uint8_t bytes[kReportLength] = {};
      bytes[0] = 2;
      bytes[8] = static_cast<uint8_t>((T - std::min(T, startTimeXML)) / kTickNs);
      for (int slot = 0; slot < 2 && next < fingers.size(); ++slot, ++next) {
        const Finger& f = fingers[next];
        uint8_t* at = bytes + 9 + slot * 6;
        // Positions and sizes of any size (or none) in the file end up in the report's fields.
        const auto round = [](double v) { return std::isnan(v) ? 0L : static_cast<long>(std::clamp(v, -1e9, 1e9) + 0.5); };
        const long x = round(f.x), y = round(f.y);
        const long w = std::clamp(round(f.width), 0L, 15L), h = std::clamp(round(f.height), 0L, 15L);
        at[0] = static_cast<uint8_t>(f.id);
        at[1] = static_cast<uint8_t>(x), at[2] = static_cast<uint8_t>(x >> 8);
        at[3] = static_cast<uint8_t>(y), at[4] = static_cast<uint8_t>(y >> 8);
        at[5] = static_cast<uint8_t>(h * 16 + w);
      }
      if (next < fingers.size()) bytes[7] |= 0x80;
      const uint64_t r = t + static_cast<uint64_t>(k) * kFingerReportSpacing;
      int16_t dy = 0;
      const int16_t dx = pointerMotion(root, cursor, r + kFingerMotionSlack, dy);
      reports_.emplace_back(r, bytes, kReportLength, 1, dx, dy, 0);
      ++k;
    } while (next < fingers.size());
    if (!fingers.empty()) {
      T += static_cast<uint64_t>(k) * kFingerReportSpacing;
      contact = true;
    } else {
      T = 0;
      contact = false;
    }
  }
  return frames;
}

void QBGestureTester::PlayXML() {
  if (!device.setPlaybackModeSpeedSilent(true, speed, silent)) {
    after(1.0, &QBGestureTester::PlayXML);
    return;
  }
  if (auto* logger = device.logger()) logger->clear();
  timeOffset = static_cast<int64_t>(env_.upTime() - startTimeXML);
  nextindex = 0;
  playing_ = true;
  if (auto* logger = device.logger()) logger->logPlayback(static_cast<uint64_t>(timeOffset));
  sendReport();
}

void QBGestureTester::sendReport() {
  const uint64_t now = env_.upTime();
  while (playing_) {
    if (nextindex >= reports_.size() || killPlayback_) break;
    const auto& R = reports_[nextindex];
    const uint64_t t = R.getTimeStamp() + static_cast<uint64_t>(timeOffset);
    const uint64_t due = static_cast<uint64_t>(speed) * R.getTimeStamp() + static_cast<uint64_t>(timeOffset);
    device.setNextExpectedReportTimeForPlaybackOffset(t, timeOffset);
    if (due > now) {
      const double w = static_cast<double>(due - now) / 1e9 + 0.0001;
      corv::trace(kTag, 3, "waiting %f seconds", w);
      after(w, &QBGestureTester::sendReport);
      return;
    }
    corv::trace(kTag, 3, "sending report %d", static_cast<int>(nextindex));
    const uint8_t buttons = R.getButtons();
    if (!silent && (buttons & 0xF0)) {
      if (buttons & 0x10) env_.postMouseButton(1, buttons & 1);
      if (buttons & 0x20) env_.postMouseButton(2, (buttons >> 1) & 1);
    }
    if (!silent && (R.getX() != 0 || R.getY() != 0)) env_.postPointer(R.getX(), R.getY());
    device.processReportWithLengthModeTimeXYButtons(R.getData(), static_cast<uint8_t>(R.getLength()), R.getMode(), t,
                                                    R.getX(), R.getY(), buttons);
    ++nextindex;
  }
  device.setNextExpectedReportTimeForPlaybackOffset(0, timeOffset);
  if (device.isTimerActive()) {
    corv::trace(kTag, 3, "waiting for timers to complete");
    after(0.012, &QBGestureTester::sendReport);
    return;
  }
  finishReplay();
}

void QBGestureTester::finishReplay() {
  device.setPlaybackModeSpeedSilent(false, 1, false);
  corv::trace(kTag, 3, "done");
  reports_.clear();
  haveReports_ = false;
  const auto source = under(testXMLSourcePath, testXMLCurrentFile);
  const auto result = under(testXMLTargetPath, testXMLCurrentFile);
  const std::filesystem::path difference = result.string() + "_diff.txt";
  makePrivateFolder(result.parent_path());
  if (auto* logger = device.logger()) logger->dumpVersionsCompressedVerbose(result.string(), 1, true, true);
  copyReplayedFileToTargetLocation();
  nextindex = 0;
  playing_ = false;
  if (!killPlayback_) {
    const auto original = QBGestureDatabase::initFromFile(source.string(), env_.home);
    const auto replayed = original ? QBGestureDatabase::initFromFile(result.string(), env_.home) : nullptr;
    if (original && replayed)
      original->compareToResultOutputToTotalFile(*replayed, difference, &testXMLTotal, testXMLCurrentFile);
  }
  testXMLCurrentFile.clear();
  corv::trace(kTag, 3, "Process next file after 0.2 seconds");
  after(0.2, &QBGestureTester::testXMLProcessNextFile);
}

void QBGestureTester::copyReplayedFileToTargetLocation() {
  if (!wasFilePlayable_) return;
  const auto control = (testXMLSourcePath.empty() ? env_.home : testXMLSourcePath) / "gesplay.txt";
  std::ifstream in(control);
  if (!in) return;
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::string line = text.substr(0, text.find_first_of("\r\n"));
  // Only a gesture log below the home folder is replaced: any other first line would
  // name a file to delete.
  if (!line.ends_with(".xml.gz")) {
    corv::trace(kTag, 3, "gesplay.txt does not name a gesture log: %s", line.c_str());
    return;
  }
  std::string target = line.substr(0, line.size() - 7) + "-replayed.xml.gz";
  std::filesystem::path path = expandHome(target, env_.home);
  if (path.is_relative()) path = (testXMLSourcePath.empty() ? env_.home : testXMLSourcePath) / path;
  if (!isBelow(path, env_.home)) {
    corv::trace(kTag, 3, "gesplay.txt names a place outside the home folder: %s", line.c_str());
    return;
  }
  const auto result = under(testXMLTargetPath, testXMLCurrentFile);
  std::ifstream replayed(result, std::ios::binary);
  if (!replayed) return;
  const std::string bytes((std::istreambuf_iterator<char>(replayed)), std::istreambuf_iterator<char>());
  if (!writePrivateFile(path, bytes)) {
    corv::trace(kTag, 3, "Could not copy the replayed file to %s", path.c_str());
    return;
  }
  std::error_code error;
  std::filesystem::remove(control, error);
}

void QBGestureTester::dumpTotalToSummary(const std::filesystem::path& path) {
  std::error_code error;
  std::filesystem::remove(path, error);
  if (!writePrivateFile(path, gestureSummaryText(testXMLTotal))) corv::trace(kTag, 3, "Could not write %s", path.c_str());
}

void QBGestureTester::dumpTotalToCSV(const std::filesystem::path& path) {
  std::error_code error;
  std::filesystem::remove(path, error);
  const auto table = gestureTable(testXMLTotal);
  if (!writePrivateFile(path, table.table) || !writePrivateFile(path.string() + ".txt", table.table + table.details))
    corv::trace(kTag, 3, "Could not write %s", path.c_str());
}

}  // namespace touch
