#pragma once
// The WeChat codes the WeChat picker offers, in its order: the English list (108 codes) and
// the Chinese one (109), each made once. The Chinese list serves users whose platform-neutral
// locale identifier is zh_CN or zh_TW.

#include <string>
#include <vector>

#include "Mac/Common/FoundationAdditions/Locale.h"

namespace prefpane::wechatcodes {

const std::vector<std::string>& WECHAT_EMOJI_EN();
const std::vector<std::string>& WECHAT_EMOJI_CN();
const std::vector<std::string>& listForLocale(const corv::Locale& locale);
// The code without its brackets, as its button shows it.
std::string titleOfCode(const std::string& code);

}  // namespace prefpane::wechatcodes
