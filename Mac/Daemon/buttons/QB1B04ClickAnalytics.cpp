/*
 * Counts button clicks per control, task and application, and hands the counts to the analytics
 * service. A click is queued to the run loop, where count() finds or adds its record and writes
 * the whole array to the cache. A timer calls sendAnalytics, which sends records and keeps those
 * it may not send yet. Turning the opt-in off flushes and deletes everything, and turning it on
 * starts with an empty array.
 */
#include "Mac/Daemon/buttons/QB1B04ClickAnalytics.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "Mac/Common/OtherAdditions/Trace.h"

namespace {

constexpr auto kDefaultPeriod = std::chrono::seconds(86400);
// In seconds, the unit of duration().
constexpr std::int64_t kOneDay = 86400;

// "/Applications/Foo.app" gives "Foo.app". A trailing slash makes the file name empty, so the
// parent path supplies it; "/" has no name at all and gives "default".
std::string appNameOf(const std::string& applicationPath) {
  if (applicationPath.empty()) return "default";
  std::string name = std::filesystem::path(applicationPath).filename().string();
  if (name.empty()) name = std::filesystem::path(applicationPath).parent_path().filename().string();
  return name.empty() ? "default" : name;
}

}  // namespace

// A missing task is stored as 0 and so shares its record with task 0.
QB1B04ClickAnalyticsObject::QB1B04ClickAnalyticsObject(std::uint32_t controlId, std::optional<std::int32_t> taskId,
                                                       const std::string& applicationPath, plist::Date now)
    : controlId_(controlId), taskId_(taskId.value_or(0)), appName_(appNameOf(applicationPath)), timeStamp_(now) {
  makeHash();
}

// The text is the record's identity for operator==, for example "82 3 Foo.app". It must be rebuilt
// whenever one of the three fields changes.
void QB1B04ClickAnalyticsObject::makeHash() {
  hashData_ = std::to_string(controlId_) + " " + std::to_string(taskId_) + " " + appName_;
}

std::optional<QB1B04ClickAnalyticsObject> QB1B04ClickAnalyticsObject::initWithDictionary(const plist::Value& cached) {
  const plist::Value* control = cached.get("control_id");
  const plist::Value* task = cached.get("task_id");
  const plist::Value* app = cached.get("app_name");
  const plist::Value* stamp = cached.get("timestamp");
  const plist::Value* clicks = cached.get("clicks");
  if (!control || !control->isInteger() || !task || !task->isInteger() || !app || !app->isString() || !stamp ||
      !stamp->isDate() || !clicks || !clicks->isNumber()) {
    return std::nullopt;
  }
  // The private default constructor leaves the hash empty, so makeHash has to run once the fields
  // are filled.
  QB1B04ClickAnalyticsObject record;
  record.controlId_ = control->integerOr(0);
  record.taskId_ = task->integerOr(0);
  record.appName_ = *app->asString();
  record.timeStamp_ = *stamp->asDate();
  record.count_ = clicks->readInteger().value_or(0);
  record.makeHash();
  return record;
}

std::int64_t QB1B04ClickAnalyticsObject::duration(plist::Date now) const {
  const double seconds = now.secondsSinceReferenceDate - timeStamp_.secondsSinceReferenceDate;
  // Converting a NaN or infinite double to an integer is undefined, hence the check. The fraction
  // is cut off: 59.9 gives 59.
  return std::isfinite(seconds) ? static_cast<std::int64_t>(seconds) : 0;
}

plist::Value QB1B04ClickAnalyticsObject::cacheDictionary() const {
  return plist::Value::dict({{"control_id", controlId_},
                             {"task_id", taskId_},
                             {"app_name", appName_},
                             {"clicks", count_},
                             {"timestamp", timeStamp_}});
}

// The form that is sent carries the elapsed seconds where the cache form keeps the time stamp.
plist::Value QB1B04ClickAnalyticsObject::dictionary(plist::Date now) const {
  return plist::Value::dict({{"control_id", controlId_},
                             {"task_id", taskId_},
                             {"app_name", appName_},
                             {"clicks", count_},
                             {"collection_duration", duration(now)}});
}

QB1B04ClickAnalytics::QB1B04ClickAnalytics(std::uint32_t deviceId, ClickAnalyticsServices& services,
                                           runloop::RunLoop& loop)
    : deviceId_(deviceId), services_(services), loop_(loop) {
  startGathering();
}

