#pragma once
// The desktop's Secret Service with the 0600 file store behind it. A service that answers
// may still refuse to keep an item (GNOME Keyring with no default collection answers
// every store with "Object does not exist", a locked keyring refuses until it is
// unlocked, one that would ask the user first is not asked): such a value goes to the
// file instead, so that what a caller was told is kept is still there after a restart.
// The first such refusal is logged, once, until the service keeps values again.
//
// The newest write wins. The file holds only what the service refused, so reads look in
// the file first: a value the service refused hides an older one the service still holds.
// A value the service keeps is removed from the file; one it refuses goes to the file and
// the service's older copy is removed as far as the service lets it. A removal the service
// refuses is reported and marked in the file, so that the service's stale copy reads as
// absent until the next write; a write the service takes while an older copy stays where
// it cannot be removed (another collection, locked) counts as refused, so that the file's
// value keeps hiding that copy.
//
// Once the service keeps a value again, what the file holds moves there (MoveFileIntoService,
// also worth a call when the store opens). A change of the keyring that is no unlock (a
// collection made or changed) offers it the file's values; once it refused them, such
// changes offer nothing for kRetrySpacing: a keyring that keeps changing is not written
// to, and refused, again and again. An unlock offers them at once, whenever it comes, and
// has the next change offer them at once again.
// A service that did not answer in time is not
// asked again for a while (kQuietFor): meanwhile it counts as refusing. A service that is
// not on the bus (NoService) holds nothing: a read finds what the file holds, a write or
// removal is kept in the file alone, to move there once it comes (LookAgain).

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>

#include "Platform/secrets/FileSecretStore.h"
#include "Platform/secrets/SecretStore.h"

namespace secrets {

// Keeps a write in the file alone, as when the service refused it: a value, or (none) the
// mark of a removal, which hides a copy the service may still hold. Reads of a
// FallbackSecretStore over the same file give it; the next that finds the service
// answering moves it there. Raises what the file said when it cannot.
void KeepInFileAlone(FileSecretStore& file, const std::string& name, const std::optional<std::vector<uint8_t>>& value);

class FallbackSecretStore final : public SecretStore {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;
  static constexpr std::chrono::seconds kQuietFor{60};
  static constexpr std::chrono::seconds kRetrySpacing{15};

  FallbackSecretStore(std::unique_ptr<SecretStore> service, std::unique_ptr<FileSecretStore> file,
                      std::filesystem::path fileName = {}, Clock clock = std::chrono::steady_clock::now);

  std::optional<std::vector<uint8_t>> Get(const std::string& name) override;
  // Raises std::runtime_error when the value is not what reads will give: neither store
  // keeps it, or the service kept it but the file's older copy cannot be removed.
  void Put(const std::string& name, const std::vector<uint8_t>& value) override;
  // Removes the value from both; raises when either still may hold it.
  void Remove(const std::string& name) override;

  // Moves the file's values (and removals) into the service, each that it takes; says
  // whether it refused any.
  bool MoveFileIntoService();
  // The service did not answer (as when it was opened): it is not asked for kQuietFor.
  void HeardNoAnswer();
  // The service may answer or keep values now: it is asked again at once, and what the
  // file holds moves there as far as it takes it; after a change that is no unlock, not
  // within kRetrySpacing of the last such change whose move it refused (unless an unlock
  // came between).
  void LookAgain(KeyringChange change) override;

 private:
  // The service's calls: each raises what the service said, or, while it is quiet after
  // failing to answer, that it does not answer.
  void servicePut(const std::string& name, const std::vector<uint8_t>& value);
  void serviceRemove(const std::string& name);
  std::optional<std::vector<uint8_t>> serviceGet(const std::string& name);
  void checkAnswers();
  // The service refused to keep (or remove) a value, or kept one again.
  void refused(const std::string& why);
  // After the service refused to keep a value the file now holds: its older copies go as
  // far as it lets them (unless it did not answer).
  void removeOlderCopies(const std::string& name, const std::runtime_error& refusal);
  void keptAgain();

  std::unique_ptr<SecretStore> service_;
  std::unique_ptr<FileSecretStore> file_;
  std::filesystem::path fileName_;
  Clock clock_;
  std::optional<std::chrono::steady_clock::time_point> quietUntil_;
  // Until when changes that are no unlock move nothing: one of them had the service refuse,
  // and no unlock came since.
  std::optional<std::chrono::steady_clock::time_point> spacedUntil_;
  bool refusing_ = false;
};

}  // namespace secrets
