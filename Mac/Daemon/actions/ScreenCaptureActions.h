#pragma once
// Screen capture (tasks 155 and 223): the desktop's screenshot service takes the whole
// desktop (source 0) or what the user picks, a window (1) or an area (2); the picture goes
// to the clipboard (target 0) or to files on the desktop (target 1), one file per screen
// for the whole desktop. The action does not wait: the picture is put in place when the
// service hands it over. Without a screenshot service the program of the setting
// "com.corvane.tarsel.ScreenCaptureTool" (an argument list; the file path is added for a
// file target) is started instead; without one the press is a recorded no-op.
//
// File names: the agent's "SCREEN_CAPTURE_FILENAME_FORMAT" with its one "%@" replaced by
// the date in the format "DATETIME_FORMAT" (a Qt date pattern), " [k]" for screen k of
// several, then ".png". A "/" or control character of the date or name becomes "-". Files
// are created exclusively: an existing file is never replaced (a number is added instead).

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "Mac/Daemon/actions/QBActionBase.h"
#include "Mac/Daemon/actions/ScreenCaptureSources.h"
#include "Mac/Daemon/features/DeviceStrings.h"

struct ActionPlatform;

class QBScreenCaptureActionBase : public QBStatelessActionBase {
 public:
  // The file path for screen `screen` (0 for a single picture), without the extension,
  // by the sources' clock and desktop folder (which must be there) and the formats of
  // `texts`.
  static std::string getScreenshotFilePathForScreen(const ScreenCaptureSources& sources,
                                                    const device_strings::Lookup& texts, unsigned screen);
  // A capture through the platform's services and by its screen capture sources, its files
  // named by the formats of `texts`; a platform without all of them makes it a recorded
  // no-op.
  static void captureWithData(const ActionPlatform& platform, const device_strings::Lookup& texts,
                              const AssignmentData& data);
};

class QBScreenCaptureAction : public QBScreenCaptureActionBase {
 public:
  static std::string_view className() { return "QBScreenCaptureAction"; }
  static AssignmentData defaultAssignmentDataForTask(std::int32_t taskId);
  static void executeActionWithData(const ActionContext& context, const AssignmentData& data, QBDravikDevice* device,
                                    std::int32_t controlId);
};

class QBPrintScreen2Action : public QBScreenCaptureActionBase {
 public:
  static std::string_view className() { return "QBPrintScreen2Action"; }
  static AssignmentData defaultAssignmentDataForTask(std::int32_t taskId);
  static void executeActionWithData(const ActionContext& context, const AssignmentData& data, QBDravikDevice* device,
                                    std::int32_t controlId);
};
