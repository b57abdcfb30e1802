/*
 * Takes the first non-empty locale variable and cuts its POSIX name apart from the end: modifier,
 * codeset, then region. Region and modifier may each choose a script, and the parts are joined
 * again in identifier order.
 */
#include "Mac/Common/FoundationAdditions/Locale.h"

#include <cstdlib>

namespace corv {
namespace {

struct ScriptOfRegion {
  std::string_view region;
  std::string_view script;
};

// Chinese regions and the script their texts are written in.
constexpr ScriptOfRegion kChineseScripts[] = {
    {"CN", "Hans"}, {"SG", "Hans"}, {"TW", "Hant"}, {"HK", "Hant"}, {"MO", "Hant"},
};

struct ScriptOfModifier {
  std::string_view modifier;
  std::string_view script;
};

constexpr ScriptOfModifier kModifierScripts[] = {
    {"latin", "Latn"}, {"cyrillic", "Cyrl"}, {"devanagari", "Deva"},
};

}  // namespace

std::string Locale::identifierFromPosixName(std::string_view name) {
  std::string_view modifier;
  // The modifier must go first, since cutting at the dot would drop it with the codeset:
  // sr_RS.UTF-8@latin leaves "latin" and sr_RS.UTF-8.
  if (auto at = name.find('@'); at != std::string_view::npos) {
    modifier = name.substr(at + 1);
    name = name.substr(0, at);
  }
  if (auto dot = name.find('.'); dot != std::string_view::npos) name = name.substr(0, dot);
  if (name.empty() || name == "C" || name == "POSIX") return "en";

  std::string_view language = name, region;
  if (auto underscore = name.find('_'); underscore != std::string_view::npos) {
    language = name.substr(0, underscore);
    region = name.substr(underscore + 1);
  }
  std::string script;
  if (language == "zh") {
    // Plain zh, or a region outside the table, keeps this default.
    script = "Hans";
    for (const auto& entry : kChineseScripts)
      if (entry.region == region) script = entry.script;
  }
  // Runs last so that a modifier overrides the region's script; an unlisted one, as in de_DE@euro,
  // changes nothing.
  for (const auto& entry : kModifierScripts)
    if (entry.modifier == modifier) script = entry.script;

  std::string identifier(language);
  if (!script.empty()) identifier += "-" + script;
  if (!region.empty()) identifier += "_" + std::string(region);
  return identifier;
}

Locale Locale::current(const Environment& environment) {
  // An empty variable counts as unset, but LC_ALL=C ends the search with "en" whatever LANG says.
  for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = environment ? environment(variable) : std::getenv(variable);
    if (value && *value) return Locale(identifierFromPosixName(value));
  }
  return Locale("en");
}

}  // namespace corv
