#pragma once
// The parser of the config-driven notice data: after reading, each device entry of
// "ConfigDrivenNotificationData"/"strings" holds only the texts of the user's language
// and its "image_name", and every device key other than "default" is upper case, so that
// an entry is found by the model id in upper-case hexadecimal.

#include "Mac/Common/ConfigReaders/QBUniversalConfigFileParser.h"

inline constexpr const char* kConfigDrivenNotificationDataKey = "ConfigDrivenNotificationData";
inline constexpr const char* kConfigDrivenNotificationStringsKey = "strings";
inline constexpr const char* kConfigDrivenNotificationDefaultKey = "default";
inline constexpr const char* kForceShowDialogAgainKey = "ForceShowDialogAgain";
inline constexpr const char* kDialogTitleKey = "HeaderText";
inline constexpr const char* kDialogInfoKey = "BodyText";
inline constexpr const char* kDialogCancelButtonTitleKey = "CancelButtonText";
inline constexpr const char* kDialogOKButtonTitleKey = "DownloadButtonText";
inline constexpr const char* kDialogImageNameKey = "image_name";

class QBConfigDrivenParser : public QBUniversalConfigFileParser {
 public:
  using QBUniversalConfigFileParser::QBUniversalConfigFileParser;
  void transformConfigContent() override;
};
