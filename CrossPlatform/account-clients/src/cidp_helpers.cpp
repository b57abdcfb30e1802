/*
 * Free functions for the identity client: reading JSON, replacing a cache file, checking addresses
 * and passwords, and building names from a configuration. They share no state and can be called in
 * any order. Absent input tends to come back as an empty string or null JSON, while write_cache
 * reports its failures on stderr and returns nothing to the caller.
 */
#include "CrossPlatform/account-clients/src/cidp_helpers.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <system_error>

#include "CrossPlatform/account-clients/src/json_text.h"
#include "Platform/http/HttpClient.h"

namespace corv::sso {
namespace {

// Spelled out as ASCII ranges because isalnum depends on the locale.
bool isWordCharacter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

// Index after the run of word characters that starts at `i`.
std::size_t skipWord(const std::string& text, std::size_t i) {
  while (i < text.size() && isWordCharacter(text[i])) ++i;
  // Equals the starting index when no word character stands there, which is how checkEmail detects
  // an empty word.
  return i;
}

// Call it right after the failing call, before anything else can overwrite errno.
std::error_code lastError() { return std::error_code(errno, std::generic_category()); }

void reportCacheFailure(const std::error_code& error) {
  std::cerr << "...... Exception: " << error.message() << " ......" << std::endl;
}

}  // namespace

// Removes quotes inside the text too, not just a surrounding pair.
void stringEraseQuotes(std::string& text) { std::erase(text, '"'); }

std::string optional_string(const nlohmann::json& value, const std::string& key) {
  if (!value.is_object()) return {};
  const auto found = value.find(key);
  if (found == value.end() || !found->is_string()) return {};
  return found->get<std::string>();
}

// Mode 's' parses the text itself, 'p' takes it as the path of a .txt or .json file, and other
// modes give null.
nlohmann::json json_parser(const std::string& text, char mode) {
  if (mode == 's') return parse_json_text(text);
  if (mode != 'p') return nullptr;
  const std::size_t dot = text.rfind('.');
  // Without a dot the whole path counts as the extension, so a file named just "json" is accepted.
  const std::string extension = dot == std::string::npos ? text : text.substr(dot + 1);
  if (extension != "txt" && extension != "json") return nullptr;
  std::ifstream file(text, std::ios::binary);
  if (!file.is_open()) return nullptr;
  if (extension == "json") return nlohmann::json::parse(file);
  const std::string content((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  if (content.empty()) return nullptr;
  return parse_json_text(content);
}

// Written beside the file and renamed over it, so a reader sees the old or the new content,
// never a part.
void write_cache(const std::string& path, const std::string& content) {
  const std::filesystem::path target(path);
  // Placed in the target's own directory, since rename cannot move a file across file systems.
  std::string temporary = (target.parent_path().empty() ? std::filesystem::path(".") : target.parent_path()) /
                          ("." + target.filename().string() + ".XXXXXX");
  // Replaces the X's in place, so from here on `temporary` holds the real file name.
  const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);  // 0600
  if (fd < 0) {
    std::cerr << "write_cache: cannot write the cache file " << path << std::endl;
    return;
  }
  std::size_t written = 0;
  std::error_code error;
  while (written < content.size()) {
    // May take only part of the data, hence the offset and the loop; an interrupted call is simply
    // repeated.
    const ssize_t n = ::write(fd, content.data() + written, content.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = lastError();
      break;
    }
    written += static_cast<std::size_t>(n);
  }
  // Flushed before the rename; otherwise a crash could leave the new name on content that never
  // reached the disk.
  if (!error && ::fsync(fd) != 0) error = lastError();
  // Closes after a failure as well, but keeps the first error as the one reported.
  if (::close(fd) != 0 && !error) error = lastError();
  if (!error && ::rename(temporary.c_str(), path.c_str()) != 0) error = lastError();
  if (error) {
    ::unlink(temporary.c_str());
    reportCacheFailure(error);
  }
}

// The whole address must match (\w+)(\.|_)?(\w*)@(\w+)(\.(\w+))+ with ASCII word characters.
// As "_" is itself a word character, that is: a word, at most one "." followed by an
// optional word, "@", then two or more words joined by single dots.
bool checkEmail(std::string address) {
  std::size_t i = skipWord(address, 0);
  if (i == 0) return false;
  if (i < address.size() && address[i] == '.') i = skipWord(address, i + 1);
  if (i >= address.size() || address[i] != '@') return false;
  std::size_t labelStart = i + 1;
  std::size_t labels = 0;
  for (;;) {
    const std::size_t labelEnd = skipWord(address, labelStart);
    // Catches a missing domain, doubled dots and a trailing dot.
    if (labelEnd == labelStart) return false;
    ++labels;
    if (labelEnd == address.size()) return labels >= 2;
    if (address[labelEnd] != '.') return false;
    labelStart = labelEnd + 1;
  }
}

// At least 8 bytes; a character that takes several bytes in UTF-8 counts more than once.
bool checkPassword(std::string password) { return password.size() > 7; }

std::string config_to_name(nlohmann::json configuration, const std::vector<std::string>& keys, bool add_time) {
  std::string name;
  for (const std::string& key : keys) {
    if (configuration.is_object() && configuration.contains(key)) {
      // A key that is present must hold a string, as get throws for other types.
      name += configuration[key].get<std::string>();
    } else {
      name += '*';
    }
    name += '/';
  }
  if (add_time) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // asctime_r needs at least 26 bytes and ends its text with a newline, which is removed below.
    char text[32] = {};
    if (::localtime_r(&now, &local) != nullptr && ::asctime_r(&local, text) != nullptr) {
      std::string stamp(text);
      if (!stamp.empty() && stamp.back() == '\n') stamp.pop_back();
      name += stamp;
    }
  } else {
    name += '*';
  }
  return corv::http::urlEncode(name);
}

nlohmann::json get_host_info() { return nullptr; }

}  // namespace corv::sso
