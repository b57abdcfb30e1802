/*
 * Launches applications, files, folders and web addresses for the open tasks, and the settings
 * window with arguments. The actions with an assignment read one string from it, take the launcher
 * from the context and build a command as a list of words. Applications run through their desktop
 * entry or directly as a program; the other targets go to xdg-open as its single argument. A
 * missing launcher or an empty value ends an action with a log record and nothing started.
 */
#include "Mac/Daemon/actions/OpenActions.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include <unistd.h>

#include "Mac/Common/OtherAdditions/Trace.h"
#include "Mac/Daemon/actions/ActionClassOf.h"
#include "Mac/Daemon/actions/ActionPlatform.h"
#include "Mac/Daemon/actions/ApplicationLookup.h"
#include "Mac/Daemon/actions/BuiltInActionClasses.h"
#include "Mac/Daemon/actions/QBActionRegistry.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kTag = "QBOpenApplicationAction";
constexpr const char* kOpener = "xdg-open";
constexpr const char* kSettingsWindowId = "com.corvane.Corv-Brivel";

// A missing key and a value that is not a string both give an empty string, so callers need one
// test for "nothing assigned".
std::string stringValue(const AssignmentData& data, const char* key) {
  const plist::Value* value = data.get(key);
  const std::string* text = value ? value->asString() : nullptr;
  return text ? *text : std::string();
}

// Returns false both when the entry yields no command and when the launcher reports failure; only
// the first is traced here.
bool launchEntry(desktop::Launcher& launcher, const corv::DesktopEntry& entry,
                 const std::vector<std::string>& extraArguments = {}) {
  auto command = entry.commandLine(corv::messagesLocaleName());
  if (!command || command->empty()) {
    corv::trace(kTag, 1, "-- %s has no usable Exec line", entry.file().c_str());
    return false;
  }
  // The extra words go after everything the Exec line produced, each as its own element, so an
  // option and its value stay separate arguments.
  command->insert(command->end(), extraArguments.begin(), extraArguments.end());
  return launcher.launch(*command, false);
}

bool hasPrefixIgnoringCase(std::string_view text, std::string_view prefix) {
  // The length test must come first: this form of std::equal reads as many characters from text as
  // prefix has.
  return text.size() >= prefix.size() &&
         std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
           // std::tolower is undefined for negative values, which a plain char can hold for bytes
           // outside ASCII.
           return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
         });
}

// Files and folders are opened by absolute path only, so that no path is ever taken for
// an option of the opener.
void openPath(desktop::Launcher& launcher, const char* tag, const std::string& path, bool folderOnly) {
  // front() is undefined on an empty string, hence the order of the tests. Nothing is expanded, so
  // "~/notes.txt" is refused like any other relative path.
  if (path.empty() || path.front() != '/') {
    corv::trace(tag, 1, "-- refusing to open \"%s\": not an absolute path", path.c_str());
    return;
  }
  std::error_code ec;
  // With the error_code overload, a missing or unreadable path counts as not a folder instead of
  // throwing. Without folderOnly the path goes to the opener unchecked.
  if (folderOnly && !fs::is_directory(path, ec)) {
    corv::trace(tag, 2, "-- %s is not a folder, nothing opened", path.c_str());
    return;
  }
  launcher.launch({kOpener, path}, true);
}

// The context's launcher; none is a recorded no-op of `what`.
desktop::Launcher* launcherOf(const ActionContext& context, const char* tag, const char* what) {
  // The returned pointer is borrowed from the context's platform and must not be deleted or kept
  // by the caller.
  if (!context.platform.launcher) recordNoOp(tag, what);
  return context.platform.launcher.get();
}

}  // namespace

AssignmentData QBOpenApplicationAction::defaultAssignmentDataForTask(std::int32_t) {
  return plist::Value::dict({{"name", "openApplication"}, {"path", ""}});
}

// The path may be absolute or just a name. An absolute path that exists is settled on the spot;
// one that is gone is cut to its last part and searched for, so a missing
// "/opt/old/editor.desktop" becomes a search for "editor.desktop".
void QBOpenApplicationAction::executeActionWithData(const ActionContext& context, const AssignmentData& data,
                                                    QBDravikDevice*, std::int32_t) {
  desktop::Launcher* launcher = launcherOf(context, kTag, "OpenApplication");
  if (!launcher) return;
  std::string path = stringValue(data, "path");
  if (path.empty()) {
    corv::trace(kTag, 1, "-- no application assigned");
    return;
  }
  if (path.front() == '/') {
    std::error_code ec;
    if (fs::exists(path, ec)) {
      // The suffix is tested before the execute permission, so an entry file marked executable is
      // still started through its Exec line.
      if (path.ends_with(".desktop")) {
        if (auto entry = ApplicationLookup().find(path)) launchEntry(*launcher, *entry);
        else corv::trace(kTag, 1, "-- %s is no application entry", path.c_str());
      } else if (fs::is_regular_file(path, ec) && access(path.c_str(), X_OK) == 0) {
        // The regular-file test keeps folders out, since a folder that may be searched also passes
        // X_OK.
        launcher->launch({path}, false);
      } else {
        corv::trace(kTag, 1, "-- %s is neither an application entry nor a program", path.c_str());
      }
      // An existing path ends here even when nothing was launched, so another application of the
      // same name is not started in its place.
      return;
    }
    corv::trace(kTag, 1, "Application at path %s cannot be found.", path.c_str());
    path = fs::path(path).filename().string();
  }
  corv::trace(kTag, 2, "Searching for application: %s", path.c_str());
  if (auto entry = ApplicationLookup().find(path)) {
    corv::trace(kTag, 2, "-- found at %s", entry->file().c_str());
    launchEntry(*launcher, *entry);
    return;
  }
  corv::trace(kTag, 1, "-- no application named %s", path.c_str());
}

