// The Bluetooth report page made alone over the fake agent: the texts it is handed reach its
// view as it is made, and a page made without them is refused.

#include <stdexcept>

#include "Mac/CorvUIControls/tests/TableUIStrings.h"
#include "Mac/PreferencePane/MoreSettings/BluetoothReportViewController.h"
#include "Mac/PreferencePane/MoreSettings/tests/MoreSettingsOnFakeAgent.h"

namespace prefpane::testing {
namespace {

class BluetoothReportPage : public MoreSettingsOnFakeAgent {};

// The Bluetooth report page hands the texts it is made with to its view as it makes it: its
// linked texts take their colours from them before any sheet places the page. A page made
// without them is refused.
TEST_F(BluetoothReportPage, TheBluetoothPageReadsTheTextsItIsHandedBeforeItIsPlaced) {
  struct MarkedColours : TableUIStrings {
    std::optional<QString> hex(const QColor&) const override { return QStringLiteral("#0A0B0C"); }
  };
  auto texts = std::make_shared<MarkedColours>();
  BluetoothReportViewController::Context context;
  context.loop = &loop;
  context.link = windowLink.get();
  context.isJapaneseLocale = [] { return false; };
  context.openLink = [](const QUrl&) { return false; };
  context.controlTexts = texts;
  BluetoothReportViewController bluetooth(context, prefpane::testing::keylessResources());
  QWidget* view = bluetooth.view();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->parentWidget(), nullptr) << "no sheet holds the page yet";
  EXPECT_EQ(&corv::ui::UIStrings::of(*view), texts.get());
  for (CorvaneWebKitTextField* field :
       {bluetooth.explanationField(), bluetooth.privacyPolicyTextField(), bluetooth.faqTextField()})
    EXPECT_TRUE(field->shownPage().contains(QStringLiteral("#0A0B0C"))) << field->shownPage().toStdString();

  context.controlTexts.reset();
  EXPECT_THROW(BluetoothReportViewController(context, prefpane::testing::keylessResources()), std::invalid_argument);
}

}  // namespace
}  // namespace prefpane::testing
