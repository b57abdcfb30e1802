/*
 * Indents JSON by passing rapidjson's events straight to a pretty writer, and cuts long text into
 * log lines.
 */
#include "CrossPlatform/travex/src/JsonFormat.h"

#include <rapidjson/prettywriter.h>
#include <rapidjson/reader.h>
#include <rapidjson/stringbuffer.h>

#include "CrossPlatform/travex/src/TravexLog.h"

namespace corvane::travex {

std::string prettyFormat(const std::string& text) {
  rapidjson::StringBuffer buffer;
  rapidjson::PrettyWriter<rapidjson::StringBuffer> writer(buffer);
  writer.SetIndent(' ', 4);
  rapidjson::Reader reader;
  rapidjson::StringStream stream(text.c_str());
  // The reader stops at the first zero byte: a text with one inside is no JSON document.
  if (text.find('\0') != std::string::npos) return {};
  // The reader drives the writer as it goes, so on an error the buffer already holds part of the
  // output; it is dropped and the caller gets an empty string.
  if (reader.Parse(stream, writer).IsError()) return {};
  return std::string(buffer.GetString(), buffer.GetSize());
}

std::string prettyFormat(const rapidjson::Value& value) {
  rapidjson::StringBuffer buffer;
  rapidjson::PrettyWriter<rapidjson::StringBuffer> writer(buffer);
  writer.SetIndent(' ', 4);
  value.Accept(writer);
  return std::string(buffer.GetString(), buffer.GetSize());
}

void LongDebug(const std::string& text) {
  size_t start = 0;
  while (true) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) {
      // Empty text still writes one blank line; "a" with a line feed after it writes only "a",
      // since start is then 2, the size.
      if (start == 0 || start < text.size())
        TRAVEX_TRACE(kTravexTag, kTraceDebug, "%s", text.substr(start).c_str());
      return;
    }
    TRAVEX_TRACE(kTravexTag, kTraceDebug, "%s", text.substr(start, end - start).c_str());
    start = end + 1;
  }
}

}  // namespace corvane::travex
