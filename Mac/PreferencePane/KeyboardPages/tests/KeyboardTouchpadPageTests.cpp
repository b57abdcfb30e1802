// The keyboard with a built-in touchpad over the fake agent: the nine entries it adds to
// the family's settings (the pointer speed truncated), its touchpad settings read back,
// the gesture scenes on a recording player (the natural twins, nothing off the touchpad
// tab, a looping scene not restarted), the player and the faded key picture and channel
// light by tab, and the restore that clears the F keys first.

#include <gtest/gtest.h>

#include <QCursor>

#include "Mac/PreferencePane/KeyboardPages/KeyboardTouchpadPage.h"
#include "Mac/PreferencePane/KeyboardPages/tests/CataloguePageOnFakeAgent.h"
#include "Mac/PreferencePane/Pages/PageFades.h"
#include "Mac/PreferencePane/Helpers/PaneStrings.h"

namespace prefpane::testing {
namespace {

using prefpane::GestureAnimationPlayer;
using keyboardpages::KeyboardTouchpadPage;

// Writes down the scenes it is asked to loop.
class RecordingAnimationPlayer final : public GestureAnimationPlayer {
 public:
  // The scenes go into the fixture's list and not into the player, so they can be read after the
  // player stops. The widget belongs to its parent; the QPointer turns null if the parent deletes
  // it first.
  RecordingAnimationPlayer(QWidget* parent, std::vector<QString>& started) : widget_(new QWidget(parent)), started_(started) {}
  QWidget* widget() override { return widget_; }
  // Ready from the start, so the page can ask for scenes at once and no animation file is needed.
  bool loaded() const override { return true; }
  void loadAnimationsAtURL(const std::filesystem::path&) override {}
  bool looping() const override { return current_.has_value(); }
  std::optional<QString> currentAnimation() const override { return current_; }
  // Notes every call, even for the scene that is already looping. A needless restart by the page
  // therefore shows as one more entry.
  void startLoopingAnimation(const QString& scene) override {
    current_ = scene;
    started_.push_back(scene);
  }
  // Clears the current scene but not the list, so looping() turns false and the history stays.
  void stop() override { current_.reset(); }

