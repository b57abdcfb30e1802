/*
 * Writes settings as JSON text and reads such text back. Reading tests the size first, then the
 * nesting with one linear scan, and only then hands the text to the JSON parser, so the parser
 * never meets a record beyond either limit.
 */
#include "Mac/Daemon/backup/BackupRecordText.h"

#include "Mac/Common/Utils/NSJSONSerialization+CorvaneAdditions.h"

namespace agent::backup {

std::size_t jsonNestingDepth(std::string_view text, std::size_t limit) {
  std::size_t depth = 0;
  std::size_t deepest = 0;
  bool inString = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      if (c == '\\') {
        // Skips the escaped character, so in "a\"[" the inner quote does not end the string and
        // the bracket is not counted.
        ++i;
      } else if (c == '"') {
        inString = false;
      }
      continue;
    }
    if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > deepest) deepest = depth;
      // Stops at the first bracket past the limit: with limit 2, "[[[[" returns 3 after three
      // characters, enough for the caller's comparison.
      if (deepest > limit) return deepest;
    } else if ((c == ']' || c == '}') && depth > 0) {
      // A closing bracket at depth 0 is ignored, since the unsigned depth would wrap around.
      --depth;
    }
  }
  return deepest;
}

std::optional<plist::Dictionary> readBackupRecord(std::string_view record, std::string* error) {
  const auto fail = [error](const std::string& why) -> std::optional<plist::Dictionary> {
    if (error) *error = why;
    return std::nullopt;
  };
  if (record.size() > kLongestRecord) return fail("the record is larger than 1 MiB");
  if (jsonNestingDepth(record, plist::kMaxDepth) > plist::kMaxDepth) return fail("the record is nested too deeply");
  std::string parseError;
  auto value = CorvaneAdditions::JSONObjectWithStringOptionsError(std::string(record), 0, &parseError);
  if (!value) return fail(parseError.empty() ? "the record is not JSON" : parseError);
  plist::Dictionary* settings = value->asDict();
  if (settings == nullptr) return fail("the record is no JSON object");
  return std::move(*settings);
}

std::optional<std::string> writeBackupRecord(const plist::Dictionary& settings, std::string* error) {
  return CorvaneAdditions::stringWithJSONObjectOptionsError(plist::Value(settings),
                                                            CorvaneAdditions::kJSONWritingPrettyPrinted, error);
}

}  // namespace agent::backup
