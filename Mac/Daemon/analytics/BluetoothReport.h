#pragma once
// The Bluetooth environment report. Weekly: an hourly check on the main loop hands the
// description to analytics as "bluetooth_report" once 7 days have passed since the
// stamp "BluetoothReportTimeStamp" of the user's global settings (or without one), and
// stamps it. On request (the settings window's problem report): the description, the
// ticked problems and the installation's identifier are posted as one "bt-report" event
// to the usage-logging service, whose host and API key are installed settings.
//
// The identifier lives in the user's own data folder (a 0600 property list); the API key
// never reaches a log; the body is logged as one line, whatever its texts hold; a reply
// other than 2xx is logged as a failure. The HTTP exchange
// runs on its own thread; its end is logged on the main loop.

#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>

#include "Platform/plist/Value.h"
#include "Platform/runloop/RunLoop.h"

class BluetoothReport {
 public:
  struct Environment {
    runloop::RunLoop* loop = nullptr;
    // The environment description, gathered afresh.
    std::function<plist::Dictionary()> reportDictionary;
    // QBAnalytics::bluetoothReport.
    std::function<void(const plist::Dictionary&)> bluetoothReport;
    std::function<plist::Dictionary()> globalSettings;
    std::function<void(const plist::Dictionary&)> updateGlobalSettings;
    std::function<std::chrono::system_clock::time_point()> now;
    std::filesystem::path identifierFile;  // the user's data folder/com.corvane.BrivelSuite.plist
    std::string host;                      // the usage-logging host ("logs.example.com" or a URL base)
    std::string apiKey;
    std::string caFile;  // empty: the system's certificate store
    std::function<void(const std::string&)> log;
  };

  static constexpr const char* kDaemonKeyBluetoothReportTimeStamp = "BluetoothReportTimeStamp";
  static constexpr std::chrono::seconds kReportInterval{604800};
  static constexpr std::chrono::seconds kCheckInterval{3600};

  // Schedules the hourly check and runs it once at once.
  explicit BluetoothReport(Environment environment);
  ~BluetoothReport();

  void sendInfo();
  void sendBluetoothReportWithDictionary(const plist::Dictionary& issues);
  // Posts the body as JSON; the future is ready once the exchange has ended (tests).
  std::future<void> sendEventDictionaryToServer(const plist::Dictionary& body);
  std::string uniqueIdentifier();

 private:
  void log(const std::string& line) const;

  Environment environment_;
  runloop::SourceRef timer_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  std::future<void> lastPost_;
};
