// The clipboard's messages: the table of kinds, the JSON part as it is written and read,
// and the "problem" built in answer to another message.

#include <gtest/gtest.h>

#include "Mac/Daemon/clipboard/TPMessage.h"
#include "Mac/Daemon/clipboard/TPMessageKeys.h"
#include "Mac/Daemon/clipboard/TPUtils.h"

namespace tp {
namespace {

// Compares the table of message kinds with a literal copy: keys in order, and whether binary data
// follows. The later tests build messages from JSON objects or text and check the written form,
// the lenient reading, the fields of header entries and the problem answer.
TEST(TPMessageKinds, EachKindWithItsKeys) {
  const std::vector<std::string> common{"source_host_id", "source_host_name", "pasteboard_id", "target_host_id",
                                        "transfer_id"};
  // Appends to a copy of the common keys, so common itself stays as it is;
  // pasteboard_header_progress, for example, ends up with seven keys.
  auto with = [&](std::vector<std::string> more) {
    std::vector<std::string> keys = common;
    keys.insert(keys.end(), more.begin(), more.end());
    return keys;
  };
  const struct {
    const char* kind;
    std::vector<std::string> keys;
    bool hasData;
  } cases[] = {
      {"pasteboard_hint", {"pasteboard_id", "items", "source_host_id", "source_host_name"}, false},
      {"pasteboard_request_header", common, false},
      {"pasteboard_header", with({"items"}), false},
      {"pasteboard_header_progress", with({"items", "size"}), false},
      {"pasteboard_request_data", with({"item_index", "mime_type", "offset"}), false},
      {"pasteboard_data", with({"item_index", "mime_type", "offset"}), true},
      {"problem", {"message"}, false},
  };
  // The loop below looks up only the kinds listed here. Comparing the counts makes a kind added to
  // the table fail until it gets a row.
  ASSERT_EQ(messageKinds().size(), std::size(cases));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    const TPMessageKind* kind = messageKind(c.kind);
    ASSERT_NE(kind, nullptr);
    // Compared as vectors, so a changed order of keys fails just as a missing key does.
    EXPECT_EQ(std::vector<std::string>(kind->keys.begin(), kind->keys.end()), c.keys);
    EXPECT_EQ(kind->hasData, c.hasData);
  }
  // The lookup takes whole names only: a name one letter short gives null, as the empty one does.
  EXPECT_EQ(messageKind("pasteboard_dat"), nullptr);
  EXPECT_EQ(messageKind(""), nullptr);
}

TEST(TPMessage, WrittenCompactlyInOrderAndReadLeniently) {
  auto message = TPMessage::messageWithJson(Json{{"message_type", "pasteboard_request_data"}, {"offset", 5}});
  message->addJsonKey("item_index", 2);
  message->addJsonKey("offset", 1048576);  // replaced where it stands
  // The new item_index goes to the end, while offset keeps its second place and only changes from
  // 5 to 1048576.
  EXPECT_EQ(message->jsonData(), R"({"message_type":"pasteboard_request_data","offset":1048576,"item_index":2})");
  EXPECT_EQ(message->kind(), "pasteboard_request_data");
  EXPECT_EQ(message->number("offset"), 1048576u);
  EXPECT_FALSE(message->binary());

  // Missing and mistyped values read as 0 and "".
  auto odd = TPMessage::messageWithJsonData(R"({"offset":"12","item_index":-3,"size":2.5,"pasteboard_id":7})");
  // Digits in a string are not parsed, a negative number is not wrapped into a huge unsigned one,
  // and 2.5 loses its fraction. A number read as text gives "", and without message_type the kind
  // is empty too.
  EXPECT_EQ(odd->number("offset"), 0u);
  EXPECT_EQ(odd->number("item_index"), 0u);
  EXPECT_EQ(odd->number("size"), 2u);
  EXPECT_EQ(odd->number("absent"), 0u);
  EXPECT_EQ(odd->text("pasteboard_id"), "");
  EXPECT_EQ(odd->kind(), "");
  // A text that is not a JSON object gives an empty message.
  for (const char* text : {"", "not json", "[1,2]", "\"text\"", "{\"a\":"})
    EXPECT_TRUE(TPMessage::messageWithJsonData(text)->json().empty()) << text;
}

TEST(TPMessage, HeaderEntryFields) {
  const Json entry{{"posix_permissions", 420}, {"last_modified", "2021-03-04T05:06:07+01:00"}};
  // JSON has no octal numbers, so the mode travels in decimal: 420 is 0644 (6*64 + 4*8 + 4).
  EXPECT_EQ(posixPermissions(entry), 420u);
  EXPECT_EQ(std::chrono::system_clock::to_time_t(lastModified(entry)), 1614830767);  // 04:06:07 UTC
  // Taken before the call, because an entry without last_modified gets the current time, which can
  // then not be earlier than this.
  const auto before = std::chrono::system_clock::now();
  const Json bare = Json::object();
  EXPECT_EQ(posixPermissions(bare), 0u);
  EXPECT_GE(lastModified(bare), before);
}

TEST(TPMessage, ProblemCarriesTheCommonValuesOfWhatItAnswers) {
  auto request = TPMessage::messageWithJson(Json{{"message_type", "pasteboard_request_data"},
                                                 {"source_host_id", "host-a"},
                                                 {"pasteboard_id", "5E0C6C7A-1111-4A4A-9B9B-0123456789AB"},
                                                 {"target_host_id", "host-b"},
                                                 {"transfer_id", "T-1"},
                                                 {"offset", 0}});
  // The request is passed as a plain pointer and may be null, as the last check shows.
  auto problem = TPUtils::messageForProblem("No such file", request.get());
  // The ids are copied without swapping source and target, and the request's offset is left out.
  // They follow the problem's own order, with pasteboard_id first although the request has
  // source_host_id before it. source_host_name, which the request lacks, is omitted and not
  // written as empty.
  EXPECT_EQ(problem->jsonData(),
            R"({"message_type":"problem","pasteboard_id":"5E0C6C7A-1111-4A4A-9B9B-0123456789AB",)"
            R"("source_host_id":"host-a","target_host_id":"host-b","transfer_id":"T-1","message":"No such file"})");
  // With nothing to answer, only the type and the text remain.
  EXPECT_EQ(TPUtils::messageForProblem("Unreachable", nullptr)->jsonData(),
            R"({"message_type":"problem","message":"Unreachable"})");
}

}  // namespace
}  // namespace tp
