#pragma once
// Tasks that open something: an application the user chose, the calculator, a file, a
// folder, a web page, and the settings window on the pressed device's page. All
// stateless, without repeat. Programs start through the launcher (ActionPlatform) with an
// argument vector, never through a shell:
//   application   its desktop entry's Exec line (ApplicationLookup), or an executable
//                 path as it is;
//   calculator    the first application of category Calculator;
//   file, folder, web page
//                 "xdg-open" with the absolute path or the address, once at a time per
//                 identical command (unique).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "Mac/Daemon/actions/QBActionBase.h"

class QBOpenApplicationAction : public QBStatelessActionBase {
 public:
  static std::string_view className() { return "QBOpenApplicationAction"; }
  static AssignmentData defaultAssignmentDataForTask(std::int32_t taskId);
  static void executeActionWithData(const ActionContext& context, const AssignmentData& data, QBDravikDevice*,
                                    std::int32_t);
  // Imported data naming an application that is not at its path here: the data of the
  // application of that name found on this computer; Null to keep the data.
  static AssignmentData importActionFromData(const AssignmentData& data);
};

class QBOpenCalculatorAction : public QBOpenApplicationAction {
 public:
  static std::string_view className() { return "QBOpenCalculatorAction"; }
  static AssignmentData defaultAssignmentDataForTask(std::int32_t) { return {}; }
  static void executeActionWithData(const ActionContext& context, const AssignmentData&, QBDravikDevice*, std::int32_t);
};

class QBOpenFileAction : public QBStatelessActionBase {
 public:
  static std::string_view className() { return "QBOpenFileAction"; }
  static AssignmentData defaultAssignmentDataForTask(std::int32_t);
  static void executeActionWithData(const ActionContext& context, const AssignmentData& data, QBDravikDevice*,
                                    std::int32_t);
};

// As the file task, for an existing folder only.
class QBOpenFolderAction : public QBStatelessActionBase {
 public:
  static std::string_view className() { return "QBOpenFolderAction"; }
  static AssignmentData defaultAssignmentDataForTask(std::int32_t);
  static void executeActionWithData(const ActionContext& context, const AssignmentData& data, QBDravikDevice*,
                                    std::int32_t);
};

class QBOpenWebpageAction : public QBStatelessActionBase {
 public:
  static std::string_view className() { return "QBOpenWebpageAction"; }
  static AssignmentData defaultAssignmentDataForTask(std::int32_t);
  static void executeActionWithData(const ActionContext& context, const AssignmentData& data, QBDravikDevice*,
                                    std::int32_t);
  // The address opened for what the user typed: unchanged when it begins with "http://",
  // "https://" or "file://" (in any case), else with "http://" in front.
  static std::string addressToOpen(std::string_view typed);
};

namespace desktop {
class Launcher;
}

// Starts the settings window through the launcher on the page of the device of that model id.
bool launchSettingsWindowForModelId(desktop::Launcher& launcher, std::uint32_t modelId);
// Starts the settings window (its desktop entry's command) through the launcher with the
// arguments added, without waiting for it; logs under `tag` when it is not installed.
bool launchSettingsWindowWithArguments(desktop::Launcher& launcher, const char* tag,
                                       const std::vector<std::string>& arguments);
