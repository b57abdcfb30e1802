/*
 * Keeps one dictionary in memory behind a mutex and writes the whole of it out on each accepted
 * change. Construction and reload() fill it through loadLocked(), which also records how the file
 * was found; applyLocked() uses that record to decide whether the path may be written. Setters
 * pass their edit to applyLocked() as a function, while getters read memory only. Methods ending
 * in Locked expect the caller to hold the mutex, which is not recursive, so they must not call the
 * public ones.
 */
#include "Platform/defaults/UserDefaults.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <utility>

#include "Platform/plist/File.h"
#include "Platform/plist/OwnFile.h"
#include "Platform/plist/PropertyList.h"

namespace defaults {

namespace fs = std::filesystem;

namespace {

// Until the log library exists, problems go to stderr.
void report(const std::string& message) { std::fprintf(stderr, "defaults: %s\n", message.c_str()); }

// Runs in the member initialiser, so a bad name throws before any file is touched. A name such as
// "a/b" would point into another folder, while dots inside a name, as in "a.b", are accepted.
const std::string& checkedDomain(const std::string& domain) {
  if (domain.empty() || domain == "." || domain == ".." || domain.find('/') != std::string::npos ||
      domain.find('\0') != std::string::npos) {
    throw std::invalid_argument("defaults: not a usable domain name: \"" + domain + "\"");
  }
  return domain;
}

}  // namespace

// The folder is worked out once here; a later change of HOME does not move the file.
UserDefaults::UserDefaults(std::string domain) : UserDefaults(std::move(domain), defaultFolder()) {}

UserDefaults::UserDefaults(std::string domain, fs::path folder)
    : domain_(checkedDomain(domain)), folder_(std::move(folder)) {
  std::lock_guard lock(mutex_);
  loadLocked();
}

std::string UserDefaults::domain() const { return domain_; }

fs::path UserDefaults::defaultFolder() {
  const char* home = std::getenv("HOME");
  // An empty HOME must count as unset, or the path would become ".config/corvane" relative to the
  // working directory.
  if (!home || !*home) return {};
  return fs::path(home) / ".config" / "corvane";
}

fs::path UserDefaults::filePath() const {
  std::lock_guard lock(mutex_);
  return filePathLocked();
}

fs::path UserDefaults::filePathLocked() const {
  // An empty path is the sign for memory only, which loading and writing both check.
  if (folder_.empty()) return {};
  return folder_ / (domain_ + ".plist");
}

void UserDefaults::loadLocked() {
  // Clearing first means that each early return below leaves an empty dictionary. A caller that
  // wants to keep the values must set them aside before the call.
  values_.clear();
  fileState_ = FileState::Sound;
  const fs::path path = filePathLocked();
  if (path.empty()) return;
  for (const std::string& name : plist::removeStrayTemporaryFiles(folder_, domain_ + ".plist")) {
    report("removed " + name + ", left by a write that did not end");
  }
  plist::OwnFileRead file = plist::readOwnPropertyListFile(path);
  switch (file.status) {
    // An absent file stays Sound, so the first change simply creates it.
    case plist::OwnFileStatus::Absent:
      return;
    case plist::OwnFileStatus::Unreadable:
      report(file.error + "; using defaults in memory and leaving the file as it is");
      fileState_ = FileState::Unreadable;
      return;
    case plist::OwnFileStatus::Corrupt:
      report(file.error + "; read as empty");
      fileState_ = FileState::Corrupt;
      return;
    case plist::OwnFileStatus::Read:
      break;
  }
  if (!file.value.isDict()) {
    report(path.string() + ": the root is a " + plist::kindName(file.value.kind()) +
           ", not a dictionary; read as empty");
    fileState_ = FileState::Corrupt;
    return;
  }
  values_ = std::move(*file.value.asDict());
}

// False has two meanings: the change was refused and memory is as before, or memory has the change
// but the file was not written.
bool UserDefaults::applyLocked(const std::function<void(plist::Dictionary&)>& change) {
  const fs::path path = filePathLocked();
  // A file that could not be read is tried again; once it reads, it is what the change
  // applies to.
  if (fileState_ == FileState::Unreadable && !path.empty()) {
    // Loading clears the values, so they are set aside and put back only if the file still cannot
    // be read. Otherwise the file wins: with a=1 in memory and b=2 in the file, setting c=3 gives
    // b=2 and c=3.
    plist::Dictionary inMemory = std::move(values_);
    loadLocked();
    if (fileState_ == FileState::Unreadable) values_ = std::move(inMemory);
  }
  plist::Dictionary candidate = values_;
  change(candidate);
  // Serialise first: a value no property list can hold is refused and changes nothing,
  // so it cannot block every later write.
  auto bytes = plist::writeBinary(plist::Value(candidate));
  if (!bytes) {
    report(domain_ + ": change refused: " + bytes.error());
    return false;
  }
  // Memory takes the change before the checks on the file, so the failures below do not undo it.
  // The next successful write carries it too, since the whole dictionary is written.
  values_ = std::move(candidate);

  if (path.empty()) {
    report("HOME is not set: " + domain_ + " is kept in memory only");
    return false;
  }
  if (fileState_ == FileState::Unreadable) {
    report(path.string() + " could not be read: the change is kept in memory only");
    return false;
  }
  if (fileState_ == FileState::Corrupt) {
    std::error_code ec;
    // A corrupt file deleted since it was loaded leaves nothing to keep. If its status cannot be
    // read, the type is not not_found, so a copy is still attempted.
    if (fs::symlink_status(path, ec).type() != fs::file_type::not_found) {
      auto copy = plist::keepCorruptCopy(path);
      if (!copy) {
        report(copy.error() + "; not overwriting it");
        // The state stays Corrupt here, so the next change tries the copy again before it writes.
        return false;
      }
      report("kept the unreadable " + path.string() + " as " + copy->string());
    }
    // Set before the write, so if the write fails the next change does not make a second copy.
    fileState_ = FileState::Sound;
  }
  if (auto folder = plist::makePrivateFolder(folder_); !folder) {
    report(folder.error());
    return false;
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
  // Returns a copy, because the pointer leads into the dictionary and may be used only under the
  // lock.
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
  // Nothing is converted here: a stored integer 5 gives nullopt, where integerForKey would give 5.
  if (v && v->isString()) return *v->asString();
  return std::nullopt;
}

bool UserDefaults::set(std::string_view key, plist::Value value) {
  // Must come before the lock, since remove() takes the same mutex and would otherwise deadlock.
  if (value.isNull()) return remove(key);
  std::lock_guard lock(mutex_);
  return applyLocked([&](plist::Dictionary& values) { values.set(key, std::move(value)); });
}

bool UserDefaults::remove(std::string_view key) {
  std::lock_guard lock(mutex_);
  // Removing a missing key still goes through the full write, so the result tells whether the file
  // was written, not whether the key existed.
  return applyLocked([&](plist::Dictionary& values) { values.remove(key); });
}

plist::Dictionary UserDefaults::dictionary() const {
  std::lock_guard lock(mutex_);
  return values_;
}

void UserDefaults::reload() {
  std::lock_guard lock(mutex_);
  // Changes that never reached the file are lost here. If the file cannot be read, memory ends up
  // empty, unlike in applyLocked(), which puts the old values back.
  loadLocked();
}

}  // namespace defaults
