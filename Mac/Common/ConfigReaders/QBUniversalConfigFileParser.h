#pragma once
// The generic parser of configuration data: reads through its reader, falls back to its
// defaults when nothing was read, then transforms (nothing in this class).

#include <memory>
#include <optional>
#include <string>

#include "Mac/Common/ConfigReaders/QBUniversalConfigFileReader.h"
#include "Mac/Common/FoundationAdditions/Locale.h"
#include "Platform/plist/Value.h"

class QBUniversalConfigFileParser {
 public:
  // configFileParser:withDefaultDictionary: — the defaults are copied (none: empty);
  // nothing is read yet. The locale is the user's unless one is given.
  QBUniversalConfigFileParser(std::unique_ptr<QBUniversalConfigFileReaderProtocol> reader,
                              std::optional<plist::Dictionary> defaults,
                              std::optional<corv::Locale> locale = std::nullopt);
  virtual ~QBUniversalConfigFileParser() = default;

  void updateConfigFileContent();
  void verifyConfigContent();
  virtual void transformConfigContent() {}

  // A copy of the current data; empty when there is none.
  plist::Dictionary configFileDictionary() const { return currentData_.value_or(plist::Dictionary{}); }
  // The locale's identifier for the notice data (de "de-DE", ..., others as they are);
  // "en_US" when the locale names no language.
  std::string currentLocale() const;

  const std::optional<plist::Dictionary>& currentData() const { return currentData_; }
  const plist::Dictionary& defaultDictionary() const { return defaultDictionary_; }

 protected:
  void setCurrentData(std::optional<plist::Dictionary> data) { currentData_ = std::move(data); }

 private:
  std::unique_ptr<QBUniversalConfigFileReaderProtocol> configFileReader_;
  std::optional<plist::Dictionary> currentData_;
  plist::Dictionary defaultDictionary_;
  corv::Locale locale_;
};
