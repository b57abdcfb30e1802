#pragma once
// The discrete handlers that act on horizontal steps: one keystroke, task, chord or media
// command for a left step and one for a right step (up and down steps do nothing). Most
// members differ only in their set-up and commands and are rows of one table
// (DiscreteHandlers.cpp); the application switcher has a class of its own.

#include <functional>
#include <optional>

#include "Mac/Daemon/gestures/QBGestureHandlerDiscreteBase.h"
#include "Mac/Daemon/gestures/QBGestureHandlerFactory.h"

class QBGestureHandlerTableMember;

// One row of the table.
struct DiscreteMemberSpec {
  DiscreteMemberSpec(const char* className, std::int32_t handlerId) : name(className), id(handlerId) {}
  const char* name;
  std::int32_t id;
  bool baseSetup = true;                 // the discrete base's setup (DPI, sensitivity) runs
  std::optional<bool> naturalDefault;    // natural direction applied, with this default
  bool invertedIsNatural = false;        // inversion = natural (else its negation)
  bool horizontalOnly = false;
  bool firstStepOnLock = false;          // the lock is already one step
  bool countsRatchets = false;           // steps beyond maxRatchets are ignored
  bool ratchetInverts = false;           // dial ratchet events set the inversion first
  bool photoshopVersionOnLock = false;   // lock reads the profile's Photoshop release
  struct Limits {
    int startFastest, startSlowest, actionFastest, actionSlowest;
  };
  std::optional<Limits> thumbwheelLimits;
  bool thumbwheelUnaccelerated = false;
  std::function<void(QBGestureHandlerTableMember&)> left;
  std::function<void(QBGestureHandlerTableMember&)> right;
};

class QBGestureHandlerTableMember : public QBGestureHandlerDiscreteBase {
 public:
  QBGestureHandlerTableMember(GestureDevice* device, const DiscreteMemberSpec& spec);
  const char* className() const override { return spec_.name; }

  void setupDevicePidDictContext(GestureDevice* device, const plist::Dictionary& settings, int context) override;
  void onGestureDxDyGestureEventTypePeriodDxDyDistAngle(unsigned index, unsigned gesture, int eventType, int period,
                                                        int dx, int dy, int dist, int angle) override;
  void onGestureStarted() override;
  void onLeftActionWithPreviousDirection(int previous) override;
  void onRightActionWithPreviousDirection(int previous) override;
  int thumbwheelGestureStartThresholdFastest() const override;
  int thumbwheelGestureStartThresholdSlowest() const override;
  int thumbwheelGestureActionThresholdFastest() const override;
  int thumbwheelGestureActionThresholdSlowest() const override;
  int applyThumbwheelAcceleration(int d) const override;

  bool photoshop20172018 = false;

 private:
  bool ratchetAllowsStep();
  const DiscreteMemberSpec& spec_;
};

// The table (every member but the application switcher and the script-base members).
const std::vector<DiscreteMemberSpec>& discreteMemberSpecs();

// The application switcher (303): Command held from a horizontal lock to the end, arrows
// for the steps.
class QBGestureHandlerSwipeBetweenApps : public QBGestureHandlerDiscreteBase {
  CORV_GESTURE_HANDLER_CLASS(QBGestureHandlerSwipeBetweenApps, 303)
 public:
  explicit QBGestureHandlerSwipeBetweenApps(GestureDevice* device);
  ~QBGestureHandlerSwipeBetweenApps() override;
  void setupDevicePidDictContext(GestureDevice* device, const plist::Dictionary& settings, int context) override;
  void onGestureStarted() override;
  void onGestureEnded() override;
  void onLeftActionWithPreviousDirection(int previous) override;
  void onRightActionWithPreviousDirection(int previous) override;
  void requestCancel() override;
  void stopPendingGesture() override;
  int thumbwheelGestureStartThresholdFastest() const override { return 10; }
  int thumbwheelGestureStartThresholdSlowest() const override { return 80; }
  int thumbwheelGestureActionThresholdFastest() const override { return 10; }
  int thumbwheelGestureActionThresholdSlowest() const override { return 80; }

  bool commandHeld() const { return commandHeld_; }

 private:
  bool commandHeld_ = false;
};

// The default data of the user-keystroke handlers (502, 504).
plist::Value keystrokeLeftRightDefaultData();
