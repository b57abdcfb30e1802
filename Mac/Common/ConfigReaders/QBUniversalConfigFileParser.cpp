/*
 * Loads data in a fixed order: read, fall back to the defaults, then transform, so that a
 * subclass's transformConfigContent starts from a dictionary even after a failed read.
 */
#include "Mac/Common/ConfigReaders/QBUniversalConfigFileParser.h"

#include "Mac/Common/ConfigReaders/ConfigDrivenLocale.h"
#include "Mac/Common/FoundationAdditions/NSLocale+CorvaneAdditions.h"

QBUniversalConfigFileParser::QBUniversalConfigFileParser(std::unique_ptr<QBUniversalConfigFileReaderProtocol> reader,
                                                         std::optional<plist::Dictionary> defaults,
                                                         std::optional<corv::Locale> locale)
    : configFileReader_(std::move(reader)),
      defaultDictionary_(defaults.value_or(plist::Dictionary{})),
      locale_(locale ? std::move(*locale) : config_driven::systemLocale()) {}

void QBUniversalConfigFileParser::updateConfigFileContent() {
  // Without a reader the data already held stays, and goes through the transform again on each
  // call.
  if (configFileReader_) {
    currentData_.reset();
    currentData_ = configFileReader_->readConfigFile();
  }
  verifyConfigContent();
  transformConfigContent();
}

void QBUniversalConfigFileParser::verifyConfigContent() {
  // Only a missing dictionary is replaced; an empty one that was read counts as data.
  if (!currentData_) currentData_ = defaultDictionary_;
}

std::string QBUniversalConfigFileParser::currentLocale() const {
  return CorvaneAdditions::regionNeutralLocaleIdentifierForConfigDrivenNotification(locale_).value_or("en_US");
}
