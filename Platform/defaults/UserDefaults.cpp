#include "Platform/defaults/UserDefaults.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <utility>

#include "Platform/plist/File.h"

namespace defaults {

namespace fs = std::filesystem;

namespace {

// Until the log library exists, problems go to stderr.
void report(const std::string& message) { std::fprintf(stderr, "defaults: %s\n", message.c_str()); }

const std::string& checkedDomain(const std::string& domain) {
  if (domain.empty() || domain == "." || domain == ".." || domain.find('/') != std::string::npos ||
      domain.find('\0') != std::string::npos) {
    throw std::invalid_argument("defaults: not a usable domain name: \"" + domain + "\"");
  }
  return domain;
}

std::mutex& standardMutex() {
  static std::mutex m;
  return m;
}

std::string& standardDomain() {
  static std::string domain;
  return domain;
}

}  // namespace

UserDefaults::UserDefaults(std::string domain) : UserDefaults(std::move(domain), defaultFolder()) {}

UserDefaults::UserDefaults(std::string domain, fs::path folder)
    : domain_(checkedDomain(domain)), folder_(std::move(folder)) {
  std::lock_guard lock(mutex_);
  loadLocked();
}

void UserDefaults::setStandardDomain(std::string domain) {
  std::lock_guard lock(standardMutex());
  standardDomain() = checkedDomain(domain);
}

UserDefaults& UserDefaults::standard() {
  static UserDefaults* instance = [] {
    std::string domain;
    {
      std::lock_guard lock(standardMutex());
      domain = standardDomain();
    }
    if (domain.empty()) domain = program_invocation_short_name;
    return new UserDefaults(domain);
  }();
  return *instance;
}

fs::path UserDefaults::defaultFolder() {
  const char* home = std::getenv("HOME");
  if (!home || !*home) return {};
  return fs::path(home) / ".config" / "corvane";
}

fs::path UserDefaults::filePath() const {
  if (folder_.empty()) return {};
  return folder_ / (domain_ + ".plist");
}

void UserDefaults::loadLocked() {
  values_.clear();
  fileIsCorrupt_ = false;
  const fs::path path = filePath();
  if (path.empty()) return;
  std::error_code ec;
  if (!fs::exists(path, ec)) return;
  auto value = plist::readPropertyListFile(path);
  if (!value) {
    report(value.error() + "; read as empty");
    fileIsCorrupt_ = true;
    return;
  }
  if (!value->isDict()) {
    report(path.string() + ": the root is a " + plist::kindName(value->kind()) +
           ", not a dictionary; read as empty");
    fileIsCorrupt_ = true;
    return;
  }
  values_ = std::move(*value->asDict());
}

bool UserDefaults::applyLocked(plist::Dictionary candidate) {
  // Serialise first: a value no property list can hold is refused and changes nothing,
  // so it cannot block every later write.
  auto bytes = plist::writeBinary(plist::Value(candidate));
  if (!bytes) {
    report(domain_ + ": change refused: " + bytes.error());
    return false;
  }
  values_ = std::move(candidate);

  const fs::path path = filePath();
  if (path.empty()) {
    report("HOME is not set: " + domain_ + " is kept in memory only");
    return false;
  }
  if (fileIsCorrupt_) {
    fs::path aside = path;
    aside += ".corrupt";
    if (std::rename(path.c_str(), aside.c_str()) == 0) {
      report("kept the unreadable " + path.string() + " as " + aside.string());
    } else if (errno != ENOENT) {
      report("cannot move the unreadable " + path.string() + " aside (" + std::strerror(errno) +
             "); not overwriting it");
      return false;
    }
    fileIsCorrupt_ = false;
  }
  auto written = plist::writeFileAtomically(path, *bytes);
  if (!written) {
    report(written.error());
    return false;
  }
  return true;
}

std::optional<plist::Value> UserDefaults::object(std::string_view key) const {
  std::lock_guard lock(mutex_);
  if (const plist::Value* v = values_.get(key)) return *v;
  return std::nullopt;
}

bool UserDefaults::contains(std::string_view key) const {
  std::lock_guard lock(mutex_);
  return values_.contains(key);
}

bool UserDefaults::boolForKey(std::string_view key, bool fallback) const {
  std::lock_guard lock(mutex_);
  const plist::Value* v = values_.get(key);
  return v ? v->readBool().value_or(fallback) : fallback;
}

std::int64_t UserDefaults::integerForKey(std::string_view key, std::int64_t fallback) const {
  std::lock_guard lock(mutex_);
  const plist::Value* v = values_.get(key);
  return v ? v->readInteger().value_or(fallback) : fallback;
}

double UserDefaults::doubleForKey(std::string_view key, double fallback) const {
  std::lock_guard lock(mutex_);
  return values_.getReal(key, fallback);
}

std::optional<std::string> UserDefaults::stringForKey(std::string_view key) const {
  std::lock_guard lock(mutex_);
  const plist::Value* v = values_.get(key);
  if (v && v->isString()) return *v->asString();
  return std::nullopt;
}

bool UserDefaults::set(std::string_view key, plist::Value value) {
  if (value.isNull()) return remove(key);
  std::lock_guard lock(mutex_);
  plist::Dictionary candidate = values_;
  candidate.set(key, std::move(value));
  return applyLocked(std::move(candidate));
}

bool UserDefaults::remove(std::string_view key) {
  std::lock_guard lock(mutex_);
  plist::Dictionary candidate = values_;
  candidate.remove(key);
  return applyLocked(std::move(candidate));
}

plist::Dictionary UserDefaults::dictionary() const {
  std::lock_guard lock(mutex_);
  return values_;
}

void UserDefaults::reload() {
  std::lock_guard lock(mutex_);
  loadLocked();
}

}  // namespace defaults
