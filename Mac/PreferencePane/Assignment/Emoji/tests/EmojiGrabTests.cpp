// Pictures of the emoji pickers as they are drawn, for a person to look at: the emoji
// search's results, a group's tab and the WeChat grid.

#include <gtest/gtest.h>

#include <QTest>

#include "Mac/PreferencePane/Assignment/Emoji/EmojiAssignmentViewController.h"
#include "Mac/PreferencePane/Assignment/Emoji/WeChat/WeChatEmojiAssignmentViewController.h"
#include "Mac/PreferencePane/Assignment/Emoji/tests/BuiltResources.h"
#include "Mac/PreferencePane/Assignment/tests/EditorHost.h"
#include "Mac/PreferencePane/Helpers/PrefDeviceModel.h"
#include "Mac/PreferencePane/tests/PageGrabs.h"

namespace prefpane::testing {
namespace {

// Both emoji editors are filled from one EditorHost, brought into the state to be pictured, and
// saved through savePageGrab. Posted events are delivered before each picture, as layout and
// repaint requests still in the queue would otherwise be missing from it.
TEST(EmojiGrabs, SearchGroupTabAndWeChatGrid) {
  BuiltResources resources;
  EditorHost host;
  EmojiAssignmentViewController emoji(627, std::make_shared<PrefDeviceModel>(), 0x53, resources.resources(), host.loop, nullptr);
  emoji.setDelegate(&host);
  emoji.populateContents();
  emoji.view()->show();
  emoji.emojiSectionsControl()->setSelectedSegment(3);
  QCoreApplication::sendPostedEvents();
  EXPECT_GT(savePageGrab(emoji.view(), "emoji-picker-group-tab"), 4u);

  // The field is given the focus through the editor's own handler before the keys are sent, so
  // that the editor is in its search state when "heart" arrives.
  emoji.corvaneSearchFieldBecomeFirstResponder(emoji.emojiSearchField());
  QTest::keyClicks(emoji.emojiSearchField(), "heart");
  QCoreApplication::sendPostedEvents();
  EXPECT_GT(savePageGrab(emoji.view(), "emoji-picker-search"), 4u);

  // The default for task 628 is put in before populateContents, which asks the host for it; the
  // grid can then open with the [Heart] item selected.
  host.defaults[628] = plist::Dictionary{{"emojidata", "[Heart]"}, {"emojidataname", "Heart"}};
  WeChatEmojiAssignmentViewController wechat(628, std::make_shared<PrefDeviceModel>(), 0x53, host.loop, nullptr,
                                             corv::Locale("en_US"));
  wechat.setDelegate(&host);
  wechat.populateContents();
  wechat.view()->show();
  QCoreApplication::sendPostedEvents();
  EXPECT_GT(savePageGrab(wechat.view(), "wechat-picker-grid"), 4u);
}

}  // namespace
}  // namespace prefpane::testing
