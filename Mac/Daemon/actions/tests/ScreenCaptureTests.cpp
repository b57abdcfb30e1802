// Screen capture against a recording screenshot service: which capture each source asks
// for, where the picture goes (the clipboard, or new files on the desktop, one per screen
// for the whole desktop), the file names from the two texts, files never replaced, and the
// program of the setting where no service answers.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QByteArray>
#include <QImage>
#include <filesystem>
#include <fstream>
#include <map>

#include "Mac/Daemon/actions/ActionPlatform.h"
#include "Mac/Daemon/actions/ActionContext.h"
#include "Mac/Daemon/devices/LiveDeviceObjects.h"
#include "Mac/Daemon/actions/LinuxChords.h"
#include "Mac/Daemon/actions/ClipboardPaste.h"
#include "Mac/Daemon/actions/ActionInjector.h"
#include "Mac/Daemon/actions/QBActionRegistry.h"
#include "Mac/Daemon/actions/ScreenCaptureActions.h"
#include "Mac/Daemon/actions/tests/RecordingMicrophoneMuting.h"
#include "Mac/Daemon/actions/tests/DeviceTaskRegistryWiring.h"
#include "Mac/Daemon/features/DeviceStrings.h"
#include "Platform/defaults/UserDefaults.h"
#include "Platform/clipboard/MemoryClipboard.h"
#include "Mac/Common/tests/TempDir.h"
#include "Mac/Daemon/features/tests/RecordingWheelServices.h"
#include "Platform/input/DesktopCommands.h"
#include "Platform/input/QBInjectorFactory.h"
#include "Platform/input/UnavailableOutput.h"
#include "Platform/runloop/ManualRunLoop.h"

namespace {

namespace fs = std::filesystem;

// 4x2 pixels: the left half red, the right half green.
const std::string kPicture = QByteArray::fromHex(
                                 "89504e470d0a1a0a0000000d4948445200000004000000020802000000f0caea340000001349444154789c"
                                 "63f8cfc000440cff91108402006bae07f9592df5f30000000049454e44ae426082")
                                 .toStdString();

class ScreenCapture : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = ::corv::testing::makeTestFolder("corv-capture");
    fs::create_directories(folder / "Desktop");
    fs::create_directories(folder / "portal");
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    clearRecordedNoOps();
  }
  void TearDown() override { fs::remove_all(folder); }
  void press(std::int32_t task, const AssignmentData& data) {
    agent_testing::actionsWithDeviceActions().actionClassForTask(task)->executeActionWithData(actions, data, nullptr,
                                                                                              0x53);
  }
  // The service's picture, answered to the oldest request.
  void answerWithPicture() {
    const fs::path file = folder / "portal" / "Screenshot.png";
    std::ofstream(file, std::ios::binary) << kPicture;
    screenshots->answer(desktop::Screenshots::Outcome::kSaved, file.string());
  }
  std::vector<std::string> desktopFiles() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder / "Desktop")) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }
  QImage desktopPicture(const std::string& name) const {
    std::ifstream in(folder / "Desktop" / name, std::ios::binary);
    const std::string bytes(std::istreambuf_iterator<char>(in), {});
    return QImage::fromData(QByteArray::fromStdString(bytes), "PNG");
  }

  fs::path folder;
  std::shared_ptr<desktop::RecordingLauncher> launcher = std::make_shared<desktop::RecordingLauncher>();
  std::shared_ptr<clipboard::MemoryClipboard> clipboard = std::make_shared<clipboard::MemoryClipboard>();
  std::shared_ptr<desktop::RecordingScreenshots> screenshots = std::make_shared<desktop::RecordingScreenshots>();
  RecordingActionInjector injector;
  ClipboardPaste clipboardPaste;
  // The case's own settings, kept in memory.
  defaults::UserDefaults settings{"com.corvane.tarsel", ""};
  // The screenshot service is taken away or put back by a case.
  // The case's folder, 2026-03-04 05:06:07 UTC (the date pattern below reads it as UTC),
  // the case's screens and its settings.
  const ScreenCaptureSources sources{
      [] { return std::chrono::system_clock::time_point(std::chrono::seconds(1772600767)); },
      [this] { return screens; }, [this] { return (folder / "Desktop").string(); },
      [this](const char* key) { return settings.object(key); }};
  ActionPlatform actionPlatform{launcher, nullptr, nullptr, nullptr, nullptr, clipboard, screenshots, {}, sources, nullptr};
  const LinuxChords chords{plist::Value(), ""};
  agent_testing::RecordingMicrophoneMuting microphones;
  agent_testing::RecordingWheelServices wheels;
  input::NoDesktopCommands desktop;
  input::UnavailableOutput nowhere{"a test's own action context"};
  const input::PlainInjectorFactory injectors{nowhere.queue()};
  // The texts the context is handed: the case's translations, none by default.
  std::map<std::string, std::string> translations;
  LiveDeviceObjects devices;
  const device_strings::Lookup texts = [this](const std::string& key) {
    const auto found = translations.find(key);
    return found == translations.end() ? std::string() : found->second;
  };
  runloop::ManualRunLoop loop;
  const ActionContext actions{injector, clipboardPaste, actionPlatform, chords,
                              microphones, wheels, desktop, injectors, texts, devices, loop};
  std::vector<ScreenRect> screens{{0, 0, 4, 2}};
  const std::string stamp = "Screenshot 2026-03-04 at 05.06.07";
};

