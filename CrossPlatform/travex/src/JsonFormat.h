#pragma once
// JSON texts for the log: the pretty form (four-space indent) and a long text written one
// log line at a time.

#include <string>

#include <rapidjson/document.h>

namespace corvane::travex {

// Empty for blank or invalid text, or text with more than white space after the value.
std::string prettyFormat(const std::string& text);
std::string prettyFormat(const rapidjson::Value& value);

// One DEBUG line ("%s", tag "Travex") per line of `text`; the piece after the last line
// feed only when it is not empty.
void LongDebug(const std::string& text);

}  // namespace corvane::travex
