#pragma once
// A settings dictionary with another merged into it by the settings store's rules: its
// own values win at every level, and it gains every entry it lacks.

#include "Platform/plist/Value.h"

namespace prefpane::mousepages {

plist::Dictionary mergedKeepingOwn(const plist::Dictionary& own, const plist::Dictionary& incoming);

}  // namespace prefpane::mousepages
