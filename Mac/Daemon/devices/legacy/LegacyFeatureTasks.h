#pragma once
// The nine feature tasks of legacy devices behind the filter driver: name and type
// (0x0005), battery (0x1000, 0x1004), keyboard backlight (0x1981), special keys (0x1B00),
// button swap (0x2001), Fn inversion (0x40A0, 0x40A2) and the touch surface (0x6110). Each
// implements the feature setup's view of its feature (YMHIDDevice.h).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Mac/Common/DeviceInfo/QBBatteryLevelMapping.h"
#include "Mac/Common/DeviceInfo/QBBatteryState.h"
#include "Mac/Daemon/devices/legacy/YMHIDDevice.h"
#include "Mac/Daemon/devices/legacy/LegacyFeatureTask.h"

class QBDeviceInfoManager;

// 0x0005: the device's name and type, kept across connections.
class Vxr200Task0005 final : public QBVxr200Feature0005, public LegacyFeatureTask {
 public:
  enum { kQuery = 2107, kCount = 2182, kName = 2220, kType = 2280, kIdle = 2366 };
  // A name answer whose first byte is 0 is asked for again at most this often.
  static constexpr int kMaxEmptyNameAnswers = 3;

  explicit Vxr200Task0005(YMLegacyHIDDevice& device) : LegacyFeatureTask(0x0005, device) {}
  bool isSupported() const override { return supported(); }
  int deviceType() const override { return mDeviceType; }
  const std::optional<std::string>& name() const { return mDeviceName; }
  const std::optional<std::string>& filteredName() const { return mFilteredName; }
  static std::string createFilteredName(const std::string& name);
  static const char* deviceTypeString(int type);

 private:
  void mainTask() override;
  void clear();
  void askNextNamePart();

  std::optional<std::string> mDeviceName;
  std::optional<std::string> mFilteredName;
  int mDeviceType = 8;
  int mCount = 0;
  int mReadCount = 0;
  int emptyAnswers_ = 0;
  bool mUpdate = false;
};

// 0x1000 and 0x1004: battery levels and percentage, and the low-battery warning.
class Vxr200TaskBattery final : public QBVxr200FeatureBattery, public LegacyFeatureTask {
 public:
  static constexpr uint32_t kInvalidLevel = QBBatteryLevelMapping::kInvalidLevel;

  Vxr200TaskBattery(uint16_t featureId, YMLegacyHIDDevice& device) : LegacyFeatureTask(featureId, device) {}
  void setEnableLowBatteryOsd(bool enable) override;
  void updateStatus();
  const std::optional<QBBatteryState>& getBatteryState() const { return batteryState_; }
  bool enableLowBatteryOsd() const { return enableLowBatteryOsd_; }
  // The level of a percentage for a number of levels (QBBatteryLevelMapping's table).
  static uint32_t mappingPercentToLevel(uint16_t featureId, uint32_t levels, uint32_t percent);
  static void removeFromPersistantStorage(uint16_t featureId, uint32_t productId, const std::string& address,
                                          QBDeviceInfoManager& store);

 private:
  int queryState() const { return FeatureID() == 0x1000 ? 517 : 1099; }
  int idleState() const { return FeatureID() == 0x1000 ? 534 : 1116; }
  void mainTask() override;
  bool updateData();
  void manageCriticalLevelWarning();

  std::vector<uint8_t> capability_;
  std::vector<uint8_t> value_;
  std::optional<QBBatteryState> batteryState_;
  int64_t criticalLevel_ = 0;
  bool enableLowBatteryOsd_ = false;
};

// 0x1981: the keyboard backlight's period and its notices.
class Vxr200Task1981 final : public QBVxr200Feature1981, public LegacyFeatureTask {
 public:
  enum { kQuery = 1708, kIdle = 1718, kWrite = 1779 };
  explicit Vxr200Task1981(YMLegacyHIDDevice& device) : LegacyFeatureTask(0x1981, device) {}
  void setPeriod(int64_t seconds) override;
  void enableOsd(bool enable) override { mEnableOsd = enable; }
  int period() const { return mPeriod; }

