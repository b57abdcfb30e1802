/*
 * Keeps secrets in a text file with no copy in memory: each public call takes the mutex and reads
 * the whole file again, and a change writes the whole map back. Read and Write take no lock
 * themselves, so their caller must hold it from the read through the write, or a change made in
 * between is lost.
 */
#include "Platform/secrets/FileSecretStore.h"

#include <sstream>
#include <stdexcept>

#include "Platform/plist/Base64.h"
#include "Platform/plist/File.h"

namespace secrets {
namespace {

constexpr size_t kMaxFileSize = 4 * 1024 * 1024;

// Read splits a line at its first blank, so an entry named "a b" would be filed under "a"; a line
// break would cut the entry in two.
bool IsName(const std::string& name) {
  if (name.empty()) return false;
  for (char c : name) {
    if (c == ' ' || c == '\n' || c == '\r' || c == '\0') return false;
  }
  return true;
}

}  // namespace

FileSecretStore::FileSecretStore(std::filesystem::path path) : path_(std::move(path)) {}

std::map<std::string, std::vector<uint8_t>> FileSecretStore::Read() const {
  std::map<std::string, std::vector<uint8_t>> values;
  auto data = plist::readFile(path_, kMaxFileSize);
  if (!data) return values;
  std::istringstream lines(std::string(data.value().begin(), data.value().end()));
  for (std::string line; std::getline(lines, line);) {
    size_t space = line.find(' ');
    if (space == std::string::npos) continue;
    // A line that does not decode is skipped, and so is gone after the next Write; of two lines
    // with one name the later wins.
    if (auto value = plist::base64::decode(line.substr(space + 1))) values[line.substr(0, space)] = *value;
  }
  return values;
}

void FileSecretStore::Write(const std::map<std::string, std::vector<uint8_t>>& values) const {
  std::string text;
  for (const auto& [name, value] : values) text += name + " " + plist::base64::encode(value) + "\n";
  auto written = plist::writeFileAtomically(path_, {reinterpret_cast<const uint8_t*>(text.data()), text.size()});
  if (!written) throw std::runtime_error(written.error());
}

std::optional<std::vector<uint8_t>> FileSecretStore::Get(const std::string& name) {
  std::lock_guard lock(mutex_);
  auto values = Read();
  auto found = values.find(name);
  if (found == values.end()) return std::nullopt;
  return found->second;
}

void FileSecretStore::Put(const std::string& name, const std::vector<uint8_t>& value) {
  if (!IsName(name)) throw std::runtime_error("A secret's name may hold no blank, line break or zero byte.");
  std::lock_guard lock(mutex_);
  auto values = Read();
  values[name] = value;
  Write(values);
}

std::vector<std::string> FileSecretStore::Names() {
  std::lock_guard lock(mutex_);
  std::vector<std::string> names;
  for (const auto& [name, value] : Read()) names.push_back(name);
  return names;
}

void FileSecretStore::Remove(const std::string& name) {
  std::lock_guard lock(mutex_);
  auto values = Read();
  // Removing an absent name leaves the file untouched.
  if (values.erase(name) != 0) Write(values);
}

}  // namespace secrets
