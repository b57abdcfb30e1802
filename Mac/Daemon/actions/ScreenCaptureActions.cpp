/*
 * Takes screenshots for two tasks that differ only in their default data. The request is checked,
 * then goes to the desktop's screenshot service, whose answer arrives later in a callback that
 * puts the picture on the clipboard or into new files. Where the service is absent or reports
 * itself unavailable, a command line from the settings is started instead.
 */
#include "Mac/Daemon/actions/ScreenCaptureActions.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QBuffer>
#include <QDateTime>
#include <QImage>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "Mac/Common/OtherAdditions/Trace.h"
#include "Mac/Daemon/actions/ActionClassOf.h"
#include "Mac/Daemon/actions/ActionPlatform.h"
#include "Mac/Daemon/actions/DeviceActionClasses.h"
#include "Mac/Daemon/actions/QBActionRegistry.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kTag = "QBScreenCaptureAction";
constexpr const char* kToolSetting = "com.corvane.tarsel.ScreenCaptureTool";
constexpr const char* kDefaultDateFormat = "yyyy-MM-dd 'at' HH.mm.ss";
constexpr const char* kDefaultNameFormat = "Screenshot %@";
// Bounds the search for a free name, so a folder full of such names cannot hold up the caller
// without end.
constexpr int kMaxNumberedNames = 1000;

// The values of "source" and "target" in the assignment data; changing them would change the
// meaning of existing assignments.
enum Source { kAllScreens = 0, kWindow = 1, kArea = 2 };
enum Target { kClipboard = 0, kFiles = 1 };

// An empty translation counts as a missing one, so callers always have a text to work with,
// provided the fallback is not empty.
std::string text(const device_strings::Lookup& texts, const char* key, const char* fallback) {
  std::string translated = texts(key);
  return translated.empty() ? fallback : translated;
}