AssignmentData QBOpenApplicationAction::importActionFromData(const AssignmentData& data) {
  const std::string path = stringValue(data, "path");
  std::error_code ec;
  // Only a stored path that no longer exists is replaced. An empty path, a path still present and
  // a failed lookup all return an empty value.
  if (path.empty() || fs::exists(path, ec)) return {};
  auto entry = ApplicationLookup().find(fs::path(path).filename().string());
  if (!entry) return {};
  return plist::Value::dict({{"name", "openApplication"}, {"path", entry->file().string()}});
}

void QBOpenCalculatorAction::executeActionWithData(const ActionContext& context, const AssignmentData&,
                                                   QBDravikDevice*, std::int32_t) {
  desktop::Launcher* launcher = launcherOf(context, kTag, "OpenCalculator");
  if (!launcher) return;
  // Needs no assignment: the first entry the lookup gives for the category is launched, and the
  // user's data is not consulted.
  if (auto entry = ApplicationLookup().firstOfCategory("Calculator")) {
    launchEntry(*launcher, *entry);
    return;
  }
  corv::trace("QBOpenCalculatorAction", 1, "-- no calculator application installed");
}

AssignmentData QBOpenFileAction::defaultAssignmentDataForTask(std::int32_t) {
  return plist::Value::dict({{"name", "openFile"}, {"path", ""}});
}

void QBOpenFileAction::executeActionWithData(const ActionContext& context, const AssignmentData& data,
                                             QBDravikDevice*, std::int32_t) {
  if (desktop::Launcher* launcher = launcherOf(context, "QBOpenFileAction", "OpenFile"))
    openPath(*launcher, "QBOpenFileAction", stringValue(data, "path"), false);
}

AssignmentData QBOpenFolderAction::defaultAssignmentDataForTask(std::int32_t) {
  return plist::Value::dict({{"name", "openFolder"}, {"path", ""}});
}

void QBOpenFolderAction::executeActionWithData(const ActionContext& context, const AssignmentData& data,
                                               QBDravikDevice*, std::int32_t) {
  // Passing true means that a path to a plain file opens nothing here, whereas the file action
  // would hand a folder to the opener.
  if (desktop::Launcher* launcher = launcherOf(context, "QBOpenFolderAction", "OpenFolder"))
    openPath(*launcher, "QBOpenFolderAction", stringValue(data, "path"), true);
}

AssignmentData QBOpenWebpageAction::defaultAssignmentDataForTask(std::int32_t) {
  return plist::Value::dict({{"URL", ""}, {"name", "openWebpage"}});
}

std::string QBOpenWebpageAction::addressToOpen(std::string_view typed) {
  for (std::string_view scheme : {"http://", "https://", "file://"}) {
    if (hasPrefixIgnoringCase(typed, scheme)) return std::string(typed);
  }
  return "http://" + std::string(typed);
}

void QBOpenWebpageAction::executeActionWithData(const ActionContext& context, const AssignmentData& data,
                                                QBDravikDevice*, std::int32_t) {
  const std::string typed = stringValue(data, "URL");
  if (typed.empty()) {
    corv::trace("QBOpenWebpageAction", 1, "-- no address assigned");
    return;
  }
  if (desktop::Launcher* launcher = launcherOf(context, "QBOpenWebpageAction", "OpenWebpage"))
    launcher->launch({kOpener, addressToOpen(typed)}, true);
}

bool launchSettingsWindowForModelId(desktop::Launcher& launcher, std::uint32_t modelId) {
  // The number is passed in decimal as a separate word after the option, so model 5 gives
  // "--openForModelId" and "5".
  return launchSettingsWindowWithArguments(launcher, "QBLaunchBrivelAction", {"--openForModelId", std::to_string(modelId)});
}

bool launchSettingsWindowWithArguments(desktop::Launcher& launcher, const char* tag,
                                       const std::vector<std::string>& arguments) {
  // The constant has no suffix, so ".desktop" is added to form the name to find.
  auto entry = corv::DesktopEntry::find(std::string(kSettingsWindowId) + ".desktop");
  if (!entry) {
    corv::trace(tag, 1, "-- the settings window is not installed");
    return false;
  }
  // The caller's tag marks only the trace for a missing entry; an unusable Exec line is traced
  // under kTag.
  return launchEntry(launcher, *entry, arguments);
}

const ActionClassRows& openActionClasses() {
  // Initialised once, on the first call, so the returned reference stays valid for later callers.
  static const ActionClassRows rows = {
      {actionClass<QBOpenApplicationAction>(), 607}, {actionClass<QBOpenCalculatorAction>(), 10},
      {actionClass<QBOpenFileAction>(), 69},         {actionClass<QBOpenFolderAction>(), 70},
      {actionClass<QBOpenWebpageAction>(), 71},
  };
  return rows;
}
