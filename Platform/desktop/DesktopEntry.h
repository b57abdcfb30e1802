#pragma once
// Desktop entries (the freedesktop.org Desktop Entry format): how a Linux desktop names,
// shows and starts an installed application. An application's bundle identifier is its
// desktop file id ("com.corvane.Corv-Brivel" -> "com.corvane.Corv-Brivel.desktop").

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corv {

// The folders searched for "applications/<id>.desktop", most important first:
// $XDG_DATA_HOME (else ~/.local/share), then $XDG_DATA_DIRS (else /usr/local/share and
// /usr/share).
struct DesktopEntryDirectories {
  std::vector<std::filesystem::path> dataDirectories;

  static DesktopEntryDirectories fromEnvironment();
  // The same with the system's folders taken under `root` (a test's system folder).
  static DesktopEntryDirectories fromEnvironment(const std::filesystem::path& root);

  // Every desktop file with its desktop file id ("org.example.Tool.desktop"), folders in
  // order of importance and file names in order within one; an id found in a more
  // important folder hides the same id further on.
  std::vector<std::pair<std::string, std::filesystem::path>> entries() const;
};

class DesktopEntry {
 public:
  // The entry of that desktop file id ("<bundle id>.desktop"), found as the Desktop Entry
  // rules say (a "-" in the id may stand for a sub-folder); nullopt when there is none,
  // it cannot be read, it is no application or it is hidden (deleted by the user).
  static std::optional<DesktopEntry> find(const std::string& desktopFileId,
                                          const DesktopEntryDirectories& directories = DesktopEntryDirectories::fromEnvironment());
  // The entry in that file; nullopt when it is not a readable desktop entry.
  static std::optional<DesktopEntry> load(const std::filesystem::path& file);
  static std::optional<DesktopEntry> parse(std::string_view text, std::filesystem::path file = {});

  const std::filesystem::path& file() const { return file_; }
  // A key of the [Desktop Entry] group, its escapes undone; nullopt when absent.
  std::optional<std::string> value(const std::string& key) const;
  // A localized key: Key[lang_COUNTRY@MODIFIER], Key[lang_COUNTRY], Key[lang@MODIFIER],
  // Key[lang], then Key. The locale is a POSIX name (fr_CA.UTF-8, sr_RS@latin).
  std::optional<std::string> localizedValue(const std::string& key, std::string_view posixLocale) const;

  // The program and its arguments from the Exec key, with the field codes expanded
  // (%i, %c, %k, %%) or dropped (files and URLs); nullopt when Exec is missing or
  // malformed (an unterminated quote, a reserved character outside quotes).
  std::optional<std::vector<std::string>> commandLine(std::string_view posixLocale) const;

 private:
  std::filesystem::path file_;
  std::map<std::string, std::string> values_;
};

// The POSIX name of the user's message locale: LC_ALL, LC_MESSAGES, then LANG.
std::string messagesLocaleName();

}  // namespace corv
