#pragma once
// The universal readers: a file's content (property list or JSON object), or a dictionary
// held in memory, handed back as it is.

#include <memory>
#include <optional>
#include <string>

#include "Platform/plist/Value.h"

class QBUniversalConfigFileReaderProtocol {
 public:
  virtual ~QBUniversalConfigFileReaderProtocol() = default;
  virtual std::optional<plist::Dictionary> readConfigFile() = 0;
};

class QBUniversalConfigFileReader : public QBUniversalConfigFileReaderProtocol {
 public:
  // initConfigFileReader: no path leaves filePath empty.
  explicit QBUniversalConfigFileReader(std::optional<std::string> filePath = std::nullopt)
      : filePath_(filePath.value_or(std::string())) {}
  const std::string& filePath() const { return filePath_; }
  std::optional<plist::Dictionary> readConfigFile() override { return std::nullopt; }

 private:
  std::string filePath_;
};

// The file's property-list dictionary; none for an empty path, a file that cannot be read
// or whose top level is no dictionary.
class QBUniversalConfigFilePlistReader : public QBUniversalConfigFileReader {
 public:
  using QBUniversalConfigFileReader::QBUniversalConfigFileReader;
  static std::unique_ptr<QBUniversalConfigFilePlistReader> configFileReader(std::string filePath) {
    return std::make_unique<QBUniversalConfigFilePlistReader>(std::move(filePath));
  }
  std::optional<plist::Dictionary> readConfigFile() override;
};

// The file's JSON object; none for an empty path, a file that cannot be read, invalid JSON
// or a top level that is no object.
class QBUniversalConfigFileJSONReader : public QBUniversalConfigFileReader {
 public:
  using QBUniversalConfigFileReader::QBUniversalConfigFileReader;
  static std::unique_ptr<QBUniversalConfigFileJSONReader> configFileReader(std::string filePath) {
    return std::make_unique<QBUniversalConfigFileJSONReader>(std::move(filePath));
  }
  std::optional<plist::Dictionary> readConfigFile() override;
};

// A copy of the dictionary taken when the reader is made; later changes to the original
// are not seen.
class QBUniversalConfigDictionaryPlistReader : public QBUniversalConfigFileReader {
 public:
  explicit QBUniversalConfigDictionaryPlistReader(std::optional<plist::Dictionary> dictionary)
      : configDictionary_(std::move(dictionary)) {}
  static std::unique_ptr<QBUniversalConfigDictionaryPlistReader> configFileReader(plist::Dictionary dictionary) {
    return std::make_unique<QBUniversalConfigDictionaryPlistReader>(std::move(dictionary));
  }
  const std::optional<plist::Dictionary>& configDictionary() const { return configDictionary_; }
  // A copy of the held dictionary; an empty one when none is held.
  std::optional<plist::Dictionary> readConfigFile() override {
    return configDictionary_.value_or(plist::Dictionary{});
  }

 private:
  std::optional<plist::Dictionary> configDictionary_;
};
