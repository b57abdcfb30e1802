/*
 * Sends the environment description along two paths. A repeating timer on the run loop calls
 * sendInfo, which compares the stored stamp with the clock and hands a fresh description to
 * analytics when one is due. On request, sendBluetoothReportWithDictionary wraps the description
 * in an event and posts it over HTTP, keeping the future in lastPost_. Callbacks that may run late
 * test the shared flag alive_ before they use the object, and the destructor clears it.
 */
#include "Mac/Daemon/analytics/BluetoothReport.h"

#include <chrono>
#include <utility>

#include "CORVAnalytics/EventLine.h"
#include "CORVAnalytics/UuidText.h"
#include "Mac/Common/FoundationAdditions/NSDate+additions.h"
#include "Platform/http/HttpClient.h"
#include "Platform/plist/File.h"

namespace {

plist::Date dateOf(std::chrono::system_clock::time_point time) {
  return plist::Date::fromUnixTime(std::chrono::duration<double>(time.time_since_epoch()).count());
}

// "https://host/1.0/logger/submitUsageData"; a host given with its scheme keeps it.
std::string submitUrl(const std::string& host) {
  const std::string base = host.find("://") == std::string::npos ? "https://" + host : host;
  return base + "/1.0/logger/submitUsageData";
}

}  // namespace

BluetoothReport::BluetoothReport(Environment environment) : environment_(std::move(environment)) {
  std::weak_ptr<bool> alive = alive_;
  timer_ = environment_.loop->addTimer(
      kCheckInterval,
      [this, alive] {
        if (auto living = alive.lock(); living && *living) sendInfo();
      },
      kCheckInterval);
  // The timer first fires after a full interval, so this call covers a report already due at
  // start. It uses the environment's callbacks from inside the constructor, so they must work by
  // then.
  sendInfo();
}

BluetoothReport::~BluetoothReport() {
  *alive_ = false;
  if (timer_) timer_->cancel();
  // The completion still posts to the loop, so the exchange is waited for; the line it posts finds
  // the flag gone and logs nothing. A future without a state (nothing posted) must not be waited
  // on, hence valid().
  if (lastPost_.valid()) lastPost_.wait();
}

void BluetoothReport::log(const std::string& line) const {
  if (environment_.log) environment_.log(line);
}

void BluetoothReport::sendInfo() {
  const plist::Dictionary global = environment_.globalSettings();
  const plist::Date now = dateOf(environment_.now());
  // A stamp that is missing or is not a date counts as no earlier report, and one is sent at once.
  if (const plist::Value* stamp = global.get(kDaemonKeyBluetoothReportTimeStamp)) {
    if (const std::optional<plist::Date> last = stamp->asDate()) {
      const double since = now.secondsSinceReferenceDate - last->secondsSinceReferenceDate;
      // An age of 604799 s returns here; exactly 604800 s sends.
      if (since < static_cast<double>(kReportInterval.count())) return;
    }
  }
  const plist::Dictionary report = environment_.reportDictionary();
  environment_.bluetoothReport(report);
  // Stamped only after the hand-over, so an exception before this point leaves the report due at
  // the next check. The time is the one read at the start of the check.
  environment_.updateGlobalSettings(plist::Dictionary{{kDaemonKeyBluetoothReportTimeStamp, now}});
}

// Reads the file on each call and keeps nothing in memory. An unreadable file, or one without a
// "btGroup" text, leads to a new identifier and a file holding just that key.
std::string BluetoothReport::uniqueIdentifier() {
  plist::Result<plist::Value> stored = plist::readPropertyListFile(environment_.identifierFile);
  if (stored.ok())
    if (const plist::Value* group = stored.value().get("btGroup"); group && group->isString()) return *group->asString();
  const std::string identifier = corv::newUuidText();
  plist::Result<void> written =
      plist::writePropertyListFile(environment_.identifierFile, plist::Value(plist::Dictionary{{"btGroup", identifier}}));
  // A failed write does not stop the report: the new identifier is still used, but the next call
  // will make another.
  if (!written.ok()) log("Bluetooth Report: the installation identifier cannot be stored: " + written.error());
  return identifier;
}

void BluetoothReport::sendBluetoothReportWithDictionary(const plist::Dictionary& issues) {
  const std::string time = additions::iso8601String(environment_.now());
  const plist::Dictionary report = environment_.reportDictionary();
  const plist::Dictionary event{{"name", "bt-report"},      {"componentVersion", "1.0"}, {"category", "bluetooth"},
                                {"component", "brivel"},    {"time", time},              {"type", "debug"},
                                {"issues", issues},         {"btGroup", uniqueIdentifier()},
                                {"btReport", report}};
  const plist::Dictionary body{{"events", plist::Value::array({event})}};
  // One line: the description has no line ends of its own, so any in it are the caller's
  // (or a device's) texts', which the log writes escaped inside the line.
  log("Bluetooth Report: " + plist::Value(body).describe());
  // Kept so that the destructor can wait for the exchange.
  lastPost_ = sendEventDictionaryToServer(body);
}

std::future<void> BluetoothReport::sendEventDictionaryToServer(const plist::Dictionary& body) {
  const std::optional<std::string> json = corv::jsonTextOf(plist::Value(body));
  // Both early returns give a future without a state, so callers must test valid() before waiting.
  if (!json) return {};
  if (environment_.host.empty() || environment_.apiKey.empty()) {
    log("Bluetooth Report: no usage-logging host or API key is configured; the report is not sent");
    return {};
  }
  corv::http::Request request;
  request.method = corv::http::Method::Post;
  request.url = submitUrl(environment_.host);
  request.parameters = {{"Corvane-API-Key", environment_.apiKey}};
  request.headers = {{"Content-Type", "application/json"}};
  request.body = *json;
  request.transport.caFile = environment_.caFile;
  request.followRedirects = false;  // the key goes only where it was meant to
  // Loop, flag and URL are copied because the completion runs on the HTTP thread and must not read
  // members through `this`.
  runloop::RunLoop* loop = environment_.loop;
  std::weak_ptr<bool> alive = alive_;
  const std::string url = request.url;  // without the query, which holds the key
  // With redirects off, a 302 lands in the second branch and is logged as a failure, while 204
  // counts as a response.
  return corv::http::performAsync(std::move(request), [this, loop, alive, url](corv::http::Response response) {
    std::string line;
    if (response.error.code != corv::http::ErrorCode::OK || response.status_code == 0)
      line = "Loggly Server error: Error object = " + response.error.message;
    else if (response.status_code < 200 || response.status_code >= 300)
      line = "Loggly Server error: " + url + " answered " + std::to_string(response.status_code);
    else
      line = "Loggly Server Response = " + std::to_string(response.status_code) + " " + response.text;
    // Testing the flag and logging happen together on the loop, so an object destroyed on that
    // thread cannot vanish between the two.
    loop->perform([this, alive, line] {
      if (auto living = alive.lock(); living && *living) log(line);
    });
  });
}
