#pragma once
// The texts of the cross-computer notices: the agent's translation of a key where it has
// one, else the English text below.

#include <string>

namespace travex_notice_texts {

// The text of `key`; `argument` takes the place of its "%@".
std::string text(const std::string& key, const std::string& argument = {});

}  // namespace travex_notice_texts
