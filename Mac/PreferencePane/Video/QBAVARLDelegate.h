#pragma once
// Serves an enciphered movie (".vomx") to the player: the file is read and deciphered with
// the resource key once, in memory, and every later read is answered from that copy.
// Deciphered bytes are never written to a file.

#include <QBuffer>
#include <QByteArray>

#include <filesystem>
#include <memory>
#include <optional>

#include "Mac/Common/FoundationAdditions/Bytes.h"

namespace prefpane {

class QBAVARLDelegate {
 public:
  // None: the configured resource key.
  explicit QBAVARLDelegate(std::optional<corv::Bytes> key = std::nullopt);

  // A device reading the deciphered movie; none when the file cannot be read or deciphered.
  // The device belongs to the caller; the bytes stay with the delegate.
  std::unique_ptr<QBuffer> deviceForMovie(const std::filesystem::path& movie);
  const QByteArray& data() const { return data_; }
  // The deciphered movie of an enciphered file's bytes; none when they do not decipher.
  std::optional<QByteArray> decipheredMovie(const corv::Bytes& cipher) const;

  static bool isEncipheredMovie(const std::filesystem::path& movie) { return movie.extension() == ".vomx"; }

 private:
  std::optional<corv::Bytes> key_;
  std::filesystem::path loaded_;
  QByteArray data_;
};

}  // namespace prefpane
