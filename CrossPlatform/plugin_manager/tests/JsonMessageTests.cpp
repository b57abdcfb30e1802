// The JSON access layer, GUID texts, and the messages plug-ins send (parsed) and receive
// (written), each checked against its table of cases.

#include <gtest/gtest.h>

#include <climits>
#include <memory>

#include "CrossPlatform/plugin_manager/src/GUID.h"
#include "CrossPlatform/plugin_manager/src/HostClock.h"
#include "CrossPlatform/plugin_manager/src/InboundMessages.h"
#include "CrossPlatform/plugin_manager/src/OutboundMessages.h"
#include "CrossPlatform/plugin_manager/tests/PluginServerFixture.h"

namespace plugin_test {
namespace {

using Corvane::RapidJsonUtils::Document;
using Corvane::RapidJsonUtils::RapidJsonDoc;
using JsonException = Corvane::RapidJsonUtils::Exception;

// ---- GUID texts ----

TEST(GUIDTest, ReadsEitherCaseWritesLowerCaseAndRefusesOtherForms) {
  const GUID mixed = GUID::FromString("5A1D0C3E-7b2F-4E6A-9C81-0D2E4F6A8B10");
  EXPECT_EQ(mixed.ToString(), "5a1d0c3e-7b2f-4e6a-9c81-0d2e4f6a8b10");
  // The bytes stand in the order of the text. A layout that stored the first group, 5A1D0C3E, as a
  // little-endian number would have 0x3E here.
  EXPECT_EQ(mixed.bytes()[0], 0x5A);
  EXPECT_EQ(mixed.bytes()[15], 0x10);
  // Empty text is not an error: it gives the empty GUID, which is written with every digit f and
  // not as zeros.
  EXPECT_TRUE(GUID::FromString("").IsEmpty());
  EXPECT_EQ(GUID::FromString("").ToString(), "ffffffff-ffff-ffff-ffff-ffffffffffff");
  // The forms refused are braces, missing hyphens, a digit that is not hexadecimal, and a hyphen
  // one place too late. The last two have the right length of 36, so a check of the length alone
  // would let them through.
  for (const char* bad : {"{5a1d0c3e-7b2f-4e6a-9c81-0d2e4f6a8b10}", "5a1d0c3e7b2f4e6a9c810d2e4f6a8b10",
                          "5a1d0c3e-7b2f-4e6a-9c81-0d2e4f6a8b1g", "5a1d0c3e-7b2f-4e6a-9c810-d2e4f6a8b10"}) {
    SCOPED_TRACE(bad);
    EXPECT_THROW(GUID::FromString(bad), GUID::Exception);
  }
  // Ordered as the bytes are written; random GUIDs differ.
  EXPECT_LT(GUID::FromString("00000000-0000-0000-0000-0000000000ff"),
            GUID::FromString("00000000-0000-0000-0100-000000000000"));
  // Guards against a generator that returns a constant.
  EXPECT_NE(GUID::FromRandom(), GUID::FromRandom());
}

// ---- JSON access helpers ----

struct Parsed {
  explicit Parsed(const char* text) { document.Parse(text); }
  // The wrapper gets a pointer to the member document, so the Parsed object has to outlive
  // whatever is read through it.
  RapidJsonDoc Wrap() { return RapidJsonDoc(&document, false); }
  Document document;
};

// Turns an access into the text of its exception. An access that does not throw gives "(no
// exception)", so a missing exception shows up as a readable mismatch; exceptions of other types
// pass through and fail the test.
std::string failureOf(const std::function<void()>& access) {
  try {
    access();
  } catch (const JsonException& error) {
    return error.what();
  }
  return "(no exception)";
}

TEST(RapidJsonUtilsTest, LookupsThrowTheirMessages) {
  Parsed nullMember(R"({"x": null})");
  // A member whose value is null counts as absent here, yet operator[] below still finds it, and
  // only the conversion fails. Callers that test with HasMember therefore treat null like a
  // missing member.
  EXPECT_FALSE(nullMember.Wrap().HasMember("x"));
  EXPECT_EQ(failureOf([&] { nullMember.Wrap()["x"].Get<std::string>(); }),
            "ValueToT<std::string>::GetValue(), unsupported rapidjson::Type (value: 0)");
  Parsed array("[1, 2]");
  Parsed text(R"("t")");
  Parsed empty("{}");
  Parsed object(R"({"a": {"b": 1}})");
  // The numbers in the messages are RapidJSON's type values: 0 null, 2 true, 4 array, 5 string, 6
  // number. The lambdas hold references to the documents above, which live until the test ends.
  const std::pair<std::function<void()>, const char*> cases[] = {
      {[&] { array.Wrap().HasMember("x"); }, "HasMember(\"x\") only works with objects"},
      {[&] { empty.Wrap().HasMember(nullptr); }, "HasMember() 'memberName' parameter cannot be nullptr"},
      {[&] { text.Wrap()["x"]; }, "operator[\"x\"] only works with object types"},
      {[&] { empty.Wrap()["x"]; }, "Member \"x\" does not exist"},
      {[&] { array.Wrap()[3u]; }, "operator[3], index exceeds array size of 2"},
      {[&] { empty.Wrap()[3u]; }, "operator[3] only works with array types"},
      {[&] { text.Wrap().begin(); }, "begin() only works with array types"},
      {[&] { object.Wrap()["a"].Get<int>(); }, "Get() does not work with object types"},
      {[&] { array.Wrap().Get<bool>(); }, "ValueToT<bool>::GetValue(), unsupported rapidjson::Type (value: 4)"},
  };
  for (const auto& [access, message] : cases) {
    SCOPED_TRACE(message);
    EXPECT_EQ(failureOf(access), message);
  }
  int sum = 0;
  // begin() throws for anything but an array, so this loop form is for arrays only.
  for (const auto element : array.Wrap()) sum += element.Get<int>();
  EXPECT_EQ(sum, 3);
  EXPECT_EQ(object.Wrap()["a"]["b"].Get<int>(), 1);
}

// One row of the conversion table. The JSON text is pasted in as it stands, so a string value has
// to bring its own quotes.
struct ConversionCase {
  const char* json;  // the value of member "v"
  const char* target;
  const char* result;  // the converted value as text, or the exception's message
};

// Converts to the type named by target and returns the value as text, so that one column can hold
// results of different types. Exceptions are left to the caller.
std::string convert(const char* target, const Corvane::RapidJsonUtils::RapidJsonValue& value) {
  const std::string kind = target;
  if (kind == "bool") return value.Get<bool>() ? "true" : "false";
  if (kind == "string") return value.Get<std::string>();
  if (kind == "int") return std::to_string(value.Get<int>());
  if (kind == "unsigned") return std::to_string(value.Get<unsigned int>());
  // Any other target name ends up here, so a misspelt one would be tested as float. std::to_string
  // writes six decimals, which is why 3 is expected as 3.000000.
  return std::to_string(value.Get<float>());
}

// Covers what a JSON value may be turned into. Numbers convert when they are whole and fit the
// target: 2.0 becomes 2, while 2.5, 2147483648 for int and -1 for unsigned are refused. Booleans
// and numbers do not convert into each other, and float takes no text.
TEST(RapidJsonUtilsTest, ConversionsFollowTheirTable) {
  // Text is read like a C integer literal: "0x10" is 16, "010" is octal 8, and " 12ab" skips the
  // blank and stops at the letter, giving 12. The text "-1" as unsigned wraps to 4294967295
  // although the number -1 is refused. A string is cut at an embedded NUL. The row for "x" ends
  // with the standard library's own exception text, which can differ between libraries.
  const ConversionCase cases[] = {
      {"true", "bool", "true"},
      {"1", "bool", "ValueToT<bool>::GetValue(), unsupported rapidjson::Type (value: 6)"},
      {R"("a\u0000b")", "string", "a"},
      {"5", "string", "ValueToT<std::string>::GetValue(), unsupported rapidjson::Type (value: 6)"},
      {"-7", "int", "-7"},
      {"2.0", "int", "2"},
      {R"("0x10")", "int", "16"},
      {R"("010")", "int", "8"},
      {R"(" 12ab")", "int", "12"},
      {R"("ab")", "int", "ValueToT<int>::GetValue(), failed to convert to int the string \"ab\""},
      {R"("4294967296")", "int", "ValueToT<int>::GetValue(), failed to convert to int the string \"4294967296\""},
      {"2.5", "int", "ValueToT<int>::GetValue(), unsupported rapidjson::Type (value: 6)"},
      {"2147483648", "int", "ValueToT<int>::GetValue(), unsupported rapidjson::Type (value: 6)"},
      {"1e300", "int", "ValueToT<int>::GetValue(), unsupported rapidjson::Type (value: 6)"},
      {"null", "int", "ValueToT<int>::GetValue(), unsupported rapidjson::Type (value: 0)"},
      {"5", "unsigned", "5"},
      {"4294967295", "unsigned", "4294967295"},
      {"-1", "unsigned", "ValueToT<unsigned int>::GetValue(), unsupported rapidjson::Type (value: 6)"},
      {"4294967296", "unsigned", "ValueToT<unsigned int>::GetValue(), unsupported rapidjson::Type (value: 6)"},
      {"1.5", "unsigned", "ValueToT<unsigned int>::GetValue(), unsupported rapidjson::Type (value: 6)"},
      {R"("-1")", "unsigned", "4294967295"},
      {R"("x")", "unsigned",
       "ValueToT<unsigned int>::GetValue(), failed to convert to int the string \"x\". Exception message: stoi"},
      {"true", "unsigned", "ValueToT<unsigned int>::GetValue(), unsupported rapidjson::Type (value: 2)"},
      {"3", "float", "3.000000"},
      {R"("3")", "float", "ValueToT<float>::GetValue(), unsupported rapidjson::Type (value: 5)"},
  };
  for (const ConversionCase& c : cases) {
    SCOPED_TRACE(std::string(c.json) + " as " + c.target);
    // Puts the value into an object, for instance {"v": 2.5}, so the conversion goes through a
    // member lookup as it does for a message.
    Parsed parsed((std::string(R"({"v": )") + c.json + "}").c_str());
    // A typing error in a row stops here and is not mistaken for a failed conversion.
    ASSERT_FALSE(parsed.document.HasParseError());
    std::string result;
    // Value and exception message end up in the same variable, because the table has one column
    // for both.
    try {
      result = convert(c.target, parsed.Wrap()["v"]);
    } catch (const JsonException& error) {
      result = error.what();
    }
    EXPECT_EQ(result, c.result);
  }
}

TEST(RapidJsonUtilsTest, MessageIsCutAfter4095Characters) {
  // The full message would have 5024 characters: 8 before the name, 5000 of the name and 16 after
  // it.
  const std::string longName(5000, 'n');
  const std::string message = failureOf([&] {
    Parsed empty("{}");
    empty.Wrap()[longName];
  });
  // The front is kept and the end dropped: after the 8 leading characters, 4087 of the name remain
  // and "does not exist" is lost.
  EXPECT_EQ(message.size(), 4095u);
  EXPECT_EQ(message.substr(0, 8), "Member \"");
}

// ---- inbound messages ----

const char* const kGuidText = "5a1d0c3e-7b2f-4e6a-9c81-0d2e4f6a8b10";

// One row of the inbound table. The test only asks whether kind is "none"; which message class
// came back shows in the form of the summary, which differs for each class.
struct InboundCase {
  const char* name;
  std::string text;
  const char* kind;     // "register", "tool_change", "tool_update", "generic_response" or "none"
  std::string summary;  // the parsed fields; for "none" the log line that must appear ("" for none)
};

// Writes the parsed fields as one line so that a row can compare them at once. The class is found
// by dynamic_cast, and an unknown one gives "?", which no row expects.
std::string summarise(const JSONMessage& message) {
  if (const auto* m = dynamic_cast<const RegistrationMessage*>(&message))
    return m->PluginGUID().ToString() + " pid " + std::to_string(m->PID()) + " version [" + m->ApplicationVersion() +
           "]";
  if (const auto* m = dynamic_cast<const ToolChangeMessage*>(&message))
    return m->SessionGUID().ToString() + " tool " + m->ToolId();
  if (const auto* m = dynamic_cast<const ToolUpdateMessage*>(&message)) {
    std::string text = m->SessionGUID().ToString() + " tool " + m->ToolId() + " play [" + m->PlayTask() + "]";
    // The order is that of the container, not of the message; the tool update row expects the
    // names sorted.
    for (const auto& [name, value] : m->Options()) {
      text += " " + name + "=";
      // The prefix n or t keeps a number apart from a text with the same digits. A value of
      // another kind, such as true, is kept as an option without a value.
      if (value.kind == ToolUpdateMessage::ToolValue::Number) text += "n" + std::to_string(value.number);
      if (value.kind == ToolUpdateMessage::ToolValue::Text) text += "t" + value.text;
      if (value.kind == ToolUpdateMessage::ToolValue::NoValue) text += "none";
    }
    return text;
  }
  if (const auto* m = dynamic_cast<const GenericResponseMessage*>(&message))
    return m->SessionGUID().ToString() + " " + m->Name() + " [" + m->Message() + "] [" + m->Extra() + "]";
  return "?";
}

// Puts the message type in front of the given members. At least one member is needed: with empty
// text the comma before the brace would make the JSON invalid.
std::string registerWith(const std::string& members) {
  return R"({"message_type":"register",)" + members + "}";
}

TEST(InboundMessageTest, ParsesEachKindByItsTable) {
  // Holds its quotes already, so it can be pasted as a JSON value; session is the whole member
  // without a comma.
  const std::string guid = std::string("\"") + kGuidText + "\"";
  const std::string session = std::string(R"("session_id":)") + guid;
  // Some rows fix rules that are easy to break. A version that is missing or null becomes empty
  // text, but a number there rejects the whole registration. A PID given as the text "-1" wraps to
  // 4294967295, while the number -1 is refused. Of two options with the same name the later wins:
  // size is sent as 12.5 and then 3, and n3.000000 remains. Names and types are matched with their
  // case, so Session_id is not found.
  const InboundCase cases[] = {
      {"register", registerWith(R"("application_version":"25.1","plugin_guid":)" + guid + R"(,"PID":4242)"),
       "register", std::string(kGuidText) + " pid 4242 version [25.1]"},
      {"register without version", registerWith(R"("plugin_guid":)" + guid + R"(,"PID":1)"), "register",
       std::string(kGuidText) + " pid 1 version []"},
      {"register with null version",
       registerWith(R"("application_version":null,"plugin_guid":)" + guid + R"(,"PID":1)"), "register",
       std::string(kGuidText) + " pid 1 version []"},
      {"register with a number as version",
       registerWith(R"("application_version":3,"plugin_guid":)" + guid + R"(,"PID":1)"), "none",
       "Caught RapidJsonUtils Exception: ValueToT<std::string>::GetValue(), unsupported rapidjson::Type (value: 6)"},
      {"PID as hexadecimal text", registerWith(R"("plugin_guid":)" + guid + R"(,"PID":"0x10")"), "register",
       std::string(kGuidText) + " pid 16 version []"},
      {"PID as the text -1", registerWith(R"("plugin_guid":)" + guid + R"(,"PID":"-1")"), "register",
       std::string(kGuidText) + " pid 4294967295 version []"},
      {"PID as the number -1", registerWith(R"("plugin_guid":)" + guid + R"(,"PID":-1)"), "none",
       "Caught RapidJsonUtils Exception: ValueToT<unsigned int>::GetValue(), unsupported rapidjson::Type (value: 6)"},
      {"empty plug-in GUID", registerWith(R"("plugin_guid":"","PID":1)"), "register",
       "ffffffff-ffff-ffff-ffff-ffffffffffff pid 1 version []"},
      {"GUID in braces", registerWith(std::string(R"("plugin_guid":"{)") + kGuidText + R"(}","PID":1)"), "none",
       std::string("Caught exception trying to create Registration message obj.Exception report: Invalid GUID "
                   "text: \"{") + kGuidText + "}\""},
      {"tool change", R"({"message_type":"tool_change",)" + session + R"(,"tool_id":"brush"})", "tool_change",
       std::string(kGuidText) + " tool brush"},
      {"session id in another case", R"({"message_type":"tool_change","Session_id":)" + guid + R"(,"tool_id":"b"})",
       "none", "Caught RapidJsonUtils Exception: Member \"session_id\" does not exist"},
      {"tool update", R"({"message_type":"tool_update",)" + session +
           R"(,"tool_id":"brush","play_task":"undo","tool_options":[{"name":"size","value":12.5},)"
           R"({"name":"mode","value":"soft"},{"name":"flag","value":true},{"name":"size","value":3}]})",
       "tool_update", std::string(kGuidText) + " tool brush play [undo] flag=none mode=tsoft size=n3.000000"},
      {"tool update without options", R"({"message_type":"tool_update",)" + session +
                                          R"(,"tool_id":"brush","tool_options":[]})",
       "tool_update", std::string(kGuidText) + " tool brush play []"},
      {"tool option without value", R"({"message_type":"tool_update",)" + session +
                                        R"(,"tool_id":"brush","tool_options":[{"name":"size"}]})",
       "none",
       "Caught RapidJsonUtils::Exception trying to create ToolUpdateMessage message obj. Exception: Member \"value\" "
       "does not exist"},
      {"tool update with a bad session", R"({"message_type":"tool_update","session_id":"x","tool_id":"b",)"
                                         R"("tool_options":[]})",
       "none", "Caught exception trying to parse tool update message. Exception report: Invalid GUID text: \"x\""},
      {"generic response", R"({"message_type":"generic_response",)" + session +
                               R"(,"name":"export","message":"done","extra":"42"})",
       "generic_response", std::string(kGuidText) + " export [done] [42]"},
      {"generic response without texts", R"({"message_type":"generic_response",)" + session + R"(,"name":"n"})",
       "generic_response", std::string(kGuidText) + " n [] []"},
      {"generic response without name", R"({"message_type":"generic_response",)" + session + "}", "none",
       "Caught RapidJsonUtils::Exception trying to parse generic plugin reponse message. Exception: Member \"name\" "
       "does not exist"},
      {"not JSON", "{\"message_type\":", "none",
       "PluginMessage::ParsePluginMessage() - invalid JSON content. IGNORING message."},
      {"JSON and more", R"({"message_type":"register"} x)", "none",
       "PluginMessage::ParsePluginMessage() - invalid JSON content. IGNORING message."},
      {"array", "[1]", "none", "Caught RapidJsonUtils Exception: operator[\"message_type\"] only works with object types"},
      {"no type", "{}", "none", "Caught RapidJsonUtils Exception: Member \"message_type\" does not exist"},
      {"type a number", R"({"message_type":1})", "none",
       "Caught RapidJsonUtils Exception: ValueToT<std::string>::GetValue(), unsupported rapidjson::Type (value: 6)"},
      {"type in another case", R"({"message_type":"Register"})", "none", ""},
  };
  for (const InboundCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new recorder for each row, so a line logged by an earlier row cannot satisfy this one.
    // Declared before the message, it is destroyed after it and is still there when the message's
    // destructor logs.
    LogRecorder log;
    // The parser hands over a raw pointer that the caller has to delete, or null when the text
    // gives no message.
    const std::unique_ptr<JSONMessage> message(PluginMessage::ParsePluginMessage(c.text));
    if (std::string(c.kind) == "none") {
      EXPECT_EQ(message, nullptr);
      // An empty summary stands for a type that is dropped quietly: the row for "Register" expects
      // no message and nothing logged at level 0.
      if (c.summary.empty()) {
        EXPECT_EQ(log.CountAtLevel(0), 0u);
      } else {
        EXPECT_TRUE(log.Has(c.summary)) << "missing log line: " << c.summary;
      }
      // Needed because the checks below dereference the message.
      continue;
    }
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(summarise(*message), c.summary);
    // Messages that came in are not written out again; their ToJSON gives empty text.
    EXPECT_EQ(message->ToJSON(), "");
  }
}

// Every frame's message is destroyed: its line is a trace.
TEST(InboundMessageTest, DestroyingAMessageLogsItsTrace) {
  LogRecorder log;
  // The empty session id is accepted as the empty GUID, so parsing succeeds. Deleting through the
  // returned base pointer has to run the derived destructor. Had parsing failed, the delete would
  // do nothing and the missing line would be caught below.
  delete PluginMessage::ParsePluginMessage(R"({"message_type":"tool_change","session_id":"","tool_id":"b"})");
  const auto line = log.Find("ToolChangeMessage::~ToolChangeMessage()");
  // Stops before the empty result would be dereferenced.
  ASSERT_TRUE(line);
  EXPECT_EQ(line->tag, "Untagged");
  EXPECT_EQ(line->level, 4u);
}

// ---- outbound messages ----

using OutboundMessageTest = ::testing::Test;

TEST_F(OutboundMessageTest, EachKindIsWrittenByteForByte) {
  GUID::Bytes ab;
  ab.fill(0xAB);
  const GUID session(ab);
  // In numbers this is 4294967303. The dial's turn message keeps only the lower 32 bits and writes
  // 7, while the thumbwheel and click messages write the full value.
  const std::uint64_t now = (std::uint64_t{1} << 32) + 7;  // past the dial stamp's wrap
  using BS = PluginManager::ButtonState;
  using GS = PluginManager::GestureState;
  // Whole texts are compared, so the order of the members counts as well as their values. Optional
  // parts are left out and not written empty: flags is missing when the list is empty. A state
  // outside the enum differs by message, "unknown" for the thumbwheel and no state member for a
  // click. Quotes and line feeds are escaped, but the two UTF-8 bytes of the accented letter pass
  // through unchanged.
  const std::pair<std::string, std::string> cases[] = {
      {PluginActivationMessage(true, session).ToJSON(),
       R"({"message_type":"activate_plugin","session_id":"abababab-abab-abab-abab-abababababab"})"},
      {PluginActivationMessage(false, session).ToJSON(),
       R"({"message_type":"deactivate_plugin","session_id":"abababab-abab-abab-abab-abababababab"})"},
      {PluginEnablingMessage(false).ToJSON(), R"({"message_type":"enable_plugin","enabled":false})"},
      {RegistrationAcknowledgeMessage(GUID(), session, 99, -3, true, {}).ToJSON(),
       R"({"message_type":"register_ack","sequence_id":0,"session_id":"abababab-abab-abab-abab-abababababab",)"
       R"("status":-3,"enable":true})"},
      {RegistrationAcknowledgeMessage(GUID(), session, 0, 0, false, {"beta"}).ToJSON(),
       R"({"message_type":"register_ack","sequence_id":0,"session_id":"abababab-abab-abab-abab-abababababab",)"
       R"("status":0,"enable":false,"flags":["beta"]})"},
      {VantorTouchMessage(0x6B350, 2, true).ToJSON(),
       R"({"message_type":"vantor_touch_event","device_id":439120,"unit_id":2,"feature_id":17920,"touch_state":1})"},
      {VantorTouchMessage(0x6B350, 2, false).ToJSON(),
       R"({"message_type":"vantor_touch_event","device_id":439120,"unit_id":2,"feature_id":17920,"touch_state":0})"},
      {VantorTurnMessage(0x6B350, 2, "changetoolvalue", "", "", -4, 1, now).ToJSON(),
       R"({"message_type":"vantor_turn_event","device_id":439120,"unit_id":2,"feature_id":17920,)"
       R"("task_id":"changetoolvalue","task_options":{"current_tool":"","current_tool_option":""},)"
       R"("delta":-4,"ratchet_delta":1,"time_stamp":7})"},
      {ThumbwheelTurnMessage(0x6B350, 2, 0x2150, "zoom", 5, GS::Continue, true, now).ToJSON(),
       R"({"message_type":"thumbwheel_turn_event","device_id":439120,"unit_id":2,"feature_id":8528,)"
       R"("task_id":"zoom","ratchet":true,"delta":5,"time_stamp":4294967303,"state":"continue"})"},
      {ThumbwheelTurnMessage(1, 2, 3, "zoom", 0, static_cast<GS>(0), false, now).ToJSON(),
       R"({"message_type":"thumbwheel_turn_event","device_id":1,"unit_id":2,"feature_id":3,)"
       R"("task_id":"zoom","ratchet":false,"delta":0,"time_stamp":4294967303,"state":"unknown"})"},
      {ControlIdClickMessage(1, 2, "brush", BS::Released, now).ToJSON(),
       R"({"message_type":"controlid_click_event","device_id":1,"unit_id":2,"feature_id":6916,)"
       R"("task_id":"brush","time_stamp":4294967303,"state":"up"})"},
      {ControlIdClickMessage(1, 2, "brush", static_cast<BS>(0), now).ToJSON(),
       R"({"message_type":"controlid_click_event","device_id":1,"unit_id":2,"feature_id":6916,)"
       R"("task_id":"brush","time_stamp":4294967303})"},
      {ControlIdClickMessage(1, 2, "say \"hi\"\n\xC3\xA9", BS::Pressed, now).ToJSON(),
       "{\"message_type\":\"controlid_click_event\",\"device_id\":1,\"unit_id\":2,\"feature_id\":6916,"
       "\"task_id\":\"say \\\"hi\\\"\\n\xC3\xA9\",\"time_stamp\":4294967303,\"state\":\"down\"}"},
  };
  for (const auto& [written, golden] : cases) {
    SCOPED_TRACE(golden);
    EXPECT_EQ(written, golden);
  }
}

TEST_F(OutboundMessageTest, AcknowledgementLogsBothDestructors) {
  // Installed before the acknowledgement is made; the braces around the acknowledgement end its
  // life before the checks below.
  LogRecorder log;
  { RegistrationAcknowledgeMessage ack(GUID(), GUID(), 0, 0, true, {}); }
  // The acknowledgement is built on a registration message, so destroying it runs two destructors
  // that both log. The checks look for both lines but not for their order.
  EXPECT_TRUE(log.Has("~RegistrationAcknowledgeMessage()"));
  EXPECT_TRUE(log.Has("~RegistrationMessage()"));
}

}  // namespace
}  // namespace plugin_test
