// Emoji tasks: default emoji and names by task and locale, typing by paste with the
// user's clipboard put back on the main loop's fake clock, and the picker's chord.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "Mac/Daemon/actions/EmojiActions.h"
#include "Mac/Daemon/actions/tests/ActionRig.h"
#include "Platform/runloop/ManualRunLoop.h"

namespace actions_testing {
namespace {

using namespace std::chrono_literals;
using Lines = std::vector<std::string>;

class EmojiActions : public ActionRig {};

TEST_F(EmojiActions, DefaultsByTaskAndLocale) {
  struct Row {
    std::int32_t task;
    const char* locale;
    const char* text;
    const char* name;
  } rows[] = {
      {219, "en_US", "\U0001F604", "grinning face with smiling eyes"},
      {220, "fr_FR", "\U0001F602", "visage avec des larmes de joie"},
      {220, "pt_BR", "\U0001F602", "face with tears of joy"},
      {217, "ja_JP", "\U0001F60D", "ハート形の目の笑顔"},
      {218, "de_DE", "\U0001F62D", "Laut weinendes Gesicht"},
      {627, "zh_TW", "\U0001F600", "嘿嘿"},
      {999, "nl_NL", "\U0001F600", "lachend gezicht"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.task) + " " + row.locale);
    EXPECT_EQ(QBEmojiDaemonAction::defaultAssignmentDataForTaskInLocale(row.task, row.locale),
              plist::Value::dict({{"name", "emojidata"}, {"emojidata", row.text}, {"emojidataname", row.name}}));
  }
  struct Sticker {
    std::int32_t task;
    const char* locale;
    const char* code;
    const char* name;
  } stickers[] = {
      {628, "zh_CN", "[微笑]", "微笑"}, {628, "en", "[Smile]", "Smile"}, {631, "zh_TW", "[耶]", "耶"},
      {632, "fr_FR", "[Facepalm]", "Facepalm"}, {633, "zh_CN", "", ""},
  };
  for (const Sticker& row : stickers) {
    SCOPED_TRACE(std::to_string(row.task) + " " + row.locale);
    EXPECT_EQ(QBWeChatEmojiDaemonAction::defaultAssignmentDataForTaskInLocale(row.task, row.locale),
              plist::Value::dict({{"name", "emojidata"}, {"emojidata", row.code}, {"emojidataname", row.name}}));
  }
}

TEST_F(EmojiActions, TypedByPasteAndTheClipboardComesBack) {
  clipboard->contents = {{"text/html", "<b>the user's own</b>"}, {"text/plain", "the user's own"}};
  const auto kept = clipboard->contents;
  const std::string text = "\U0001F604\U0001F602";  // two emoji, surrogate pairs in UTF-16
  auto action = classOf(219).newAction(actions);
  action->executeActionKeyPressWithData(plist::Value::dict({{"emojidata", text}}), nullptr, true, 0x104);
  action->executeActionKeyPressWithData({}, nullptr, false, 0);
  EXPECT_EQ(clipboard->texts, Lines{text});
  EXPECT_EQ(injector.lines, (Lines{"key 9 flags 0x40000 down", "key 9 flags 0x40000 up"}));
  loop.advance(499ms);
  EXPECT_NE(clipboard->contents, kept);
  loop.advance(1ms);
  EXPECT_EQ(clipboard->contents, kept);
  EXPECT_EQ(action->ctrlID(), 0x104);

  // No text: nothing typed, the clipboard untouched.
  injector.lines.clear();
  pressAndRelease(628, plist::Value());
  EXPECT_TRUE(injector.lines.empty());
  EXPECT_EQ(clipboard->texts.size(), 1u);
}

// A second press before the first put the clipboard back: the user's content, not the
// first emoji, comes back, once, half a second after the last paste.
TEST_F(EmojiActions, OverlappingPastesPutTheUsersClipboardBackOnce) {
  clipboard->contents = {{"text/plain", "the user's own"}};
  const auto kept = clipboard->contents;
  const auto press = [&](const std::string& text) {
    auto action = classOf(219).newAction(actions);
    action->executeActionKeyPressWithData(plist::Value::dict({{"emojidata", text}}), nullptr, true, 0x104);
    action->executeActionKeyPressWithData({}, nullptr, false, 0);
  };
  press("😄");
  loop.advance(300ms);
  press("😂");
  loop.advance(300ms);  // past the first paste's half second
  EXPECT_EQ(clipboard->texts, (Lines{"😄", "😂"}));
  EXPECT_EQ(clipboard->contents, (clipboard::Contents{{"text/plain;charset=utf-8", "😂"}}));
  loop.advance(200ms);
  EXPECT_EQ(clipboard->contents, kept);
  clipboard->contents = {{"text/plain", "copied later"}};
  loop.advance(2s);
  EXPECT_EQ(clipboard->contents, (clipboard::Contents{{"text/plain", "copied later"}}));

  // Once it is back, the next press keeps the clipboard as it is then.
  press("😀");
  loop.advance(500ms);
  EXPECT_EQ(clipboard->contents, (clipboard::Contents{{"text/plain", "copied later"}}));
}

// The action pastes with the paste state of the context it was made with: a paste of that
// state still due to put the clipboard back is one the action's paste overlaps.
TEST_F(EmojiActions, ThePressPastesWithThePasteStateOfItsContext) {
  clipboard->contents = {{"text/plain", "the user's own"}};
  const auto kept = clipboard->contents;
  ASSERT_TRUE(clipboardPaste.paste(injector, chords, "typed before", clipboard, &loop));
  loop.advance(300ms);
  auto action = classOf(219).newAction(actions);
  action->executeActionKeyPressWithData(plist::Value::dict({{"emojidata", "😄"}}), nullptr, true, 0x104);
  action->executeActionKeyPressWithData({}, nullptr, false, 0);
  loop.advance(500ms);
  EXPECT_EQ(clipboard->contents, kept);
}

// Something copied between two pastes is the user's content from then on: the second
// paste puts it back, not what the clipboard held before the first.
TEST_F(EmojiActions, ACopyBetweenPastesIsWhatComesBack) {
  clipboard->contents = {{"text/plain", "the user's own"}};
  pressAndRelease(219, plist::Value::dict({{"emojidata", "😄"}}));
  loop.advance(300ms);
  clipboard->contents = {{"text/plain", "copied in between"}};
  pressAndRelease(219, plist::Value::dict({{"emojidata", "😂"}}));
  loop.advance(300ms);  // past the first paste's half second
  EXPECT_EQ(clipboard->contents, (clipboard::Contents{{"text/plain;charset=utf-8", "😂"}}));
  loop.advance(200ms);
  EXPECT_EQ(clipboard->contents, (clipboard::Contents{{"text/plain", "copied in between"}}));
  loop.advance(2s);
  EXPECT_EQ(clipboard->contents, (clipboard::Contents{{"text/plain", "copied in between"}}));
}

// Something copied after the paste, before the half second is over, is the user's newest
// content: it stays (here as text, or as another computer's offer).
TEST_F(EmojiActions, ACopyAfterThePasteStaysOnTheClipboard) {
  clipboard->contents = {{"text/plain", "the user's own"}};
  pressAndRelease(219, plist::Value::dict({{"emojidata", "😄"}}));
  loop.advance(200ms);
  clipboard->contents = {{"text/plain", "copied after the paste"}};
  loop.advance(2s);
  EXPECT_EQ(clipboard->contents, (clipboard::Contents{{"text/plain", "copied after the paste"}}));

  pressAndRelease(219, plist::Value::dict({{"emojidata", "😂"}}));
  loop.advance(200ms);
  auto offer = std::make_shared<clipboard::Offer>();
  offer->types = {"UTF8_STRING"};
  offer->provide = [](const std::string&, clipboard::Reply reply) { reply(std::string("from afar")); };
  ASSERT_TRUE(clipboard->offer(offer));
  loop.advance(2s);
  EXPECT_TRUE(clipboard->offering());
  EXPECT_EQ(clipboard->save().offer, offer);
}

// Another computer's content offered on the clipboard (its data made only when pasted):
// the emoji is typed, and the offer comes back as an offer, its data never asked for.
TEST_F(EmojiActions, AnOfferOnTheClipboardComesBackWithoutItsData) {
  int asked = 0;
  auto offer = std::make_shared<clipboard::Offer>();
  offer->types = {"UTF8_STRING", "image/png"};
  offer->provide = [&](const std::string&, clipboard::Reply reply) {
    ++asked;
    reply(std::string("from afar"));
  };
  ASSERT_TRUE(clipboard->offer(offer));
  pressAndRelease(219, plist::Value::dict({{"emojidata", "😄"}}));
  EXPECT_EQ(clipboard->texts, Lines{"😄"});
  EXPECT_FALSE(clipboard->offering());
  loop.advance(500ms);
  EXPECT_TRUE(clipboard->offering());
  EXPECT_EQ(clipboard->save().offer, offer);
  EXPECT_EQ(asked, 0);
}

// A desktop whose clipboard cannot take the text: no Ctrl+V (it would paste what the
// clipboard held), the user's content untouched, and the no-op recorded.
TEST_F(EmojiActions, UnreachableClipboardPostsNoPaste) {
  clipboard->contents = {{"text/plain", "the user's own"}};
  clipboard->unreachable = true;
  clearRecordedNoOps();
  pressAndRelease(219, plist::Value::dict({{"emojidata", "😄"}}));
  loop.advance(1s);
  EXPECT_TRUE(injector.lines.empty());
  EXPECT_EQ(clipboard->contents, (clipboard::Contents{{"text/plain", "the user's own"}}));
  EXPECT_EQ(recordedNoOps(), Lines{"PasteText"});
}

TEST_F(EmojiActions, PickerByTheDesktopsChord) {
  pressAndRelease(221);
  EXPECT_EQ(injector.lines, (Lines{"key 47 flags 0x100000 down", "key 47 flags 0x100000 up"}));
  useDesktop("Sway");
  injector.lines.clear();
  pressAndRelease(221);
  EXPECT_TRUE(injector.lines.empty());
  EXPECT_EQ(recordedNoOps(), Lines{"EmojiPicker"});
  EXPECT_EQ(classOf(221).defaultAssignmentDataForTask(221), plist::Value::dict({{"name", "UnicodeEmojiMenu"}, {"path", ""}}));
}

}  // namespace
}  // namespace actions_testing
