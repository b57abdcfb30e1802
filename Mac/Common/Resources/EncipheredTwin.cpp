#include "Mac/Common/Resources/EncipheredTwin.h"

namespace corv {

std::string encipheredTwinExtension(std::string_view plainExtension) {
  std::string reversed(plainExtension.rbegin(), plainExtension.rend());
  return reversed + "x";
}

std::string encipheredTwinName(std::string_view plainFileName) {
  std::string twin(kEncipheredTwinPrefix);
  const auto dot = plainFileName.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return twin.append(plainFileName);
  twin.append(plainFileName.substr(0, dot + 1));
  return twin + encipheredTwinExtension(plainFileName.substr(dot + 1));
}

}  // namespace corv
