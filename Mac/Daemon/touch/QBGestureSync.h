#pragma once
// Bends the desktop's four gesture preferences (Mission Control, application windows, show
// desktop, Launchpad) to what a touch device's gesture needs for the length of the gesture,
// and asks the desktop commands it was made with to perform one of the four actions. The
// agent's composition makes one and hands it to every gesture device
// (GestureDeviceEnvironment).
//
//   StateIdle --Update (preferences read)--> StateSynchronized --ModifyCombined--> StateModified
//   StateSynchronized --Restore--> StateIdle;  StateModified --Restore--> StateIdle
//
// The preferences go through GesturePreferences; on Linux its recorded back end changes
// nothing. Restoring leaves the preferences as they are on the newest systems.
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "Mac/Daemon/devices/legacy/QBSpreadPinchGestureSync109.h"

namespace input {
class DesktopCommands;
}

namespace touch {

class QBGestureSync {
 public:
  enum State { StateIdle = 0, StateSynchronized = 1, StateModified = 2 };
  enum Pair { kPairMissionControlAppExpose = 4, kPairShowDesktopLaunchpad = 5 };

  // Over the recorded back end until setPreferences; the desktop must outlive the instance.
  explicit QBGestureSync(input::DesktopCommands& desktop);
  QBGestureSync(const QBGestureSync&) = delete;
  QBGestureSync& operator=(const QBGestureSync&) = delete;

  // The preferences the instance reads and writes (not owned; null: the recorded back end).
  void setPreferences(GesturePreferences* preferences);

  void setEnable(bool enable);
  bool isEnabled();
  void Update();
  bool ModifyCombinedValue1Value2(int pair, bool value1, bool value2);
  void Restore();
  // 0 Mission Control, 1 application windows, 2 show desktop, 3 Launchpad; false when
  // disabled or when the desktop leaves the action to the injector.
  bool ExecuteOnTapActions(int index);

  State state();
  std::optional<std::map<std::string, bool>> localCopy();

  // The preference keys in the order of the action indices.
  static const std::vector<std::string>& keys();

 private:
  bool loadGlobalSettings();
  void restoreModified();
  bool& localValue(int index);

  std::recursive_mutex mutex_;
  input::DesktopCommands& desktop_;
  GesturePreferences* preferences_;
  bool mEnable_ = false;
  State mState_ = StateIdle;
  int mCount_ = 0;
  std::optional<std::map<std::string, bool>> mLocalCopy_;
  bool mbLocalGestureMissionControl_ = false;
  bool mbLocalGestureAppExpose_ = false;
  bool mbLocalGestureShowDesktop_ = false;
  bool mbLocalGestureLaunchpad_ = false;
};

}  // namespace touch
