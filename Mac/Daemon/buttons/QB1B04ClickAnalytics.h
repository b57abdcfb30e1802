#pragma once
// Button click counts of the mouse models that take part in usage analytics: per control,
// assigned task and application, kept in the analytics usage cache until they are sent,
// sent once a period (a day unless the user default
// "com.corvane.tarsel.mouseButtonClickDelay" gives minutes) and when the user turns
// analytics off. Everything runs on the main run loop.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Platform/plist/Value.h"
#include "Platform/runloop/RunLoop.h"

// One counted record: a control, its task and the application, with the first click's time.
class QB1B04ClickAnalyticsObject {
 public:
  QB1B04ClickAnalyticsObject(std::uint32_t controlId, std::optional<std::int32_t> taskId,
                             const std::string& applicationPath, plist::Date now);
  // From the cache form; nullopt when an entry is missing or of the wrong kind.
  static std::optional<QB1B04ClickAnalyticsObject> initWithDictionary(const plist::Value& cached);

  const std::string& hashData() const { return hashData_; }
  std::int64_t count() const { return count_; }
  void addClick() { ++count_; }
  // Whole seconds since the first click.
  std::int64_t duration(plist::Date now) const;

  plist::Value cacheDictionary() const;
  plist::Value dictionary(plist::Date now) const;
  bool operator==(const QB1B04ClickAnalyticsObject& other) const { return hashData_ == other.hashData_; }

 private:
  QB1B04ClickAnalyticsObject() = default;
  void makeHash();

  std::int64_t controlId_ = 0;
  std::int64_t taskId_ = 0;
  std::string appName_;
  plist::Date timeStamp_;
  std::int64_t count_ = 1;
  std::string hashData_;
};

// Where the collector's records go: the agent's analytics and its usage cache.
class ClickAnalyticsServices {
 public:
  virtual ~ClickAnalyticsServices() = default;
  virtual bool analyticsEnabled() const = 0;
  // The user default of the send period in minutes (0 or absent: a day).
  virtual std::int64_t clickDelayMinutes() const = 0;
  virtual void mouseButtonClickCountForDevice(std::uint32_t deviceId, std::uint32_t unitId,
                                              const plist::Value& dictionary) = 0;
  virtual void saveMouseClickArray(const plist::Value& array, std::uint32_t deviceId) = 0;
  virtual plist::Value mouseClickArrayForDevice(std::uint32_t deviceId) = 0;  // Null when none
  virtual void removeMouseClickDataForDevice(std::uint32_t deviceId) = 0;
  virtual plist::Date now() const = 0;
};

class QB1B04ClickAnalytics {
 public:
  QB1B04ClickAnalytics(std::uint32_t deviceId, ClickAnalyticsServices& services, runloop::RunLoop& loop);
  ~QB1B04ClickAnalytics();

  void setProductId(std::uint32_t productId) { productId_ = productId; }
  void setUnitId(std::uint32_t unitId) { unitId_ = unitId; }

  bool startGathering();
  void stopGathering();
  bool gathering() const { return gathering_; }

  // Counts a click on the main run loop (only while gathering).
  void handleClickWithControlIdTaskidAppName(std::uint32_t controlId, std::optional<std::int32_t> taskId,
                                             const std::string& applicationPath);
  void sendAnalytics(bool force);
  void saveArrayToCache();
  void updateArrayFromCache();

  // The analytics opt-in is about to change / has changed.
  void analyticsWillChange(bool enabled);
  void analyticsDidChange(bool enabled);

  const std::vector<QB1B04ClickAnalyticsObject>& records() const { return array_; }

 private:
  void count(std::uint32_t controlId, std::optional<std::int32_t> taskId, const std::string& applicationPath);

  std::uint32_t deviceId_;
  std::uint32_t productId_ = 0;
  std::uint32_t unitId_ = 0;
  ClickAnalyticsServices& services_;
  runloop::RunLoop& loop_;
  std::vector<QB1B04ClickAnalyticsObject> array_;
  runloop::SourceRef timer_;
  bool gathering_ = false;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
