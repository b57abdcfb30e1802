// Images, icons, interface archives and the clipboard, on Qt's offscreen platform.

#include <gtest/gtest.h>

#include <QBuffer>
#include <QClipboard>
#include <QColor>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QMimeData>
#include <QTranslator>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>

#include "Mac/Common/AppKitAdditions/NSPasteboard+SaveAndRestore.h"
#include "Mac/Common/FoundationAdditions/NSData+VoZAdditions.h"
#include "Mac/Common/Gui/NSBundle+Icon.h"
#include "Mac/Common/Gui/NSBundle+Images.h"
#include "Mac/Common/Gui/ToolkitTranslations.h"
#include "Mac/Common/Resources/Nib.h"
#include "Mac/Common/tests/TempDir.h"

namespace {

namespace fs = std::filesystem;

// One application object for the whole test program, on the offscreen platform.
class GuiTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (QGuiApplication::instance()) return;
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static int argc = 1;
    static char name[] = "corv_common_gui_tests";
    static char* argv[] = {name, nullptr};
    static QGuiApplication application(argc, argv);
  }
};

corv::Bytes randomKey() {
  std::random_device random;
  corv::Bytes key(16);
  for (auto& byte : key) byte = static_cast<std::uint8_t>(random());
  return key;
}

corv::Bytes pngOf(int width, int height, QColor colour) {
  QImage image(width, height, QImage::Format_ARGB32);
  image.fill(colour);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return corv::Bytes(bytes.begin(), bytes.end());
}

void writeBytes(const fs::path& path, const corv::Bytes& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<std::streamsize>(bytes.size()));
}

void writeEnciphered(const fs::path& path, const corv::Bytes& plain, const corv::Bytes& key) {
  writeBytes(path, *VoZAdditions::_process1452Error(plain, key));
}

TEST_F(GuiTest, ImagesFromEncipheredResources) {
  corv::testing::TempDir dir;
  const auto key = randomKey();
  corv::Bundle bundle{"com.corvane.test", dir.path(), {}, {"fr"}};
  writeEnciphered(dir / "mouse.gnpx", pngOf(8, 6, Qt::red), key);
  writeEnciphered(dir / "mouse@2x.gnpx", pngOf(16, 12, Qt::red), key);
  writeEnciphered(dir / "pad.gnpx", pngOf(10, 10, Qt::blue), key);
  writeEnciphered(dir / "ring@2x.gnpx", pngOf(20, 14, Qt::green), key);
  writeEnciphered(dir / "text.gnpx", corv::Bytes{'n', 'o', 't', ' ', 'p', 'n', 'g'}, key);

  struct Row {
    const char* name;
    bool retina;
    std::vector<std::pair<QSize, QSize>> representations;  // (pixels, points)
  };
  const Row rows[] = {
      {"mouse", false, {{QSize(8, 6), QSize(8, 6)}}},
      {"mouse", true, {{QSize(16, 12), QSize(8, 6)}}},
      {"pad", true, {{QSize(10, 10), QSize(10, 10)}}},  // no 2x variant: the plain one
      {"ring@2x", false, {{QSize(20, 14), QSize(20, 14)}, {QSize(20, 14), QSize(10, 7)}}},
  };
  for (const auto& row : rows) {
    auto image = CorvaneAdditions2::XimageNamedRetina(bundle, row.name, row.retina, key, 0);
    ASSERT_TRUE(image) << row.name;
    ASSERT_EQ(image->representations.size(), row.representations.size()) << row.name;
    for (std::size_t i = 0; i < row.representations.size(); ++i) {
      EXPECT_EQ(image->representations[i].bitmap.size(), row.representations[i].first) << row.name;
      EXPECT_EQ(image->representations[i].pointSize, row.representations[i].second) << row.name;
    }
    EXPECT_EQ(image->size(), row.representations.front().second);
  }
  EXPECT_EQ(CorvaneAdditions2::XimageNamed(bundle, "mouse", key, 0)->representations[0].bitmap.pixelColor(0, 0),
            QColor(Qt::red));
  EXPECT_FALSE(CorvaneAdditions2::XimageNamed(bundle, "missing", key, 0));
  EXPECT_FALSE(CorvaneAdditions2::XimageNamed(bundle, "text", key, 0));
  EXPECT_FALSE(CorvaneAdditions2::XimageNamed(bundle, "mouse", randomKey(), 0));  // another key
}

