#include "Platform/secrets/FallbackSecretStore.h"

#include <stdexcept>

#include "Platform/log/PlatformLog.h"

namespace secrets {
namespace {

constexpr const char* kTag = "secrets";
constexpr const char* kMarkPrefix = "\x1fremoved\x1f";

// The file's mark of a removal the service refused, named after the item; no caller's
// name starts with the unit separator.
std::string removalMark(const std::string& name) { return kMarkPrefix + name; }

}  // namespace

void KeepInFileAlone(FileSecretStore& file, const std::string& name, const std::optional<std::vector<uint8_t>>& value) {
  if (value) {
    file.Put(name, *value);
    try {
      file.Remove(removalMark(name));
    } catch (const std::runtime_error&) {
      // The value itself is read before the mark.
    }
  } else {
    file.Remove(name);
    file.Put(removalMark(name), {1});
  }
}

FallbackSecretStore::FallbackSecretStore(std::unique_ptr<SecretStore> service, std::unique_ptr<FileSecretStore> file,
                                         std::filesystem::path fileName, Clock clock)
    : service_(std::move(service)), file_(std::move(file)), fileName_(std::move(fileName)), clock_(std::move(clock)) {}

void FallbackSecretStore::checkAnswers() {
  if (!quietUntil_) return;
  if (clock_() < *quietUntil_) throw NoAnswer("the Secret Service did not answer lately");
  quietUntil_.reset();
}

void FallbackSecretStore::HeardNoAnswer() { quietUntil_ = clock_() + kQuietFor; }

void FallbackSecretStore::LookAgain(KeyringChange change) {
  quietUntil_.reset();
  // What such a change had the service refuse waits for an unlock, or for the spacing to
  // pass: the next look after it offers it again. After an unlock the keyring is another,
  // and its next change is offered it at once again (a keyring may tell of an unlock only
  // as its collection changing).
  const bool spaced = change != KeyringChange::kUnlocked;
  if (spaced && spacedUntil_ && clock_() < *spacedUntil_) return;
  if (MoveFileIntoService() && spaced)
    spacedUntil_ = clock_() + kRetrySpacing;
  else
    spacedUntil_.reset();
}

std::optional<std::vector<uint8_t>> FallbackSecretStore::serviceGet(const std::string& name) {
  checkAnswers();
  try {
    return service_->Get(name);
  } catch (const NoService&) {
    return std::nullopt;  // a service not there holds nothing
  } catch (const NoAnswer&) {
    HeardNoAnswer();
    throw;
  }
}

void FallbackSecretStore::servicePut(const std::string& name, const std::vector<uint8_t>& value) {
  checkAnswers();
  try {
    service_->Put(name, value);
  } catch (const NoAnswer&) {
    HeardNoAnswer();
    throw;
  }
}

void FallbackSecretStore::serviceRemove(const std::string& name) {
  checkAnswers();
  try {
    service_->Remove(name);
  } catch (const NoAnswer&) {
    HeardNoAnswer();
    throw;
  }
}

void FallbackSecretStore::refused(const std::string& why) {
  if (refusing_) return;
  refusing_ = true;
  platform_log::write(platform_log::Level::Warning, kTag,
                      "The keyring keeps no secrets now (%s): they stay in the private file %s until it does",
                      why.c_str(), fileName_.c_str());
}

void FallbackSecretStore::keptAgain() {
  if (!refusing_) return;
  refusing_ = false;
  platform_log::write(platform_log::Level::Info, kTag, "The keyring keeps secrets again: those in %s move there",
                      fileName_.c_str());
}

std::optional<std::vector<uint8_t>> FallbackSecretStore::Get(const std::string& name) {
  std::string fileError;
  try {
    if (auto value = file_->Get(name)) return value;
    if (file_->Get(removalMark(name))) return std::nullopt;
  } catch (const std::runtime_error& e) {
    fileError = e.what();
  }
  try {
    if (auto value = serviceGet(name)) return value;
  } catch (const std::runtime_error& e) {
    throw std::runtime_error(fileError.empty() ? std::string(e.what()) : fileError + "; the Secret Service: " + e.what());
  }
  if (!fileError.empty()) throw std::runtime_error(fileError);
  return std::nullopt;
}

void FallbackSecretStore::Put(const std::string& name, const std::vector<uint8_t>& value) {
  try {
    servicePut(name, value);
  } catch (const std::runtime_error& refusal) {
    try {
      KeepInFileAlone(*file_, name, value);
    } catch (const std::runtime_error& e) {
      throw std::runtime_error(std::string(refusal.what()) + "; the file store: " + e.what());
    }
    refused(refusal.what());
    removeOlderCopies(name, refusal);
    return;
  }
  // A copy or mark the file kept while the service refused is now stale, and would hide
  // the value just kept.
  try {
    file_->Remove(name);
    file_->Remove(removalMark(name));
  } catch (const std::runtime_error& e) {
    throw std::runtime_error("the Secret Service keeps the value, but the file's older copy cannot be removed: " +
                             std::string(e.what()));
  }
  keptAgain();
  MoveFileIntoService();
}

// The file's copy is read first, so an older one the service keeps is hidden; it goes
// where the service lets it (a service that does not answer is not asked again).
void FallbackSecretStore::removeOlderCopies(const std::string& name, const std::runtime_error& refusal) {
  if (dynamic_cast<const NoAnswer*>(&refusal) != nullptr) return;
  try {
    serviceRemove(name);
  } catch (const std::runtime_error&) {
  }
}

void FallbackSecretStore::Remove(const std::string& name) {
  std::string errors;
  // A service not on the bus holds nothing now; the mark takes the removal there once it comes.
  bool absent = false;
  try {
    serviceRemove(name);
  } catch (const NoService&) {
    absent = true;
  } catch (const std::runtime_error& e) {
    errors = std::string("the Secret Service: ") + e.what();
  }
  try {
    // The service's copy, if it still holds one, is stale: reads find the mark first.
    if (absent || !errors.empty()) {
      KeepInFileAlone(*file_, name, std::nullopt);
    } else {
      file_->Remove(name);
      file_->Remove(removalMark(name));
    }
  } catch (const std::runtime_error& e) {
    errors += (errors.empty() ? "the file store: " : "; the file store: ") + std::string(e.what());
  }
  if (!errors.empty()) {
    refused(errors);
    throw std::runtime_error(errors);
  }
}

// Each of the file's entries is tried: one the service refuses (a locked collection keeps
// its item) keeps no other from moving where the service takes it.
bool FallbackSecretStore::MoveFileIntoService() {
  std::vector<std::string> names;
  try {
    names = file_->Names();
  } catch (const std::runtime_error&) {
    return false;
  }
  std::optional<std::string> firstRefusal;
  bool moved = false;
  for (const std::string& entry : names) {
    try {
      if (entry.rfind(kMarkPrefix, 0) == 0) {
        serviceRemove(entry.substr(std::string(kMarkPrefix).size()));
        file_->Remove(entry);
      } else if (auto value = file_->Get(entry)) {
        try {
          servicePut(entry, *value);
        } catch (const std::runtime_error& refusal) {
          removeOlderCopies(entry, refusal);
          throw;
        }
        file_->Remove(entry);
      }
      moved = true;
    } catch (const std::runtime_error& e) {
      if (!firstRefusal) firstRefusal = e.what();
    }
  }
  if (firstRefusal)
    refused(*firstRefusal);
  else if (moved)
    keptAgain();
  return firstRefusal.has_value();
}

}  // namespace secrets
