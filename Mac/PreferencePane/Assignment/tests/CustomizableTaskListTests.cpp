// The customizable task list editor over a plug-in's files the test writes: the options
// of the configurable tool with their texts and pictures, the last option that cannot be
// switched off, what a change stores and whom it tells.

#include <gtest/gtest.h>

#include <QImage>
#include <QTest>

#include <fstream>

#include "Platform/ipc/InProcessNotificationCenter.h"
#include "Mac/Common/tests/TempDir.h"
#include "Mac/PreferencePane/Assignment/Editors/CustomizableTaskListAssignmentViewController.h"
#include "Mac/PreferencePane/Assignment/PluginLocalizedStringReader.h"
#include "Mac/PreferencePane/Assignment/Plugins/PluginFiles.h"
#include "Mac/PreferencePane/Assignment/tests/EditorHost.h"
#include "Mac/PreferencePane/Helpers/PrefDeviceModel.h"

namespace prefpane::testing {
namespace {

// The one profile the plug-in below recognises; the change notification and the reload are
// expected to carry this same path.
constexpr const char* kProfile = "/usr/share/applications/darkroom.desktop";

// Serves one folder of files under whatever GUID the test gives it, so the same tool can appear as
// the plug-in that gets a closing report or as another one. Reloads are only recorded, for the
// tests to count and compare.
class DarkroomPlugin final : public PluginFiles {
 public:
  DarkroomPlugin(std::filesystem::path folder, std::string guid) : folder_(std::move(folder)), guid_(std::move(guid)) {}
  bool reachable() override { return true; }
  std::optional<std::string> pluginGUIDForApplicationPath(const std::string& path) override {
    return path == kProfile ? std::optional<std::string>(guid_) : std::nullopt;
  }
  std::optional<std::string> manifestPath(std::uint32_t, const std::string& name, const std::string&) override {
    // Builds the path without looking at the disk or at the model asked for. The folder name is
    // the model id 0x6B350 in hex digits.
    return (folder_ / "manifest" / "6b350" / name).string();
  }
  std::optional<std::string> languagesFolder(const std::string&) override { return (folder_ / "languages").string(); }
  void reloadPlugin(const std::string& guid, std::uint32_t model, const std::string& path) override {
    // The model is written in decimal, so 0x6B350 is recorded as 439120.
    reloads.push_back(guid + " " + std::to_string(model) + " " + path);
  }
  std::vector<std::string> reloads;

 private:
  std::filesystem::path folder_;
  std::string guid_;
};

// Each test gets a fresh fixture with its own temporary folder. The editors hold callbacks and a
// delegate that point into it, so they have to be destroyed first; as locals of the test body they
// are.
class CustomizableTaskList : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(folder / "manifest" / "6b350");
    std::filesystem::create_directories(folder / "manifest" / "Gallery");
    std::filesystem::create_directories(folder / "languages");
    // Only Develop is configurable, so its three options, in this order, are the check boxes 0 to
    // 2 of the tests. The stream is a temporary and closes at the end of the statement, so the
    // file is complete before an editor reads it.
    std::ofstream(folder / "manifest" / "6b350" / "tools.json") << R"({"tools": [
        {"name": "Crop", "configurable": false},
        {"name": "Develop", "configurable": true, "tool_options": [
          {"name": "Exposure", "image_file_path": "exposure.png"},
          {"name": "Contrast", "image_file_path": "../../secret.png"},
          {"name": "Clarity", "image_file_path": "clarity.png"}]}]})";
    // Only Exposure has a translation, which leaves Clarity to show the fallback to the option's
    // own name.
    std::ofstream(folder / "languages" / "en.json") << R"({"LocalizedStrings": [{"ID": "Exposure", "value": "Belichtung"}]})";
    QImage picture(4, 4, QImage::Format_ARGB32);
    // A new QImage holds uninitialised pixels, so it is filled before it is saved.
    picture.fill(Qt::white);
    // The manifest's exposure.png is looked up in the gallery as exposure_white.png, with @2x
    // before the extension for retina. Exposure exists only as @2x and Clarity only in plain size,
    // so each shows a different side of the choice.
    picture.save(QString::fromStdString((folder / "manifest" / "Gallery" / "exposure_white@2x.png").string()));
    picture.save(QString::fromStdString((folder / "manifest" / "Gallery" / "clarity_white.png").string()));
    // The call is static: the translations it drops belong to no single editor and could otherwise
    // carry over from an earlier test.
    CustomizableTaskListAssignmentViewController::clearTranslations();
    texts.setLanguageForTesting("en");
  }
  // Opens an editor on a fresh plug-in and fresh settings, so a test can call it repeatedly: the
  // reload list starts empty and earlier choices are gone. The flags are in the manifest's order:
  // Exposure, Contrast, Clarity.
  std::unique_ptr<CustomizableTaskListAssignmentViewController> open(std::string guid, std::array<bool, 3> enabled,
                                                                     bool retina) {
    files = std::make_shared<DarkroomPlugin>(folder.path(), std::move(guid));
    // The options lie under the control's name, rotate, and the task key 0x267, which is 615. The
    // host's per-task accessors use a top-level assignmentData section instead, so the editor
    // reaches this path through the host's whole preferences.
    host.settings = plist::Dictionary{
        {"controlIDPreferences",
         plist::Dictionary{{"rotate", plist::Dictionary{{"assignmentData",
                                                         plist::Dictionary{{"0x267", plist::Dictionary{{"Develop",
                                                             plist::Dictionary{{"toolOptions", plist::Dictionary{
                                                                 {"Exposure", enabled[0]}, {"Contrast", enabled[1]},
                                                                 {"Clarity", enabled[2]}}}}}}}}}}}}}};
    auto editor =
        std::make_unique<CustomizableTaskListAssignmentViewController>(std::make_shared<PrefDeviceModel>(), 0x4600, files,
                                                                       texts, nullptr);
    // Everything is set before populateContents, so the first build of the rows already has its
    // host, profile and picture size.
    editor->setDelegate(&host);
    editor->setProfilePath([] { return std::string(kProfile); });
    editor->setNotifications([this] { return &notifications; });
    editor->setRetina(retina);
    editor->populateContents();
    // Lets events posted while populating run before a test looks at the check boxes.
    QCoreApplication::processEvents();
    return editor;
  }
  // Walks the path that open() lays down and dereferences each level unchecked, so open() has to
  // come first. The reference points into the host's settings and is void once open() replaces
  // them.
  const plist::Dictionary& stored() {
    return *host.settings.getDict("controlIDPreferences")->getDict("rotate")->getDict("assignmentData")->getDict("0x267")
                ->getDict("Develop")->getDict("toolOptions");
  }
  corv::testing::TempDir folder;
  EditorHost host;
  std::shared_ptr<DarkroomPlugin> files;
  PluginLocalizedStringReader texts;  // the window's plug-in texts, in English
  ipc::InProcessNotificationCenter notifications;
};

