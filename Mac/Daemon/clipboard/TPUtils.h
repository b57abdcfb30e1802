#pragma once
// Small jobs every part of the cross-computer clipboard shares: folders, empty files and
// links, dates as ISO 8601 text, copying the bytes of one file into another, JSON in and
// out, the check of a pasteboard id and the "problem" message.
//
// None reports failure by an error value: a failed file-system call leaves things as it
// left them, and the operation returns its neutral result.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "Mac/Daemon/clipboard/TPMessage.h"

namespace tp {

struct TPUtils {
  // Bytes read from the source in one pass of copyFileContentsFrom().
  static constexpr std::size_t kCopyChunk = 131072;

  // Makes the folder with every missing folder above it; an existing one is left alone.
  static void ensureFolderExists(const std::string& path);
  static void ensureFolderExistsForFile(const std::string& filePath);
  // An empty file at `path` (an existing file's bytes are dropped); never through a link.
  static void ensureFileExists(const std::string& path);
  // A symbolic link whose target is `destination` as it stands; false when anything is
  // at `linkPath` already.
  static bool createLinkAt(const std::string& linkPath, const std::string& destination);

  // "yyyy-MM-dd'T'HH:mm:ss" and the local offset ("+02:00", "Z" for none).
  static std::string ISO8601FromDate(std::chrono::system_clock::time_point date);
  // The date of such a text; nullopt when it does not parse; now when no text is given.
  static std::optional<std::chrono::system_clock::time_point> dateFromISO8601(std::optional<std::string_view> text);

  // Writes the source's bytes into the destination from its first byte on, the
  // destination ending with exactly them: opened with O_TRUNC, and never through a link.
  // Returns the bytes copied; 0 (logged) when the destination is a folder or a link.
  static std::uint64_t copyFileContentsFrom(const std::string& source, const std::string& destination);

  // Compact UTF-8 JSON; invalid UTF-8 in a text is replaced.
  static std::string jsonFromDictionary(const Json& dictionary);
  // The object of the text; nullopt when it is not JSON or not an object.
  static std::optional<Json> dictionaryFromJson(std::string_view text);

  // True for a UUID text: 8-4-4-4-12 hexadecimal digits.
  static bool isPasteboardId(std::string_view text);
  // A new UUID text, upper case.
  static std::string newPasteboardId();

  // A "problem" with `text` as its "message" and the five common values of `from`
  // (those it has).
  static std::shared_ptr<TPMessage> messageForProblem(const std::string& text, const TPMessage* from);
};

}  // namespace tp