TEST_F(GuiTest, InterfaceArchivesByLocalization) {
  corv::testing::TempDir dir;
  const auto key = randomKey();
  corv::Bundle bundle{"com.corvane.test", dir.path(), {}, {"de"}};
  writeEnciphered(dir / "Base.lproj/XX_PView.binx", corv::Bytes{'b', 'a', 's', 'e'}, key);
  writeEnciphered(dir / "de.lproj/XX_PView.binx", corv::Bytes{'d', 'e'}, key);
  writeEnciphered(dir / "Base.lproj/XX_PHostView.binx", corv::Bytes{'h', 'o', 's', 't'}, key);
  writeEnciphered(dir / "Base.lproj/XX_Versions.binx/Xkeyedobjects-110000.binx", corv::Bytes{'1', '1'}, key);
  writeEnciphered(dir / "Base.lproj/XX_Versions.binx/Xkeyedobjects-130000.binx", corv::Bytes{'1', '3'}, key);

  auto nib = CorvaneAdditions2::XnibNamed(bundle, "XX_PView", key, 120000);
  ASSERT_TRUE(nib);
  EXPECT_EQ(nib->data, (corv::Bytes{'d', 'e'}));
  EXPECT_EQ(nib->name, "XX_PView");
  EXPECT_EQ(nib->bundleIdentifier, "com.corvane.test");
  EXPECT_EQ(CorvaneAdditions2::XnibNamed(bundle, "XX_PHostView", key, 120000)->data, (corv::Bytes{'h', 'o', 's', 't'}));
  EXPECT_EQ(CorvaneAdditions2::XnibNamed(bundle, "XX_Versions", key, 120601)->data, (corv::Bytes{'1', '1'}));
  EXPECT_FALSE(CorvaneAdditions2::XnibNamed(bundle, "XX_Versions", key, 101200));
  EXPECT_FALSE(CorvaneAdditions2::XnibNamed(bundle, "XX_Missing", key, 120000));
  // Under another key the archive does not decipher (now and then a wrong key happens to
  // end in valid padding: then it deciphers to something else).
  const auto wrongKey = CorvaneAdditions2::XnibNamed(bundle, "XX_PView", randomKey(), 120000);
  EXPECT_TRUE(!wrongKey || wrongKey->data != (corv::Bytes{'d', 'e'}));
}

std::optional<corv::ApplicationBundle> applicationWithIcon(const fs::path& folder, const std::string& id,
                                                           const std::string& icon) {
  const fs::path file = folder / "applications" / (id + ".desktop");
  fs::create_directories(file.parent_path());
  std::ofstream(file) << "[Desktop Entry]\nType=Application\nName=App\nExec=app\n" << (icon.empty() ? "" : "Icon=" + icon + "\n");
  return corv::ApplicationBundle::atPath(file);
}

TEST_F(GuiTest, ApplicationIconsFromFilesAndTheThemeCachedPerIdentifier) {
  corv::testing::TempDir dir;
  writeBytes(dir / "blue.png", pngOf(64, 64, Qt::blue));
  writeBytes(dir / "icons/hicolor/48x48/apps/corvane-test-app.png", pngOf(48, 48, Qt::green));
  std::ofstream(dir / "icons/hicolor/index.theme")
      << "[Icon Theme]\nName=Hicolor\nDirectories=48x48/apps\n\n[48x48/apps]\nSize=48\nContext=Applications\nType=Threshold\n";
  QIcon::setThemeSearchPaths({QString::fromStdString((dir / "icons").string())});
  QIcon::setThemeName("hicolor");

  auto fromFile = applicationWithIcon(dir.path(), "com.corvane.icon.file", (dir / "blue.png").string());
  ASSERT_TRUE(fromFile);
  auto icon = CorvaneAdditions::bundleIconWithSize(*fromFile, 32);
  ASSERT_TRUE(icon);
  EXPECT_EQ(icon->size(), QSize(32, 32));
  EXPECT_EQ(icon->pixelColor(16, 16), QColor(Qt::blue));
  EXPECT_EQ(CorvaneAdditions::bundleIconWithSize(*fromFile, 64)->size(), QSize(32, 32));  // the first size is kept

  auto fromTheme = applicationWithIcon(dir.path(), "com.corvane.icon.theme", "corvane-test-app");
  ASSERT_TRUE(fromTheme);
  auto themed = CorvaneAdditions::bundleIcon(*fromTheme);
  ASSERT_TRUE(themed);
  EXPECT_EQ(themed->size(), QSize(24, 24));
  EXPECT_EQ(themed->pixelColor(12, 12), QColor(Qt::green));

  auto none = applicationWithIcon(dir.path(), "com.corvane.icon.none", "");
  EXPECT_FALSE(CorvaneAdditions::bundleIconWithSize(*none, 32));
  auto unknown = applicationWithIcon(dir.path(), "com.corvane.icon.unknown", "no-such-icon-anywhere");
  EXPECT_FALSE(CorvaneAdditions::bundleIconWithSize(*unknown, 32));
  auto anonymous = *fromFile;
  anonymous.identifier.clear();
  EXPECT_FALSE(CorvaneAdditions::bundleIconWithSize(anonymous, 32));
}

