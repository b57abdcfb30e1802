#pragma once
// Percent-encoding (UTF-8) of every character but the allowed ones: all except
// ! * ' ( ) ; : @ & = + $ , / ? % # [ ] " space, line feed, carriage return and tab.

#include <optional>
#include <string>
#include <string_view>

namespace URLEncoding {

// nullopt when the text is not UTF-8.
std::optional<std::string> URLEncoded(std::string_view text);

}  // namespace URLEncoding
