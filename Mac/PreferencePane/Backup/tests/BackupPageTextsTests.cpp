// The backup pages' texts: those of the resources and the control texts the pages are
// handed, read before any sheet places a page, and pages made without control texts refused.

#include <gtest/gtest.h>

#include <stdexcept>

#include "Mac/CorvUIControls/tests/TableUIStrings.h"
#include "Mac/Common/Resources/ResourceKey.h"
#include "Mac/PreferencePane/Backup/BackupPages.h"
#include "Mac/PreferencePane/Backup/MoreSettingsBackups.h"
#include "Mac/PreferencePane/Backup/MoreSettingsBackupsSignedOut.h"
#include "Mac/PreferencePane/Helpers/PaneResources.h"
#include "Mac/PreferencePane/tests/ControlTexts.h"
#include "Mac/PreferencePane/tests/KeylessResources.h"
#include "Mac/PreferencePane/tests/RecordedLinks.h"
#include "Platform/runloop/ManualRunLoop.h"

namespace prefpane::testing {
namespace {

// The pages show the texts of the resources they are handed: here the Japanese ones.
TEST(BackupPageTexts, ComeFromTheResourcesThePagesAreHanded) {
  const PaneResources japanese(CORV_PREFPANE_RESOURCES_DIR, corv::readResourceKeyFile(CORV_RESOURCE_KEY_FILE),
                               corv::BrandDomains{}, corv::Locale("ja_JP"));
  ASSERT_TRUE(japanese.hasKey()) << CORV_RESOURCE_KEY_FILE;
  runloop::ManualRunLoop loop;
  const BackupPages pages(nullptr, japanese, prefpane::testing::unreadLinks().links, installedControlTexts(), loop);
  EXPECT_EQ(MoreSettingsBackups(pages).settingsItemName(), "\u30d0\u30c3\u30af\u30a2\u30c3\u30d7");
  MoreSettingsBackupsSignedOut signedOut(pages);
  EXPECT_EQ(signedOut.loginButton()->attributedTitle().string(), QString::fromUtf8("\u30b5\u30a4\u30f3\u30a4\u30f3"));
}

// The backup pages hand the texts they are made with to their views as they make them: the
// signed-out page's linked text takes its colours from them before any sheet places the
// page. Pages made without them are refused.
TEST(BackupPageTexts, TheSignedOutPageReadsTheTextsItIsHandedBeforeItIsPlaced) {
  struct MarkedColours : TableUIStrings {
    std::optional<QString> hex(const QColor&) const override { return QStringLiteral("#0A0B0C"); }
  };
  auto texts = std::make_shared<MarkedColours>();
  runloop::ManualRunLoop loop;
  const BackupPages pages(nullptr, keylessResources(), prefpane::testing::unreadLinks().links, texts, loop);
  EXPECT_EQ(&pages.loop(), &loop) << "pages without a window run on the loop they are handed";
  MoreSettingsBackupsSignedOut signedOut(pages);
  QWidget* view = signedOut.view();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->parentWidget(), nullptr) << "no sheet holds the page yet";
  EXPECT_EQ(&corv::ui::UIStrings::of(*view), texts.get());
  const QString shown = signedOut.createIdLinkTxt()->shownPage();
  EXPECT_TRUE(shown.contains(QStringLiteral("#0A0B0C"))) << shown.toStdString();

  EXPECT_THROW(BackupPages(nullptr, keylessResources(), prefpane::testing::unreadLinks().links, nullptr, loop),
               std::invalid_argument);
}

}  // namespace
}  // namespace prefpane::testing
