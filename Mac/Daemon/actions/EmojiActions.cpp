#include "Mac/Daemon/actions/EmojiActions.h"

#include <array>

#include "Mac/Common/FoundationAdditions/NSLocale+CorvaneAdditions.h"
#include "Mac/Common/OtherAdditions/Trace.h"
#include "Mac/Daemon/actions/ActionClassOf.h"
#include "Mac/Daemon/actions/ActionPlatform.h"
#include "Mac/Daemon/actions/BuiltInActionClasses.h"
#include "Mac/Daemon/actions/ChordPosting.h"
#include "Mac/Daemon/actions/ClipboardPaste.h"
#include "Mac/Daemon/actions/LinuxDesktopCommands.h"
#include "Mac/Daemon/actions/QBActionRegistry.h"
#include "Platform/runloop/RunLoop.h"

namespace {

constexpr const char* kTag = "QBEmojiDaemonAction";

// Display names by locale: other locales, zh_CN, zh_TW, de_DE, es_ES, fr_FR, it_IT, ja_JP, nl_NL.
constexpr std::array<const char*, 9> kLocales{"", "zh_CN", "zh_TW", "de_DE", "es_ES", "fr_FR", "it_IT", "ja_JP", "nl_NL"};

struct DefaultEmoji {
  std::int32_t task;
  const char* emoji;
  std::array<const char*, 9> names;
};

constexpr DefaultEmoji kEmoji[] = {
    {217, "\U0001F60D",
     {"smiling face with heart-eyes", "心形眼笑脸", "心花怒放", "Lachendes Gesicht mit Herzaugen",
      "cara sonriente y ojos de corazón", "visage qui sourit avec les yeux en cœur",
      "faccina sorridente con occhi a forma di cuore", "ハート形の目の笑顔", "glimlachend gezicht met hartjesogen"}},
    {218, "\U0001F62D",
     {"loudly crying face", "大声哭泣的脸", "嚎啕大哭", "Laut weinendes Gesicht", "cara llorando a lágrima viva",
      "visage qui pleure à chaudes larmes", "faccina che piange a dirotto", "大声で泣く顔", "hard huilend gezicht"}},
    {219, "\U0001F604",
     {"grinning face with smiling eyes", "眯眼笑脸", "大笑", "Grinsendes Gesicht mit lächelnden Augen",
      "sonrisa amplia con ojos alegres", "visage au large sourire et aux yeux souriants",
      "faccina che ride con occhi sorridenti", "にこやかな目のニヤリ顔", "grijnzend gezicht met lachende ogen"}},
    {220, "\U0001F602",
     {"face with tears of joy", "笑哭", "喜極而泣", "Gesicht mit Freudentränen", "cara con lágrimas de alegría",
      "visage avec des larmes de joie", "faccina con lacrime di felicità", "うれし泣きの顔",
      "gezicht met tranen van vreugde"}},
    // 627 and every other task.
    {0, "\U0001F600",
     {"grinning face", "咧嘴笑脸", "嘿嘿", "Grinsendes Gesicht", "sonrisa amplia", "visage au large sourire",
      "faccina che ride", "ニヤリ顔", "lachend gezicht"}},
};

struct StickerCode {
  std::int32_t task;
  const char* english;
  const char* chinese;
};

constexpr StickerCode kStickers[] = {
    {628, "[Smile]", "[微笑]"}, {629, "[Wow]", "[哇]"},       {630, "[Sob]", "[流泪]"},
    {631, "[Yeah!]", "[耶]"},   {632, "[Facepalm]", "[捂脸]"},
};

AssignmentData emojiData(const std::string& text, const std::string& name) {
  return plist::Value::dict({{"name", "emojidata"}, {"emojidata", text}, {"emojidataname", name}});
}

std::string currentLocaleId(bool regionNeutral) {
  const corv::Locale locale = corv::Locale::current();
  return (regionNeutral ? CorvaneAdditions::regionNeutralLocaleIdentifier(locale)
                        : CorvaneAdditions::platformNeutralLocaleIdentifier(locale))
      .value_or("");
}

}  // namespace

bool pasteText(const ActionContext& context, const std::string& text) {
  return context.paste.paste(context.injector, context.chords, text, context.platform.clipboard, &context.loop);
}

AssignmentData QBEmojiDaemonAction::defaultAssignmentDataForTaskInLocale(std::int32_t taskId, std::string_view localeId) {
  const DefaultEmoji* chosen = &kEmoji[std::size(kEmoji) - 1];
  for (const DefaultEmoji& entry : kEmoji)
    if (entry.task == taskId) chosen = &entry;
  std::size_t column = 0;
  for (std::size_t i = 1; i < kLocales.size(); ++i)
    if (localeId == kLocales[i]) column = i;
  return emojiData(chosen->emoji, chosen->names[column]);
}

AssignmentData QBEmojiDaemonAction::defaultAssignmentDataForTask(std::int32_t taskId) {
  return defaultAssignmentDataForTaskInLocale(taskId, currentLocaleId(true));
}

void QBEmojiDaemonAction::executeActionKeyPressWithData(const AssignmentData& data, QBDravikDevice*, bool pressed,
                                                        std::int32_t controlId) {
  corv::trace(kTag, 3, "%s pressed: %d ", std::string(actionClass() ? actionClass()->name() : "emoji").c_str(),
              pressed ? 1 : 0);
  if (!pressed) return;
  ctrlID_ = controlId;
  const plist::Value* text = data.get("emojidata");
  if (!text || !text->asString() || !pasteText(context_, *text->asString())) corv::trace(kTag, 1, "-- nothing to type");
}

AssignmentData QBWeChatEmojiDaemonAction::defaultAssignmentDataForTaskInLocale(std::int32_t taskId,
                                                                               std::string_view localeId) {
  const bool chinese = localeId == "zh_CN" || localeId == "zh_TW";
  for (const StickerCode& sticker : kStickers) {
    if (sticker.task != taskId) continue;
    const std::string code = chinese ? sticker.chinese : sticker.english;
    return emojiData(code, code.substr(1, code.size() - 2));
  }
  return emojiData("", "");
}

AssignmentData QBWeChatEmojiDaemonAction::defaultAssignmentDataForTask(std::int32_t taskId) {
  return defaultAssignmentDataForTaskInLocale(taskId, currentLocaleId(false));
}

void QBEmojiAction::executeActionWithData(const ActionContext& context, const AssignmentData&, QBDravikDevice*,
                                          std::int32_t) {
  postChordOrRecordNoOp(context.injector, context.chords, 221, "QBEmojiAction", "EmojiPicker");
}

const ActionClassRows& emojiActionClasses() {
  static const ActionClassRows rows = {
      {actionClass<QBEmojiDaemonAction>(), 627},
      {actionClass<QBEmojiDaemonAction>(), 217},
      {actionClass<QBEmojiDaemonAction>(), 218},
      {actionClass<QBEmojiDaemonAction>(), 219},
      {actionClass<QBEmojiDaemonAction>(), 220},
      {actionClass<QBWeChatEmojiDaemonAction>(), 628},
      {actionClass<QBWeChatEmojiDaemonAction>(), 629},
      {actionClass<QBWeChatEmojiDaemonAction>(), 630},
      {actionClass<QBWeChatEmojiDaemonAction>(), 631},
      {actionClass<QBWeChatEmojiDaemonAction>(), 632},
      {actionClass<QBEmojiAction>(), 221},
  };
  return rows;
}
