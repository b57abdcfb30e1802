/*
 * Looks members up by name and converts them to the caller's type, or writes a name and value as
 * one pair. The 32-bit readers go through ReadNumber, and each reader assigns its output only
 * after the checks have passed, so a default set beforehand survives.
 */
#include "CrossPlatform/travex/src/JsonValues.h"

#include <cmath>

namespace corvane::travex::json {

// The type is tested first because FindMember may only be called on an object. The result points
// into the document and lasts no longer than it.
const rapidjson::Value* Member(const rapidjson::Value& object, const char* name) {
  if (!object.IsObject()) return nullptr;
  auto found = object.FindMember(name);
  return found == object.MemberEnd() ? nullptr : &found->value;
}

bool ReadNumber(const rapidjson::Value& object, const char* name, std::int64_t& value) {
  const rapidjson::Value* member = Member(object, name);
  if (!member || !member->IsNumber()) return false;
  if (member->IsInt64()) {
    value = member->GetInt64();
  } else if (member->IsUint64()) {
    // Values above the signed range keep their bits: 18446744073709551615 becomes -1.
    value = static_cast<std::int64_t>(member->GetUint64());
  } else {
    double number = member->GetDouble();
    // Outside the 64-bit range (or not a number) the conversion would be undefined.
    if (!std::isfinite(number) || number >= 9.2233720368547758e18 || number < -9.2233720368547758e18) return false;
    value = static_cast<std::int64_t>(number);
  }
  return true;
}

bool ReadUint32(const rapidjson::Value& object, const char* name, std::uint32_t& value) {
  std::int64_t number = 0;
  if (!ReadNumber(object, name, number)) return false;
  // 4294967297 reads as 1, as only the low 32 bits stay.
  value = static_cast<std::uint32_t>(static_cast<std::uint64_t>(number));
  return true;
}

bool ReadInt32(const rapidjson::Value& object, const char* name, std::int32_t& value) {
  std::uint32_t bits = 0;
  if (!ReadUint32(object, name, bits)) return false;
  value = static_cast<std::int32_t>(bits);
  return true;
}

bool ReadBool(const rapidjson::Value& object, const char* name, bool& value) {
  const rapidjson::Value* member = Member(object, name);
  if (!member || !member->IsBool()) return false;
  value = member->GetBool();
  return true;
}

bool ReadString(const rapidjson::Value& object, const char* name, std::string& value) {
  const rapidjson::Value* member = Member(object, name);
  if (!member || !member->IsString()) return false;
  // The length is passed, so a zero byte inside the string does not cut it.
  value.assign(member->GetString(), member->GetStringLength());
  return true;
}

// The writer must be inside an open object; the name goes first, as with the other writers here.
void WriteString(JSONWriter& writer, const char* name, const std::string& value) {
  writer.Key(name);
  writer.String(value.data(), static_cast<rapidjson::SizeType>(value.size()));
}

void WriteUint(JSONWriter& writer, const char* name, std::uint32_t value) {
  writer.Key(name);
  writer.Uint(value);
}

void WriteInt(JSONWriter& writer, const char* name, std::int32_t value) {
  writer.Key(name);
  writer.Int(value);
}

void WriteInt64(JSONWriter& writer, const char* name, std::int64_t value) {
  writer.Key(name);
  writer.Int64(value);
}

void WriteBool(JSONWriter& writer, const char* name, bool value) {
  writer.Key(name);
  writer.Bool(value);
}

}  // namespace corvane::travex::json