// The timer's callback and the queued clicks capture this object. The timer is cancelled, and a
// click that runs later finds the alive flag gone or false and does nothing.
QB1B04ClickAnalytics::~QB1B04ClickAnalytics() {
  *alive_ = false;
  stopGathering();
}

// Returns whether the counter is gathering after the call. A repeated call keeps the running
// timer.
bool QB1B04ClickAnalytics::startGathering() {
  if (services_.analyticsEnabled() && !gathering_) {
    const std::int64_t minutes = services_.clickDelayMinutes();
    // A setting of 5 gives five minutes; 0 or a negative value gives a day.
    const runloop::Duration period =
        minutes > 0 ? runloop::Duration(std::chrono::minutes(minutes)) : runloop::Duration(kDefaultPeriod);
    timer_ = loop_.addTimer(period, [this] { sendAnalytics(true); }, period);
    gathering_ = true;
  }
  return gathering_;
}

void QB1B04ClickAnalytics::stopGathering() {
  if (!gathering_) return;
  if (timer_) timer_->cancel();
  timer_.reset();
  gathering_ = false;
}

void QB1B04ClickAnalytics::handleClickWithControlIdTaskidAppName(std::uint32_t controlId,
                                                                 std::optional<std::int32_t> taskId,
                                                                 const std::string& applicationPath) {
  if (!gathering_) return;
  std::weak_ptr<bool> alive = alive_;
  loop_.perform([this, alive, controlId, taskId, applicationPath] {
    if (auto living = alive.lock(); living && *living) count(controlId, taskId, applicationPath);
  });
}

void QB1B04ClickAnalytics::count(std::uint32_t controlId, std::optional<std::int32_t> taskId,
                                 const std::string& applicationPath) {
  QB1B04ClickAnalyticsObject record(controlId, taskId, applicationPath, services_.now());
  auto found = std::find(array_.begin(), array_.end(), record);
  // A new record already starts with a count of 1, so addClick is for existing records only, which
  // also keep their first click's time.
  if (found != array_.end()) {
    found->addClick();
  } else {
    array_.push_back(std::move(record));
  }
  saveArrayToCache();
}

// Without `force`, a record of 86399 seconds is kept and one of 86400 is sent. While the product
// or unit id is 0, everything is kept, even when forced.
void QB1B04ClickAnalytics::sendAnalytics(bool force) {
  const plist::Date now = services_.now();
  std::vector<QB1B04ClickAnalyticsObject> kept;
  for (const QB1B04ClickAnalyticsObject& record : array_) {
    if (productId_ != 0 && unitId_ != 0 && (force || record.duration(now) >= kOneDay)) {
      services_.mouseButtonClickCountForDevice(deviceId_, unitId_, record.dictionary(now));
    } else {
      kept.push_back(record);
    }
  }
  array_ = std::move(kept);
  saveArrayToCache();
}

void QB1B04ClickAnalytics::saveArrayToCache() {
  plist::Value array = plist::Value(plist::Array{});
  for (const QB1B04ClickAnalyticsObject& record : array_) array.push_back(record.cacheDictionary());
  services_.saveMouseClickArray(array, deviceId_);
}

void QB1B04ClickAnalytics::updateArrayFromCache() {
  array_.clear();
  // Held in a local because `entries` points into it.
  const plist::Value cached = services_.mouseClickArrayForDevice(deviceId_);
  if (const plist::Array* entries = cached.asArray()) {
    for (const plist::Value& entry : *entries) {
      if (auto record = QB1B04ClickAnalyticsObject::initWithDictionary(entry)) array_.push_back(std::move(*record));
    }
  }
}

// Acts before the opt-in goes off, so the last counts are sent while it is still on. The cache is
// deleted after sendAnalytics because that call ends by writing the cache again.
void QB1B04ClickAnalytics::analyticsWillChange(bool enabled) {
  if (enabled) return;
  stopGathering();
  sendAnalytics(true);
  services_.removeMouseClickDataForDevice(deviceId_);
  array_.clear();
}

// Waits for the completed change because startGathering asks the service whether analytics is
// enabled.
void QB1B04ClickAnalytics::analyticsDidChange(bool enabled) {
  if (!enabled) return;
  array_.clear();
  startGathering();
}
