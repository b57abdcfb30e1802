#include "Mac/Common/FoundationAdditions/NSNumber+String.h"

namespace NumberString {

std::optional<double> numberWithString(const std::optional<std::string>& text, const QLocale& locale) {
  if (!text) return std::nullopt;
  bool ok = false;
  const double value = locale.toDouble(QString::fromStdString(*text).trimmed(), &ok);
  if (!ok) return std::nullopt;
  return value;
}

}  // namespace NumberString