TEST_F(ScreenCapture, SourcesAndTargets) {
  const struct {
    const char* what;
    std::int32_t task;
    AssignmentData data;
    std::optional<bool> interactive;  // none: no capture at all
    bool toClipboard;
    std::vector<std::string> files;
  } cases[] = {
      {"task 223 without data: an area, to a file", 223, {}, true, false, {stamp + ".png"}},
      {"task 155 without data: the whole desktop, to a file", 155, {}, false, false, {stamp + ".png"}},
      {"a window to the clipboard", 155, plist::Value::dict({{"source", 1}, {"target", 0}}), true, true, {}},
      {"the whole desktop to the clipboard", 155, plist::Value::dict({{"source", 0}, {"target", 0}}), false, true, {}},
      {"no such source", 155, plist::Value::dict({{"source", 5}, {"target", 1}}), std::nullopt, false, {}},
      {"no such target", 223, plist::Value::dict({{"source", 2}, {"target", 7}}), std::nullopt, false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    clipboard->contents.clear();
    press(c.task, c.data);
    ASSERT_EQ(screenshots->requests.size(), c.interactive ? 1u : 0u);
    if (c.interactive) {
      EXPECT_EQ(screenshots->requests.front().first, *c.interactive);
      answerWithPicture();
    }
    EXPECT_EQ(desktopFiles(), c.files);
    if (c.toClipboard) {
      EXPECT_EQ(clipboard->contents, (clipboard::Contents{{"image/png", kPicture}}));
    } else {
      EXPECT_TRUE(clipboard->contents.empty());
    }
    // The service's own file goes once the picture is in place.
    EXPECT_FALSE(fs::exists(folder / "portal" / "Screenshot.png"));
    for (const auto& name : c.files) fs::remove(folder / "Desktop" / name);
  }
}

TEST_F(ScreenCapture, AFilePerScreenForTheWholeDesktop) {
  screens = {{-2, 0, 2, 2}, {0, 0, 2, 2}};  // side by side, the first left of the origin
  press(155, {});
  answerWithPicture();
  ASSERT_EQ(desktopFiles(), (std::vector<std::string>{stamp + " [1].png", stamp + " [2].png"}));
  const QImage left = desktopPicture(stamp + " [1].png"), right = desktopPicture(stamp + " [2].png");
  ASSERT_EQ(left.size(), QSize(2, 2));
  ASSERT_EQ(right.size(), QSize(2, 2));
  EXPECT_EQ(left.pixelColor(1, 1), QColor(255, 0, 0));
  EXPECT_EQ(right.pixelColor(0, 0), QColor(0, 255, 0));
  // An area is one picture, however many screens there are.
  press(223, {});
  answerWithPicture();
  EXPECT_EQ(desktopFiles().size(), 3u);
}

TEST_F(ScreenCapture, FilesAreForTheUserAloneWhateverTheUmask) {
  const mode_t previous = ::umask(0);
  screens = {{-2, 0, 2, 2}, {0, 0, 2, 2}};
  press(155, {});
  answerWithPicture();
  ::umask(previous);
  const auto files = desktopFiles();
  ASSERT_EQ(files.size(), 2u);
  for (const auto& name : files) {
    struct stat st{};
    ASSERT_EQ(::stat((folder / "Desktop" / name).c_str(), &st), 0) << name;
    EXPECT_EQ(st.st_mode & 07777, 0600u) << name;
  }
}

TEST_F(ScreenCapture, FilesAreNeverReplaced) {
  std::ofstream(folder / "Desktop" / (stamp + ".png")) << "the user's own";
  std::ofstream(folder / "Desktop" / (stamp + " 2.png")) << "another";
  press(223, {});
  answerWithPicture();
  EXPECT_EQ(desktopFiles(), (std::vector<std::string>{stamp + " 2.png", stamp + " 3.png", stamp + ".png"}));
  std::ifstream kept(folder / "Desktop" / (stamp + ".png"));
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "the user's own");
}

