#pragma once
// The texts of the cross-computer notices: the translation of a key the agent's texts have,
// else the English text of the key.

#include <string>

#include "Mac/Daemon/features/DeviceStrings.h"

namespace travex_notice_texts {

// The text of `key` as `texts` translates it; `argument` takes the place of its "%@".
std::string text(const device_strings::Lookup& texts, const std::string& key, const std::string& argument = {});

}  // namespace travex_notice_texts
