/*
 * Decides whether the web engine can start from the effective user and two environment variables.
 * refusal() feeds the live process's values to refusalFor(), which answers with an empty string
 * for yes and a reason for no.
 */
#include "Mac/Onboarder/WebEngineSandbox.h"

#include <unistd.h>

#include <cstdlib>
#include <string_view>

namespace onboarder {

std::string WebEngineSandbox::refusal() {
  return refusalFor(::geteuid(), [](const char* name) { return std::getenv(name); });
}

std::string WebEngineSandbox::refusalFor(uid_t effectiveUser, const Environment& environment) {
  if (effectiveUser != 0) return {};
  // The engine reads the variable as set whatever its value.
  if (environment("QTWEBENGINE_DISABLE_SANDBOX")) return {};
  if (const char* flags = environment("QTWEBENGINE_CHROMIUM_FLAGS")) {
    const std::string_view all(flags);
    // Counts the flag only as a whole word: in "--no-sandboxing" the match is followed by 'i', so
    // the search goes on one character further, while "--no-sandbox=1" counts.
    for (std::size_t at = all.find("--no-sandbox"); at != std::string_view::npos; at = all.find("--no-sandbox", at + 1)) {
      const std::size_t end = at + std::string_view("--no-sandbox").size();
      const bool starts = at == 0 || all[at - 1] == ' ';
      const bool ends = end == all.size() || all[end] == ' ' || all[end] == '=';
      if (starts && ends) return {};
    }
  }
  return "the web engine's sandbox does not run for root";
}

}  // namespace onboarder