 private:
  QPointer<QWidget> widget_;
  std::vector<QString>& started_;
  std::optional<QString> current_;
};

class KeyboardTouchpad : public CataloguePageOnFakeAgent {
 protected:
  void SetUp() override {
    // Set before the base fixture's SetUp and before a page exists, so the page is built with the
    // recording player.
    players.gestureAnimations = [this](QWidget* parent) {
      return std::make_unique<RecordingAnimationPlayer>(parent, started);
    };
    CataloguePageOnFakeAgent::SetUp();
  }
  // Returns nothing because gtest's ASSERT macros need a void function; the page comes back
  // through the member. Calls made while opening are dropped, so each test counts only its own
  // writes.
  void open(const plist::Dictionary& settings) {
    page = openOn<KeyboardTouchpadPage>({0x6B353}, settings);
    ASSERT_NE(page, nullptr);
    clearAgentCalls();
  }
  void showTab(int index) {
    page->clickOnButtonRow(index);
    driver.settle(2000);
  }
  // Selects the item and then reports the change by hand, so the page handles it as a choice made
  // by the user.
  void pick(const char* outlet, int item) {
    page->choice(outlet)->selectItemAtIndex(item);
    page->valueChanged(page->choice(outlet));
  }
  // Looks for a part of a line, so a short text such as "analytics: trackpad" covers all the
  // reports that begin that way.
  bool logged(const std::string& text) const {
    for (const auto& line : log.lines)
      if (line.text.find(text) != std::string::npos) return true;
    return false;
  }
  std::vector<QString> started;
  KeyboardTouchpadPage* page = nullptr;
};

TEST_F(KeyboardTouchpad, EveryWriteAddsTheNineEntriesWithThePointerSpeedTruncated) {
  open({{"scrollDirectionNatural", true}, {"6501Scroll2FingerVert", false}, {"trackingSpeed", 50.7},
        {"useFKeysAsStandard", 1}, {"hostsInfo", plist::Array{}}});
  // Item 1 stands for natural in the direction choice, but for off in the scrolling choices. The
  // horizontal entry is not among the settings at all and still has to land on item 1.
  EXPECT_EQ(page->choice("scrollDirectionIndexOutlet")->selectedIndex(), 1);
  EXPECT_EQ(page->choice("verticalScrollingIndexOutlet")->selectedIndex(), 1);
  EXPECT_EQ(page->choice("horizontalScrollingIndexOutlet")->selectedIndex(), 1) << "a missing key reads as off";
  EXPECT_DOUBLE_EQ(page->pointerSpeed(), 50.7);
  EXPECT_TRUE(KeyboardControllerBase::checkboxIsOn(page->useFKeysAsStandardOutlet));
  EXPECT_FALSE(logged("analytics: trackpad")) << "filling reports nothing";

  // Item 0 is on, so this one choice must write 6501TapGestures as true, and the other entries go
  // along in the same single write.
  pick("tapToClickIndexOutlet", 0);
  const auto writes = settingsWrites();
  ASSERT_EQ(writes.size(), 1u);
  const plist::Dictionary& written = writes[0];
  // 50.7 becomes 50 and not 51, and is stored as an integer, while the page itself still holds the
  // fraction.
  EXPECT_EQ(written.getInteger("trackingSpeed", -1), 50);
  EXPECT_TRUE(written.get("trackingSpeed")->isInteger());
  EXPECT_TRUE(written.getBool("scrollDirectionNatural"));
  // The fallback is true here, so an entry missing from the write fails the check instead of
  // passing for off.
  EXPECT_FALSE(written.getBool("6501Scroll2FingerVert", true));
  EXPECT_FALSE(written.getBool("6501Scroll2FingerHoriz", true));
  EXPECT_TRUE(written.getBool("6501TapGestures"));
  for (const char* on : {"6501Click1Finger", "6501Click2Finger", "6501Zoom2FingerStateless"})
    EXPECT_TRUE(written.getBool(on)) << on;
  EXPECT_TRUE(written.getBool("useFKeysAsStandard"));
  EXPECT_NE(written.get("hostsInfo"), nullptr) << "the family's settings pass through";
  EXPECT_TRUE(logged("analytics: trackpad_tap_to_click true"));

  page->setPointerSpeed(61.4);
  EXPECT_EQ(settingsWrites().back().getInteger("trackingSpeed", -1), 61) << "a move of the slider is written";
  EXPECT_TRUE(logged("analytics: trackpad_pointer_speed 61"));
}

TEST_F(KeyboardTouchpad, GestureScenesPlayTheirNaturalTwinsOnTheTouchpadTabOnly) {
  open({{"scrollDirectionNatural", true}});
  // Being the current page is not enough to start a scene; the touchpad tab has to be open too.
  page->becameCurrentView(true);
  EXPECT_TRUE(started.empty()) << "nothing on the keys tab";

  showTab(1);
  ASSERT_FALSE(started.empty());
  // Opening the tab starts the first zone's scene without any hover, in its natural form because
  // of the stored direction.
  EXPECT_EQ(started.back(), "GestureUpDownNatural");
  EXPECT_TRUE(page->zones().front()->isActive());
  ASSERT_NE(page->player(), nullptr);
  EXPECT_FALSE(page->player()->widget()->isHidden());
  // The key picture is faded to nothing under the player, so its opacity is what tells the tabs
  // apart.
  EXPECT_EQ(PageFades::opacity(page->sideDeviceImage), 0.0);

  const std::size_t before = started.size();
  // Zone 1 asks for the scene that is already looping. Starting it again would make the animation
  // jump back under a pointer that has only moved.
  page->imageViewWasHoveredForTag(1);
  EXPECT_EQ(started.size(), before) << "the looping scene is not restarted";
  page->imageViewWasHoveredForTag(2);
  EXPECT_EQ(started.back(), "GestureLeftRightNatural");
  page->imageViewWasHoveredForTag(3);
  EXPECT_EQ(started.back(), "GestureUpDownNatural") << "scrolling up or down plays the up-and-down scroll";
  page->imageViewWasHoveredForTag(4);
  EXPECT_EQ(started.back(), "GestureTap");

  // Switches the direction away from natural. The tap scene is playing at this point, so the next
  // hover has to start a scene, and it must be the plain one.
  pick("scrollDirectionIndexOutlet", 0);
  page->imageViewWasHoveredForTag(1);
  EXPECT_EQ(started.back(), "GestureUpDown");

  page->becameCurrentView(false);
  EXPECT_FALSE(page->player()->looping());
  showTab(0);
  EXPECT_TRUE(page->player()->widget()->isHidden());
  EXPECT_EQ(PageFades::opacity(page->sideDeviceImage), 1.0);
  // Counted again on the keys tab, so that the hover after it is measured by itself.
  const std::size_t onKeys = started.size();
  page->imageViewWasHoveredForTag(2);
  EXPECT_EQ(started.size(), onKeys);
}

// The light of the channel in use lies under the touchpad tab's player: hosts that come
// while that tab shows leave it faded out, and the keys tab fades it in again.
TEST_F(KeyboardTouchpad, TheChannelLightInUseStaysFadedOutUnderThePlayerWhenTheHostsComeAgain) {
  // One paired host, first in the list and in use, so the first channel's light is the one that
  // should be lit.
  const plist::Array hosts{plist::Value::dict({{"Name", "Studio"}, {"HostIsPaired", true}, {"IsCurrentHost", true}, {"BusType", 1}})};
  open({{"hostsInfo", plist::Value(hosts)}});
  ASSERT_FALSE(page->bKeys.empty());
  QWidget* light = page->bKeys.front();
  page->dictPreferences.set("hostsInfo", plist::Value(hosts));
  page->refreshRows();
  driver.settle(200);
  ASSERT_FALSE(light->isHidden());
  EXPECT_EQ(PageFades::opacity(light), 1.0);

  showTab(1);
  // Sends the hosts again while the player shows. Refreshing the rows lights the channel in use,
  // and that must not undo the fade.
  EXPECT_EQ(PageFades::opacity(light), 0.0);
  page->dictPreferences.set("hostsInfo", plist::Value(hosts));
  page->refreshRows();
  driver.settle(200);
  // The light stays shown and only its opacity is zero, so going back to the keys tab needs no
  // more than a fade.
  EXPECT_FALSE(light->isHidden());
  EXPECT_EQ(PageFades::opacity(light), 0.0) << "the light shows over the player";

  showTab(0);
  EXPECT_EQ(PageFades::opacity(light), 1.0);
}

TEST_F(KeyboardTouchpad, AnOpenedPopupPlaysTheSceneOfTheZoneUnderThePointer) {
  open({});
  // The fourth zone, at index 3, is the one with hover tag 4 and the tap scene.
  corv::ImageViewHover* tap = page->zones().at(3);
  const QPoint over = tap->mapToGlobal(tap->rect().center());
  QCursor::setPos(over);
  // The test needs the real pointer over the zone, so it is skipped where setting the position has
  // no effect.
  if (QCursor::pos() != over) GTEST_SKIP() << "this platform plugin cannot place the pointer";
  CorvanePopupButtonView* popup = page->choice("scrollDirectionIndexOutlet");
  ASSERT_NE(popup, nullptr);
  popup->click();
  EXPECT_FALSE(tap->isActive()) << "nothing off the touchpad tab";
  EXPECT_TRUE(started.empty());
  // A second click closes the popup again, so the click on the touchpad tab opens it afresh.
  popup->click();

  showTab(1);
  ASSERT_TRUE(page->zones().front()->isActive());
  popup->click();
  ASSERT_NE(popup->popupView(), nullptr);
  // The first zone was active until now. The opened popup hands over to the zone under the pointer
  // although no hover was reported to the page.
  EXPECT_TRUE(tap->isActive());
  EXPECT_FALSE(page->zones().front()->isActive());
  ASSERT_FALSE(started.empty());
  EXPECT_EQ(started.back(), "GestureTap");
  popup->click();
}

TEST_F(KeyboardTouchpad, RestoreClearsTheFKeysFirstAndWithoutTheAgentOnlyTheCheckbox) {
  open({{"useFKeysAsStandard", true}});
  NoAgentLink noAgent;
  auto unreachable = unreachableTwinOf(*page, noAgent.services);
  ASSERT_NE(unreachable, nullptr);
  // Gives the twin the checked box directly, as it has no agent to read it from. Without this the
  // box could be off before the restore and prove nothing.
  unreachable->setAllPreferencesForProfilePath(plist::Dictionary{{"useFKeysAsStandard", true}}, "");
  ASSERT_TRUE(KeyboardControllerBase::checkboxIsOn(unreachable->useFKeysAsStandardOutlet));
  unreachable->restoreDefaultSettings();
  EXPECT_FALSE(KeyboardControllerBase::checkboxIsOn(unreachable->useFKeysAsStandardOutlet));
  EXPECT_TRUE(plainWrites(0x6B353).empty());

  page->restoreDefaultSettings();
  const auto writes = plainWrites(0x6B353);
  ASSERT_FALSE(writes.empty());
  // Only the first write is compared, as more may follow in the restore. It must hold the F keys'
  // entry alone.
  EXPECT_EQ(writes.front(), (plist::Dictionary{{"useFKeysAsStandard", false}}));
}

// The tags run from 4 to 17, which makes the 14 keys. A table counted from 1 would shift each key
// to another control.
TEST_F(KeyboardTouchpad, FourteenKeysFromTagFourWithTheirControls) {
  open({});
  EXPECT_EQ(page->fnHotSpotArray.size(), 14u);
  EXPECT_EQ(page->hotspotOutlet("FnF4")->HotspotTag, 4);
  EXPECT_EQ(page->dictHotspotTagToControlID.at(13), 0xBE);
  EXPECT_EQ(page->dictHotspotTagToControlID.at(17), 0xD4);
  EXPECT_EQ(page->hoplineRows.size(), 3u);
  EXPECT_EQ(page->hoplineRows[0]->parentWidget(), page->tabViewOutlet->widget(2)) << "channels on the third tab";
}

// A key of the picture that the keyboard itself does not report (the agent's "controlIDs"
// lacks it) opens no assignment popup: its tip says it cannot be assigned, on hover and on
// a click; the keys it reports open their popup as before.
TEST_F(KeyboardTouchpad, AKeyTheKeyboardLacksCannotBeAssigned) {
  plist::Array reported;
  // Thirteen of the fourteen controls. The one left out is 0xD6, so exactly one key of the picture
  // has no control on this keyboard.
  for (std::int64_t id : {0xC7, 0xC8, 0xE4, 0xE5, 0xE6, 0xE7, 0xE8, 0xE9, 0xBE, 0xD5, 0xBD, 0xBA, 0xD4})
    reported.push_back(plist::Value(id));
  open({{"controlIDs", reported}});
  CorvaneHotspotProtocol* missing = page->hotspotOutlet("FnF4");
  ASSERT_NE(missing, nullptr);
  ASSERT_FALSE(page->controlIsOnDevice(0xD6));
  page->hotspotEntered(missing);
  EXPECT_EQ(page->hoverTip->text(),
            paneLocalizedString(page->editorServices().resources, KeyboardWithHotspotsBaseController::kKeyCannotBeAssigned));
  // Selecting goes past the mouse and straight to the page's handler. The refusal must come from
  // there, not from the hotspot ignoring clicks.
  page->hotspotSelected(missing);
  driver.settle(200);
  EXPECT_EQ(page->assignmentPopupViewController(), nullptr) << "no popup for a key the keyboard lacks";
  // isVisibleTo asks only about the widgets up to the page's view, so the answer does not depend
  // on the window being on screen.
  EXPECT_TRUE(page->hoverTipView->isVisibleTo(page->view()));
  EXPECT_EQ(page->hoverTip->text(),
            paneLocalizedString(page->editorServices().resources, KeyboardWithHotspotsBaseController::kKeyCannotBeAssigned));

  CorvaneHotspotProtocol* present = page->hotspotOutlet("FnF5");
  // The first key is left before the next is entered, so the tip read afterwards belongs to the
  // second key.
  page->hotspotExited(missing);
  page->hotspotEntered(present);
  EXPECT_NE(page->hoverTip->text(),
            paneLocalizedString(page->editorServices().resources, KeyboardWithHotspotsBaseController::kKeyCannotBeAssigned));
  page->hotspotSelected(present);
  driver.settle(200);
  EXPECT_NE(page->assignmentPopupViewController(), nullptr) << "a key it reports opens its popup";
}

}  // namespace
}  // namespace prefpane::testing
