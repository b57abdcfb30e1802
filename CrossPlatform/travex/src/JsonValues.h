#pragma once
// Reading and writing the members of the feature's JSON objects. A member is found by its
// exact name; one that is absent or of another JSON type leaves the field as it was. A
// number keeps the low bits of its value that fit the field (-1 reads as 0xFFFFFFFF into
// an unsigned 32-bit field); a fraction is cut toward zero.

#include <cstdint>
#include <string>

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

namespace corvane::travex {

using JSONWriter = rapidjson::Writer<rapidjson::StringBuffer>;

namespace json {

// The member `name` of `object` when `object` is an object that has it, else nullptr.
const rapidjson::Value* Member(const rapidjson::Value& object, const char* name);

// Each true when the member was there with a usable type.
bool ReadNumber(const rapidjson::Value& object, const char* name, std::int64_t& value);
bool ReadUint32(const rapidjson::Value& object, const char* name, std::uint32_t& value);
bool ReadInt32(const rapidjson::Value& object, const char* name, std::int32_t& value);
bool ReadBool(const rapidjson::Value& object, const char* name, bool& value);
bool ReadString(const rapidjson::Value& object, const char* name, std::string& value);

void WriteString(JSONWriter& writer, const char* name, const std::string& value);
void WriteUint(JSONWriter& writer, const char* name, std::uint32_t value);
void WriteInt(JSONWriter& writer, const char* name, std::int32_t value);
void WriteInt64(JSONWriter& writer, const char* name, std::int64_t value);
void WriteBool(JSONWriter& writer, const char* name, bool value);

}  // namespace json
}  // namespace corvane::travex