 private:
  void mainTask() override;
  bool handleNotification(const char* step);
  void sendOsdEvent(uint32_t level);

  int mPeriod = 255;
  bool mNeedToUpdate = false;
  bool mEnableOsd = false;
};

// 0x1B00: the device's control table, the reporting of its controls, and presses and
// releases of the controls it reports.
class Vxr200Task1B00 final : public QBVxr200Feature1B00, public LegacyFeatureTask {
 public:
  enum { kQuery = 2911, kCount = 2967, kInfo = 2990, kReporting = 3054, kMain = 3096 };
  static constexpr uint32_t kDictationControl = 173;

  explicit Vxr200Task1B00(YMLegacyHIDDevice& device) : LegacyFeatureTask(0x1B00, device) {}
  void enableReportingDaemonKeyEnable(const std::string& daemonKey, bool enable) override;
  const std::vector<uint32_t>& controlIds() const { return mCtrlIdIndices; }

 private:
  void mainTask() override;
  void askInfo();
  void askReportingState();
  void processResponseEvent();
  void processBroadcastedEvent();
  void workOffRequests();
  uint8_t indexOf(uint32_t controlId) const;

  std::vector<uint32_t> mCtrlIdIndices;
  std::vector<uint8_t> mStateHelper;
  size_t stateStep_ = 0;
  std::vector<uint32_t> mHistory;
  std::vector<uint32_t> mRequestEnable;
  std::vector<uint32_t> mRequestDisable;
  int mCount = 0;
  int mMaxElements = 0;
  bool mLoaded = false;
};

// 0x2001, 0x40A0 and 0x40A2: read the device's state, then write the one asked for.
struct ReadThenSetStates {
  int query, read, idle, write;
};

template <class Interface>
class Vxr200ReadThenSetTask final : public Interface, public LegacyFeatureTask {
 public:
  Vxr200ReadThenSetTask(uint16_t featureId, YMLegacyHIDDevice& device);
  // Each overrides the member of one Interface and is a plain member over the other, so
  // neither can be marked override.
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Winconsistent-missing-override"
#endif
  // QBVxr200Feature2001
  void setButtonSwap(bool swapped) { request(swapped, "setButtonSwap"); }
  // QBVxr200FeatureFnInversion
  void setFnKeyInversion(bool inverted);
#if defined(__clang__)
#pragma clang diagnostic pop
#endif
  bool isButtonSwapped() const { return mValue; }
  bool value() const { return mValue; }
  bool pending() const { return mNeedToUpdate; }
  int uiDefaultState() const { return mUiDefaultState; }

 private:
  void mainTask() override;
  void request(bool value, const char* operation);
  void takeDefault(bool current, uint8_t deviceDefault);

  ReadThenSetStates states_;
  bool mValue = false;
  bool mNeedToUpdate = false;
  int mUiDefaultState = -1;
};

using Vxr200Task2001 = Vxr200ReadThenSetTask<QBVxr200Feature2001>;
using Vxr200TaskFnInversion = Vxr200ReadThenSetTask<QBVxr200FeatureFnInversion>;

// 0x6110: the touch surface's information and its raw touch mode.
class Vxr200Task6110 final : public QBVxr200Feature6110, public LegacyFeatureTask {
 public:
  enum { kQuery = 2485, kInfo = 2500, kRawMode = 2523, kIdle = 2563 };
  explicit Vxr200Task6110(YMLegacyHIDDevice& device) : LegacyFeatureTask(0x6110, device) {}
  void setMode(int mode) override;
  int mode() const { return mMode; }
  std::optional<std::vector<uint8_t>> capability() const;

 private:
  void mainTask() override;
  void setCapability();
  void sendMode();

  std::vector<uint8_t> mCapability;
  int mMode = 0;
  bool mNeedToUpdate = false;
};
