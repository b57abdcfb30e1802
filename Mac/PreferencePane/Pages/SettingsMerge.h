#pragma once
// A settings dictionary with another merged into it by the settings store's rules: its
// own values win at every level, and it gains every entry it lacks; what changed between
// two dictionaries; stored settings completed by the defaults.

#include "Platform/plist/Value.h"

namespace prefpane::mousepages {

plist::Dictionary mergedKeepingOwn(const plist::Dictionary& own, const plist::Dictionary& incoming);

// The entries of `now` that `before` lacks or holds with another value: what a change of
// the controls asks the agent to store (the agent merges them into what it keeps).
plist::Dictionary entriesChangedFrom(const plist::Dictionary& now, const plist::Dictionary& before);

// The stored settings with each top-level entry they lack taken from the device's defaults:
// the values in force, which the controls show.
plist::Dictionary withDefaultsForMissing(const plist::Dictionary& stored, const plist::Dictionary& defaults);

}  // namespace prefpane::mousepages
