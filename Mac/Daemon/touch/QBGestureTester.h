#pragma once
// Replays gesture logs through a live gesture device: the recorded reports go back into
// the device's report path with their recorded timing (or as fast as possible), the
// device's logger records what the engine and the injectors do, the recording is dumped
// as a new log and compared with the replayed one through the gesture database. A batch
// replays every log below ~/geslib into ~/geslib_out with a summary and a table; one
// file replays ~/gesplay.xml.gz into ~/gesplay_out. Nothing in the agent starts a replay.
//
// Every step is a delayed perform on the run loop of the thread that started the replay.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Mac/Daemon/touch/GestureDeviceTester.h"
#include "Mac/Daemon/touch/GestureLogReader.h"
#include "Mac/Daemon/touch/QBGestureDatabase.h"
#include "Mac/Daemon/touch/QBGestureTesterReport.h"
#include "Platform/runloop/RunLoop.h"

namespace touch {

class QBGestureDevice;

struct GestureTesterEnvironment {
  runloop::RunLoop* loop = nullptr;
  std::function<uint64_t()> upTime;
  std::filesystem::path home;
  // The driver connection's button and pointer posts; the device nub's by default.
  std::function<void(uint32_t button, uint8_t state)> postMouseButton;
  std::function<void(int32_t dx, int32_t dy)> postPointer;
};

class QBGestureTester final : public GestureDeviceTester {
 public:
  // initWithGestureDevice:
  QBGestureTester(QBGestureDevice& device, GestureTesterEnvironment environment);
  ~QBGestureTester() override;
  QBGestureTester(const QBGestureTester&) = delete;
  QBGestureTester& operator=(const QBGestureTester&) = delete;

  void TestXML();
  void PlayXMLAtSpeedSilent(int speed, bool silent);
  void killPlayback() { killPlayback_ = true; }

  void LoadXML();
  // The reports of a parsed log (the reports pass, else the fingers pass).
  void loadDocument(const GestureLogDocument& log);
  void PlayXML();
  void sendReport();
  void testXMLProcessNextFile();
  void copyReplayedFileToTargetLocation();
  void dumpTotalToSummary(const std::filesystem::path& path);
  void dumpTotalToCSV(const std::filesystem::path& path);

  const std::vector<QBGestureTesterReport>& reports() const { return reports_; }
  bool hasReports() const { return haveReports_; }
  uint64_t startTime() const { return startTimeXML; }
  bool playing() const { return playing_; }
  bool wasFilePlayable() const { return wasFilePlayable_; }
  const GestureTotals& totals() const { return testXMLTotal; }

 private:
  void after(double seconds, void (QBGestureTester::*step)());
  int16_t pointerMotion(const pugi::xml_node& root, pugi::xml_node& cursor, uint64_t until, int16_t& dy) const;
  bool loadReports(const pugi::xml_node& root);
  int loadFingers(const pugi::xml_node& root);
  void finishReplay();
  void setPaths(const std::filesystem::path& source, const std::filesystem::path& target);
  std::filesystem::path under(const std::filesystem::path& folder, const std::string& relative) const;

  QBGestureDevice& device;
  GestureTesterEnvironment env_;
  uint64_t startTimeXML = 0;
  int64_t timeOffset = 0;
  std::vector<QBGestureTesterReport> reports_;
  bool haveReports_ = false;
  size_t nextindex = 0;
  bool playing_ = false;
  int speed = 0;
  bool silent = false;
  bool killPlayback_ = false;
  bool wasFilePlayable_ = false;
  std::filesystem::path testXMLSummaryFile, testXMLSummaryCSVFile;
  std::filesystem::path testXMLSourcePath, testXMLTargetPath;
  std::string testXMLCurrentFile;
  std::vector<std::string> testXMLFiles;
  bool batchRunning_ = false;
  GestureTotals testXMLTotal;
  uint64_t lastTimeRead_ = 0;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace touch