// A file name never leaves its folder and holds no control characters.
std::string fileNameSafe(std::string name) {
  // A date written 05/12 becomes 05-12. The cast matters: where char is signed, the bytes of UTF-8
  // letters are negative and would pass for control characters.
  for (char& c : name)
    if (c == '/' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '-';
  return name;
}

std::optional<std::string> readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Writes a new file "<stem>.png" (else "<stem> 2.png", ...), never replacing one, for the
// user alone (0600, as every file the agent writes for the user); the path written, or
// empty.
std::string writeNewFile(const std::string& stem, const std::string& bytes) {
  // For the stem "Shot" the names tried are "Shot.png", "Shot 2.png" and so on up to "Shot
  // 1000.png"; after that the result is empty.
  for (int n = 1; n <= kMaxNumberedNames; ++n) {
    const std::string path = stem + (n == 1 ? "" : " " + std::to_string(n)) + ".png";
    // O_EXCL makes the test for an existing file and the creation one step, so two writers cannot
    // both take the same name. Only EEXIST leads on to the next number; another error, such as a
    // missing folder, would be the same for each name.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      corv::trace(kTag, 1, "-- cannot create the screenshot file: %s", std::strerror(errno));
      return {};
    }
    std::size_t done = 0;
    while (done < bytes.size()) {
      // A write may take only part of the bytes, so the loop goes on from where it stopped, and an
      // interrupted call is simply tried again.
      const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
    // Success is reported only after fsync, since placePicture deletes the service's copy on the
    // strength of it.
    const bool ok = done == bytes.size() && ::fsync(fd) == 0;
    ::close(fd);
    if (ok) return path;
    // The incomplete file is removed, so a path is never returned for it and no broken picture
    // stays in the folder.
    corv::trace(kTag, 1, "-- the screenshot file could not be written");
    ::unlink(path.c_str());
    return {};
  }
  return {};
}

// The picture of each screen, cut out of the picture of the whole desktop.
std::vector<std::string> picturesPerScreen(const std::string& bytes, const std::vector<ScreenRect>& screens) {
  const QImage whole = QImage::fromData(QByteArray::fromStdString(bytes), "PNG");
  if (whole.isNull()) return {};
  // Screens may lie at negative coordinates, while the picture starts at 0,0. With screens at x
  // -1920 and 0, left becomes -1920 and the cuts start at 0 and 1920.
  int left = INT_MAX, top = INT_MAX;
  for (const ScreenRect& s : screens) {
    left = std::min(left, s.x);
    top = std::min(top, s.y);
  }
  std::vector<std::string> out;
  for (const ScreenRect& s : screens) {
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    whole.copy(QRect(s.x - left, s.y - top, s.width, s.height)).save(&buffer, "PNG");
    out.push_back(png.toStdString());
  }
  return out;
}

// Runs when the service has saved its file. If the picture cannot be placed, that file is left
// where it is, so the capture is not lost.
void placePicture(const std::shared_ptr<clipboard::Clipboard>& clipboard, const ScreenCaptureSources& sources,
                  const device_strings::Lookup& texts, int source, int target, const std::string& file) {
  const auto bytes = readFile(file);
  if (!bytes) {
    corv::trace(kTag, 1, "-- the screenshot service's file cannot be read");
    return;
  }
  bool placed = false;
  if (target == kClipboard) {
    if (clipboard) {
      // One entry of type image/png, holding the file's bytes unchanged, replaces what was on the
      // clipboard.
      clipboard->restore({{{"image/png", *bytes}}, nullptr});
      placed = true;
    }
  } else {
    const std::vector<ScreenRect> all = sources.screens();
    // Only a capture of the whole desktop is split, and only with several screens; a window or
    // area is one picture wherever it lies.
    if (source == kAllScreens && all.size() > 1) {
      const auto pictures = picturesPerScreen(*bytes, all);
      // Files are numbered from 1, because 0 asks for a name without a number: two screens give
      // names ending in " [1]" and " [2]".
      for (std::size_t k = 0; k < pictures.size(); ++k)
        placed |= !writeNewFile(QBScreenCaptureActionBase::getScreenshotFilePathForScreen(
                                    sources, texts, static_cast<unsigned>(k + 1)),
                                pictures[k])
                       .empty();
    } else {
      placed =
          !writeNewFile(QBScreenCaptureActionBase::getScreenshotFilePathForScreen(sources, texts, 0), *bytes).empty();
    }
  }
  // The service's own copy goes once the picture is in place.
  if (placed) ::unlink(file.c_str());
}

// Builds the argument vector from the setting's list and starts it. The tool gets the target file
// but not the source, so whether it captures a screen, a window or an area is up to the configured
// arguments.
void runTool(const std::shared_ptr<desktop::Launcher>& launcher, const ScreenCaptureSources& sources,
             const device_strings::Lookup& texts, int target) {
  std::vector<std::string> argv;
  if (auto value = sources.setting(kToolSetting)) {
    if (const plist::Array* list = value->asArray())
      for (const auto& entry : *list)
        if (const auto* argument = entry.asString()) argv.push_back(*argument);
  }
  // The program must be given by absolute path. A missing setting, one that is not a list, and an
  // empty list all end here too, recorded as an action without effect.
  if (argv.empty() || argv.front().empty() || argv.front().front() != '/') {
    recordNoOp(kTag, "screen capture");
    return;
  }
  // For files the path is added as the last argument; for the clipboard the command runs exactly
  // as configured.
  if (target == kFiles)
    argv.push_back(QBScreenCaptureActionBase::getScreenshotFilePathForScreen(sources, texts, 0) + ".png");
  if (launcher) launcher->launch(argv, false);
}

}  // namespace

// Returns folder and name without ".png": writeNewFile and runTool add it, the former after any
// number of its own.
std::string QBScreenCaptureActionBase::getScreenshotFilePathForScreen(const ScreenCaptureSources& sources,
                                                                     const device_strings::Lookup& texts,
                                                                     unsigned screen) {
  const auto time = std::chrono::duration_cast<std::chrono::milliseconds>(sources.clock().time_since_epoch()).count();
  const QString pattern = QString::fromStdString(text(texts, "DATETIME_FORMAT", kDefaultDateFormat));
  // The time is turned into local time and formatted with a translated pattern, which may contain
  // slashes; these must go before the date becomes part of a file name.
  const std::string date = fileNameSafe(QDateTime::fromMSecsSinceEpoch(time).toString(pattern).toStdString());
  // The one placeholder is replaced as text: the format is never a printf format.
  std::string name = text(texts, "SCREEN_CAPTURE_FILENAME_FORMAT", kDefaultNameFormat);
  // A translated format without the placeholder is used as it stands; the names then carry no
  // date, and writeNewFile tells them apart by number.
  if (const auto at = name.find("%@"); at != std::string::npos) name.replace(at, 2, date);
  // Needed a second time because the translated format itself may bring in a slash.
  name = fileNameSafe(name);
  if (screen != 0) name += " [" + std::to_string(screen) + "]";
  return (fs::path(sources.desktopFolder()) / name).string();
}

