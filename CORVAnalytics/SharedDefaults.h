#pragma once
// One shared defaults object per suite name, for the whole process.

#include <string>

#include "Platform/defaults/UserDefaults.h"

namespace corv {

// The suite's defaults, made on first use and kept; none for an empty name or one that
// names no file of its own.
defaults::UserDefaults* sharedDefaultsForSuite(const std::string& suite);

}  // namespace corv