// The file names come from the texts of the action context the press is handed; without a
// translation, from the English formats.
TEST_F(ScreenCapture, NamesComeFromTheContextsTextsAsTextOnly) {
  const struct {
    const char* dateFormat;  // nullptr: no translation
    const char* nameFormat;
    std::string name;
  } cases[] = {
      {"yyyy/MM/dd", "Shot %@", "Shot 2026-03-04"},
      {"HH:mm", "%d %s %@ %n", "%d %s 05:06 %n"},
      {"yyyy", "../%@", "..-2026"},
      {"'a\nb'", "%@", "a-b"},
      {"yyyy", "no placeholder", "no placeholder"},
      {nullptr, nullptr, stamp},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    translations.clear();
    if (c.dateFormat) translations = {{"DATETIME_FORMAT", c.dateFormat}, {"SCREEN_CAPTURE_FILENAME_FORMAT", c.nameFormat}};
    press(223, {});
    answerWithPicture();
    EXPECT_EQ(desktopFiles(), std::vector<std::string>{c.name + ".png"});
    for (const auto& name : desktopFiles()) fs::remove(folder / "Desktop" / name);
    EXPECT_EQ(QBScreenCaptureActionBase::getScreenshotFilePathForScreen(sources, texts, 2),
              (folder / "Desktop" / (c.name + " [2]")).string());
  }
}

// The capture reads the clock, screens and folder of its platform only: without them it
// is a recorded no-op that asks no service and starts no program.
TEST_F(ScreenCapture, APlatformWithoutTheCaptureSourcesMakesItARecordedNoOp) {
  actionPlatform.screenCapture = {};
  press(155, plist::Value::dict({{"source", 0}, {"target", 1}}));
  EXPECT_EQ(recordedNoOps(), std::vector<std::string>{"screen capture"});
  EXPECT_TRUE(screenshots->requests.empty());
  EXPECT_TRUE(launcher->launches.empty());
  EXPECT_TRUE(desktopFiles().empty());
}

TEST_F(ScreenCapture, WithoutAServiceTheProgramOfTheSetting) {
  actionPlatform.screenshots = nullptr;
  press(223, {});
  EXPECT_EQ(recordedNoOps(), std::vector<std::string>{"screen capture"});
  EXPECT_TRUE(launcher->launches.empty());

  settings.set("com.corvane.tarsel.ScreenCaptureTool", plist::Array{"/usr/bin/made-up-capture", "--area"});
  press(223, {});
  press(155, plist::Value::dict({{"source", 0}, {"target", 0}}));
  ASSERT_EQ(launcher->launches.size(), 2u);
  EXPECT_EQ(launcher->launches[0], (std::vector<std::string>{"/usr/bin/made-up-capture", "--area",
                                                             (folder / "Desktop" / (stamp + ".png")).string()}));
  EXPECT_EQ(launcher->launches[1], (std::vector<std::string>{"/usr/bin/made-up-capture", "--area"}));

  // A service that is there but fails falls back the same way; a cancel does nothing.
  actionPlatform.screenshots = screenshots;
  press(223, {});
  screenshots->answer(desktop::Screenshots::Outcome::kUnavailable);
  press(223, {});
  screenshots->answer(desktop::Screenshots::Outcome::kCancelled);
  EXPECT_EQ(launcher->launches.size(), 3u);
  EXPECT_TRUE(desktopFiles().empty());
}

}  // namespace