TEST_F(CustomizableTaskList, TheLastOptionOnCannotBeSwitchedOff) {
  struct Case {
    std::array<bool, 3> enabled;
    std::array<bool, 3> usable;
  };
  // With one option on, that one is locked and the others stay usable. With none on there is
  // nothing to protect, and with two on either may go, so in both cases all are usable.
  for (const Case& c : {Case{{false, true, false}, {true, false, true}}, Case{{false, false, false}, {true, true, true}},
                        Case{{true, true, false}, {true, true, true}}}) {
    auto editor = open(CustomizableTaskListAssignmentViewController::kLightroomPlugin, c.enabled, false);
    ASSERT_EQ(editor->numberOfRows(), 4) << "the options and the footer";
    for (std::size_t i = 0; i < 3; ++i) {
      ASSERT_NE(editor->checkboxes()[i], nullptr);
      EXPECT_EQ(editor->checkboxes()[i]->isEnabled(), c.usable[i]) << i;
      EXPECT_EQ(editor->checkboxes()[i]->isChecked(), c.enabled[i]) << i;
    }
  }
}

TEST_F(CustomizableTaskList, AChangeStoresEveryOptionTellsTheHostAndReloadsThePlugin) {
  auto editor = open(CustomizableTaskListAssignmentViewController::kLightroomPlugin, {false, true, false}, false);
  // Opening the editor may already have reported to the host, so only the difference made by the
  // click is counted.
  const int before = host.updates;
  QCheckBox* clarity = editor->checkboxes()[2];
  QTest::mouseClick(clarity, Qt::LeftButton, {}, QPoint(4, clarity->height() / 2));
  QCoreApplication::processEvents();
  // All three options are written, including the two that were not touched.
  EXPECT_EQ(stored(), plist::Dictionary({{"Exposure", false}, {"Contrast", true}, {"Clarity", true}}));
  EXPECT_EQ(host.updates, before + 1);
  const auto posted = notifications.posted();
  ASSERT_EQ(posted.size(), 1u) << "the tool's options changed for the profile";
  EXPECT_EQ(posted[0].name, CustomizableTaskListAssignmentViewController::kToolOptionsChangedNotification);
  EXPECT_EQ(posted[0].userInfo, plist::Dictionary({{"path", kProfile}}));
  ASSERT_EQ(files->reloads.size(), 1u);
  EXPECT_EQ(files->reloads[0], std::string(CustomizableTaskListAssignmentViewController::kLightroomPlugin) + " " +
                                   std::to_string(0x6B350) + " " + kProfile);
  // Contrast was locked as the only option on; switching Clarity on has to unlock it again.
  for (std::size_t i = 0; i < 3; ++i) EXPECT_TRUE(editor->checkboxes()[i]->isEnabled()) << "two on: all usable";
  // The report is read after the popup is told it is closing, and lists every option with its
  // final state.
  editor->popupIsClosing();
  EXPECT_EQ(editor->closingReport(),
            (std::vector<std::pair<std::string, bool>>{{"Exposure", false}, {"Contrast", true}, {"Clarity", true}}));
}

TEST_F(CustomizableTaskList, TextsAndPicturesFromThePluginsFiles) {
  struct Case {
    bool retina;
    std::optional<std::string> exposurePicture;
  };
  // Exposure has no plain picture, so without retina there is none to show: the @2x file is not
  // used in its place.
  for (const Case& c : {Case{true, "exposure_white@2x.png"}, Case{false, std::nullopt}}) {
    auto editor = open("3f1c2a54-8d6e-4b7a-9c0d-1e2f3a4b5c6d", {true, false, false}, c.retina);
    EXPECT_EQ(editor->checkboxes()[0]->text().toStdString(), "Belichtung");
    EXPECT_EQ(editor->checkboxes()[2]->text().toStdString(), "Clarity") << "no translation: its name";
    const auto exposure = editor->pictureFile("Exposure");
    // Only the file name is compared, since the temporary folder differs from run to run.
    EXPECT_EQ(exposure ? std::optional<std::string>(std::filesystem::path(*exposure).filename().string()) : std::nullopt,
              c.exposurePicture);
    EXPECT_FALSE(editor->pictureFile("Contrast")) << "a picture path out of the gallery is not read";
    // Holds in both cases, so a retina editor falls back to the plain picture when there is no @2x
    // one.
    EXPECT_TRUE(editor->pictureFile("Clarity"));
    editor->popupIsClosing();
    EXPECT_TRUE(editor->closingReport().empty()) << "no report for another plug-in";
  }
}

}  // namespace
}  // namespace prefpane::testing
