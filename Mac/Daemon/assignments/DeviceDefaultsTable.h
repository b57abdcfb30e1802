#pragma once
// The declarative description of a per-device class: which devices it accepts, what it
// publishes as the device's task-type map, and the default settings of the model's
// controls. Each class's source file holds its rows as data; QBPerDeviceImplementation and
// DeviceDefaultsBuilder turn them into behaviour and property lists.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "Platform/plist/Value.h"

class QBDravikDevice;

namespace assignments {

// How a control entry offers its tasks.
enum class ControlForm {
  Offered,    // "assignments": the offer built from default, recommended and excluded tasks
  NamedList,  // "assignmentList": a list the settings window resolves by name
  Fixed,      // "assignments": the default task alone
  TaskList,   // "assignments": the listed tasks as they stand, the default marked, the last
              // one marked "last"; "name" from the row; no task data
  SingleTask, // "assignments": the default task alone, without task data
  Bare,       // "name" and "currentAssignment" only
};

struct ControlRow {
  std::uint32_t controlId = 0;
  ControlForm form = ControlForm::Offered;
  std::int32_t defaultTask = 0;
  std::vector<std::int32_t> recommended = {};  // rank order
  std::vector<std::int32_t> excluded = {};     // in order
  std::string assignmentList = {};             // NamedList
  std::string defaultTaskName = {};            // "defaultTask" display name; empty: absent
  std::vector<std::int32_t> tasks = {};        // TaskList
  std::string name = {};                       // the entry's "name"; empty: the control-name table's
  // The entry's "assignmentData"; null: the special-keys implementation's default task data.
  plist::Value (*taskData)(QBDravikDevice* device) = nullptr;
  plist::Dictionary members = {};  // further members of the entry, with their values
};

enum class GestureVariant {
  Plain,  // gesture sets 400-404 and 500
  Fn,     // the same and 406
  FnAppNavigationFirst,  // 403 first, then 400-402, 404, 500 and 406
};

// The offer of the custom gesture set (500) when a row names no list of its own.
inline const std::vector<std::int32_t>& customGestureExclusions() {
  static const std::vector<std::int32_t> excluded{156, 196, 157};
  return excluded;
}

struct GestureSettingsRow {
  std::uint32_t gestureSettingsId = 0;
  std::uint32_t controlId = 0;
  std::string name;
  std::int32_t defaultSet = 400;
  GestureVariant variant = GestureVariant::Plain;
  std::string customList = {};  // non-empty: the custom set names this list instead of an offer
  std::vector<std::int32_t> customExcluded = customGestureExclusions();
  bool gestureIdIsSettingsId = false;  // "gestureID" holds the gesture-settings id, not the control's
};

struct FnRow {
  std::uint32_t id = 0;  // a control or gesture-settings id
  std::int32_t task = 0;
  std::string name = {};  // the entry's "name"; empty: none
};

// A task taken out of a stored offer: from a control's offer, or from the custom gesture
// set of a gesture-settings control.
struct RemovedOffer {
  std::uint32_t id = 0;
  bool inCustomGesture = false;
  std::int32_t task = 0;
};

struct Corrections {
  std::int32_t resetTask = -1;  // the task changedDeviceSettings puts back to defaults; -1: none
  std::vector<RemovedOffer> removed = {};
};

struct DeviceDefaultsTable {
  std::vector<std::pair<std::uint32_t, std::uint32_t>> gestureSettingsOfControl = {};  // control -> gesture id
  std::vector<ControlRow> controls = {};
  std::vector<GestureSettingsRow> gestureSettings = {};
  std::vector<FnRow> fnGroup = {};
  plist::Dictionary further = {};  // other top-level keys with their values
  Corrections corrections = {};
};

// Which library feature a class requires before it looks at the model id.
enum class RequiredFeature {
  SpecialKeys,  // 0x1B04, present and not hidden from software
  Gestures,     // 0x6501, likewise
  None,         // the model id alone
  Thumbwheel,   // 0x2150, present and not hidden from software
  DeviceType,   // the name-and-type implementation reports the row's device type; no model id
};

struct TaskTypeChanges {
  std::vector<std::int32_t> removed = {};
  plist::Dictionary added = {};
  // The gesture button is a gesture-feature button: task 156 remaps it to the app-switch
  // gesture control instead of diverting it.
  bool gestureFeatureButton = false;
  bool empty() const { return removed.empty() && added.empty() && !gestureFeatureButton; }
};

// How a class's log lines name its operations: "Class::operation" or
// "-[Class selector:]".
// "operation" alone (Bare).
enum class LogStyle { ClassOperation, Method, Bare };

struct PerDeviceClassRow {
  std::string className;
  int pseudoId = 0;  // 0: a base that is never registered
  RequiredFeature feature = RequiredFeature::SpecialKeys;
  std::vector<std::uint32_t> modelIds = {};  // empty: accepts no device
  TaskTypeChanges taskTypeChanges = {};
  // The class whose instance texts and counter the instances use (a class that inherits
  // its base's initialiser logs with the base's texts).
  std::string logClass = {};
  std::string counterClass = {};  // the class whose instance counter the instances share
  LogStyle logStyle = LogStyle::ClassOperation;
  std::string initLogClass = {};  // the class the creation lines name, when it differs
  bool connectsOnInit = true;     // creation passes onConnected(false) to itself
  bool publishesTaskTypes = true;  // creation stores the task-type map
  // The creation line: operation text, instance, model id, unit id.
  const char* initFormat = "%s self = 0x%08x, model Id = 0x%x";
  bool quietLifecycle = false;  // setup and connection log nothing
  bool logsCreation = true;     // the creation line
  bool countsInstances = true;  // the instance counter, its lines and the dealloc line
  bool logsDefaults = true;     // the defaults line
  int deviceType = -1;          // RequiredFeature::DeviceType: the type accepted
  // The tag of the class's lines when it differs from the class they name (a class that
  // inherits its base's operations logs under the base's tag).
  std::string tagClass = {};
  // Keys of the device's current settings a new application profile starts with, locked.
  std::vector<std::string> lockedProfileKeys = {};
  plist::Dictionary deviceProperties = {};  // stored into the device's properties when created
  const DeviceDefaultsTable* defaults = nullptr;

  const std::string& logName() const { return logClass.empty() ? className : logClass; }
  const std::string& counterName() const { return counterClass.empty() ? logName() : counterClass; }
  const std::string& tagName() const { return tagClass.empty() ? logName() : tagClass; }
  bool acceptsModel(std::uint32_t modelId) const {
    for (auto id : modelIds)
      if (id == modelId) return true;
    return false;
  }
};

}  // namespace assignments
