/*
 * Holds the code lists of the WeChat picker, chooses one by locale and strips a code down to its
 * button word. The position in a list is both the display order and the tag of the code's button,
 * while the text of the code is what gets stored. The lists differ in length, so an index from one
 * is no use in the other: 101 is [Blessing] in English and [發] in Chinese.
 */
#include "Mac/PreferencePane/Assignment/Emoji/WeChat/WeChatEmojiCodes.h"

#include <algorithm>

#include "Mac/Common/FoundationAdditions/NSLocale+CorvaneAdditions.h"

namespace prefpane::wechatcodes {

const std::vector<std::string>& WECHAT_EMOJI_EN() {
  // Built on the first call and kept for the rest of the program, so callers may hold the
  // reference. In the escaped code, the R ends the \x81 escape because it is not a hex digit.
  static const std::vector<std::string> codes{
      "[Smile]", "[Grimace]", "[Drool]", "[Scowl]", "[CoolGuy]", "[Sob]", "[Shy]", "[Silent]", "[Sleep]", "[Cry]",
      "[Awkward]", "[Angry]", "[Tongue]", "[Grin]", "[Surprise]", "[Frown]", "[Blush]", "[Scream]", "[Puke]",
      "[Chuckle]", "[Joyful]", "[Slight]", "[Smug]", "[Drowsy]", "[Panic]", "[Laugh]", "[Commando]", "[Scold]",
      "[Shocked]", "[Shhh]", "[Dizzy]", "[Toasted]", "[Skull]", "[Hammer]", "[Bye]", "[Speechless]", "[NosePick]",
      "[Clap]", "[Trick]", "[Bah\xEF\xBC\x81R]", "[Pooh-pooh]", "[Shrunken]", "[TearingUp]", "[Sly]", "[Kiss]",
      "[Whimper]", "[Happy]", "[Sick]", "[Flushed]", "[Lol]", "[Terror]", "[Let Down]", "[Duh]", "[Hey]", "[Facepalm]",
      "[Smirk]", "[Smart]", "[Concerned]", "[Yeah!]", "[Onlooker]", "[GoForIt]", "[Sweats]", "[OMG]", "[Emm]",
      "[Respect]", "[Doge]", "[NoProb]", "[MyBad]", "[Wow]", "[Boring]", "[Awesome]", "[LetMeSee]", "[Sigh]", "[Hurt]",
      "[Broken]", "[Lips]", "[Heart]", "[BrokenHeart]", "[Hug]", "[ThumbsUp]", "[ThumbsDown]", "[Shake]", "[Peace]",
      "[Salute]", "[Beckon]", "[Fist]", "[OK]", "[Worship]", "[Beer]", "[Coffee]", "[Cake]", "[Rose]", "[Wilt]",
      "[Cleaver]", "[Bomb]", "[Poop]", "[Moon]", "[Sun]", "[Party]", "[Gift]", "[Packet]", "[Blessing]", "[Fireworks]",
      "[Firecracker]", "[Pig]", "[Waddle]", "[Tremble]", "[Twirl]"};
  return codes;
}

const std::vector<std::string>& WECHAT_EMOJI_CN() {
  static const std::vector<std::string> codes{
      "[微笑]", "[撇嘴]", "[色]", "[发呆]", "[得意]", "[流泪]", "[害羞]", "[闭嘴]", "[睡]", "[大哭]", "[尴尬]", "[发怒]",
      "[调皮]", "[呲牙]", "[惊讶]", "[难过]", "[囧]", "[抓狂]", "[吐]", "[偷笑]", "[愉快]", "[白眼]", "[傲慢]", "[困]",
      "[惊恐]", "[憨笑]", "[悠闲]", "[咒骂]", "[疑问]", "[嘘]", "[晕]", "[衰]", "[骷髅]", "[敲打]", "[再见]", "[擦汗]",
      "[抠鼻]", "[鼓掌]", "[坏笑]", "[右哼哼]", "[鄙视]", "[委屈]", "[快哭了]", "[阴险]", "[亲亲]", "[可怜]", "[笑脸]",
      "[生病]", "[脸红]", "[破涕为笑]", "[恐惧]", "[失望]", "[无语]", "[嘿哈]", "[捂脸]", "[奸笑]", "[机智]", "[皱眉]",
      "[耶]", "[吃瓜]", "[加油]", "[汗]", "[天啊]", "[Emm]", "[社会社会]", "[旺柴]", "[好的]", "[打脸]", "[哇]",
      "[翻白眼]", "[666]", "[让我看看]", "[叹气]", "[苦涩]", "[裂开]", "[嘴唇]", "[爱心]", "[心碎]", "[拥抱]", "[强]",
      "[弱]", "[握手]", "[胜利]", "[抱拳]", "[勾引]", "[拳头]", "[OK]", "[合十]", "[啤酒]", "[咖啡]", "[蛋糕]", "[玫瑰]",
      "[凋谢]", "[菜刀]", "[炸弹]", "[便便]", "[月亮]", "[太阳]", "[庆祝]", "[礼物]", "[红包]", "[發]", "[福]", "[烟花]",
      "[爆竹]", "[猪头]", "[跳跳]", "[发抖]", "[转圈]"};
  return codes;
}

const std::vector<std::string>& listForLocale(const corv::Locale& locale) {
  // A locale without an identifier falls through to the English list, as does any identifier other
  // than the two compared.
  const std::string identifier = CorvaneAdditions::platformNeutralLocaleIdentifier(locale).value_or("");
  return identifier == "zh_CN" || identifier == "zh_TW" ? WECHAT_EMOJI_CN() : WECHAT_EMOJI_EN();
}

std::string titleOfCode(const std::string& code) {
  std::string title = code;
  // Removes brackets anywhere: [Let Down] becomes Let Down. Comparing single bytes cannot split a
  // Chinese character, since UTF-8 uses no ASCII bytes inside one.
  std::erase_if(title, [](char c) { return c == '[' || c == ']'; });
  return title;
}

}  // namespace prefpane::wechatcodes