TEST_F(GuiTest, ClipboardSavedAndRestored) {
  QClipboard* clipboard = QGuiApplication::clipboard();
  ASSERT_NE(clipboard, nullptr);
  const QByteArray binary("\x00\x01\xfe\xff", 4);
  auto* original = new QMimeData;
  original->setData("text/plain", "copied text");
  original->setData("application/x-corvane-test", binary);
  clipboard->setMimeData(original);

  const auto saved = SaveAndRestore::save(*clipboard);
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_EQ(clipboard->text(), "copied text");  // saving changes nothing

  clipboard->setText("the mouse's own paste");
  SaveAndRestore::restore(*clipboard, saved);
  const QMimeData* restored = clipboard->mimeData();
  ASSERT_NE(restored, nullptr);
  EXPECT_EQ(restored->data("text/plain"), "copied text");
  EXPECT_EQ(restored->data("application/x-corvane-test"), binary);
  EXPECT_TRUE(restored->formats().contains("application/x-corvane-test"));

  clipboard->clear();
  EXPECT_TRUE(SaveAndRestore::save(*clipboard).empty());
  clipboard->setText("left over");
  SaveAndRestore::restore(*clipboard, {});
  EXPECT_TRUE(clipboard->text().isEmpty());
}

// The toolkit's own words (a text's context menu's Copy) in the session's language, from the
// system's Qt translations: Japanese for a Japanese session, the Chinese of the suite's
// identifier's script and region; a folder without the language's file leaves them English.
TEST_F(GuiTest, TheToolkitsOwnWordsComeInTheSessionsLanguage) {
  if (!fs::exists(fs::path(corv::ToolkitTranslations::systemFolder().toStdString()) / "qtbase_ja.qm"))
    GTEST_SKIP() << "the system has no Qt translations (qt6-translations-l10n)";
  const corv::testing::TempDir empty;
  struct Case {
    const char* locale;
    QString folder;
    const char* copy;  // the word for "&Copy", or null for none loaded
  };
  const Case cases[] = {
      {"ja_JP", corv::ToolkitTranslations::systemFolder(), "\u30b3\u30d4\u30fc(&C)"},
      {"zh-Hans_CN", corv::ToolkitTranslations::systemFolder(), "\u590d\u5236(&C)"},
      {"ja_JP", QString::fromStdString(empty.path().string()), nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.locale) + " from " + c.folder.toStdString());
    QTranslator* loaded =
        corv::ToolkitTranslations::install(*QGuiApplication::instance(), corv::Locale(c.locale), c.folder);
    const QString copy = QCoreApplication::translate("QWidgetTextControl", "&Copy");
    if (c.copy) {
      EXPECT_NE(loaded, nullptr);
      EXPECT_EQ(copy.toStdString(), c.copy);
    } else {
      EXPECT_EQ(loaded, nullptr);
      EXPECT_EQ(copy.toStdString(), "&Copy");
    }
    if (loaded) {
      QCoreApplication::removeTranslator(loaded);
      delete loaded;
    }
  }
}

}  // namespace