// Both values are checked before anything is started, so unusable data leaves only a trace.
void QBScreenCaptureActionBase::captureWithData(const ActionPlatform& platform, const device_strings::Lookup& texts,
                                                const AssignmentData& data) {
  const plist::Dictionary* d = data.asDict();
  // -1 is neither a source nor a target, so data that is no dictionary, or lacks a key, fails the
  // checks below.
  const auto source = d ? d->getInteger("source", -1) : -1;
  const auto target = d ? d->getInteger("target", -1) : -1;
  if (source != kAllScreens && source != kWindow && source != kArea) {
    corv::trace(kTag, 2, "-- no screen capture source %lld", static_cast<long long>(source));
    return;
  }
  if (target != kClipboard && target != kFiles) {
    corv::trace(kTag, 2, "-- no screen capture target %lld", static_cast<long long>(target));
    return;
  }
  if (!platform.screenCapture.complete()) {
    recordNoOp(kTag, "screen capture");
    return;
  }
  const ScreenCaptureSources& sources = platform.screenCapture;
  const auto& screenshots = platform.screenshots;
  // Without a service there is no answer to wait for, and the configured tool is started at once.
  if (!screenshots) return runTool(platform.launcher, sources, texts, static_cast<int>(target));
  // Window and area reach the service as the same flag; the source is kept for placePicture, which
  // splits only captures of all screens.
  const int s = static_cast<int>(source), t = static_cast<int>(target);
  // The service answers later: the callback keeps copies of what it reads.
  screenshots->take(source != kAllScreens, [s, t, clipboard = platform.clipboard, launcher = platform.launcher,
                                            sources, texts](desktop::Screenshots::Outcome outcome,
                                                            const std::string& file) {
    switch (outcome) {
      case desktop::Screenshots::Outcome::kSaved: placePicture(clipboard, sources, texts, s, t, file); return;
      case desktop::Screenshots::Outcome::kCancelled: corv::trace(kTag, 3, "-- the screen capture was cancelled"); return;
      // The service can exist and still be unable to serve, so the tool gets its chance here as
      // well. A cancelled capture does not come this way, as the user has already declined it.
      case desktop::Screenshots::Outcome::kUnavailable: runTool(launcher, sources, texts, t); return;
    }
  });
}

AssignmentData QBScreenCaptureAction::defaultAssignmentDataForTask(std::int32_t) {
  // All screens, into files.
  return plist::Value::dict({{"name", "screen capture"}, {"source", 0}, {"target", 1}});
}
void QBScreenCaptureAction::executeActionWithData(const ActionContext& context, const AssignmentData& data,
                                                  QBDravikDevice*, std::int32_t) {
  // The default stands in only for data that is not a dictionary. A dictionary lacking a key is
  // not completed from it and is turned down by captureWithData.
  captureWithData(context.platform, context.texts, data.asDict() ? data : defaultAssignmentDataForTask(155));
}

AssignmentData QBPrintScreen2Action::defaultAssignmentDataForTask(std::int32_t) {
  // Source 2 is an area, the one difference from the defaults of the other task.
  return plist::Value::dict({{"name", "screen capture"}, {"source", 2}, {"target", 1}});
}
void QBPrintScreen2Action::executeActionWithData(const ActionContext& context, const AssignmentData& data,
                                                 QBDravikDevice*, std::int32_t) {
  captureWithData(context.platform, context.texts, data.asDict() ? data : defaultAssignmentDataForTask(223));
}

const ActionClassRows& screenCaptureActionClasses() {
  // Built once, on the first call, and kept for the life of the program, so the returned reference
  // stays valid.
  static const ActionClassRows rows = {
      {actionClass<QBScreenCaptureAction>(), 155},
      {actionClass<QBPrintScreen2Action>(), 223},
  };
  return rows;
}
