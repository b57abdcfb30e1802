#pragma once
// The user's locale as the config-driven notice data names its languages: the system
// locale's language, with the script for Chinese ("zh-Hans", "zh-Hant"), and its
// territory ("de_DE", "zh-Hans_CN", "pt_BR"), taken from Qt's system locale.

#include "Mac/Common/FoundationAdditions/Locale.h"

namespace config_driven {

corv::Locale systemLocale();

}  // namespace config_driven
