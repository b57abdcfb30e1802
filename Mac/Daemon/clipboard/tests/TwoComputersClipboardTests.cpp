// Two computers' clipboards in one process, each with its own session manager and
// in-memory clipboard on one manual loop: a copy on A offered on B after the hint, its
// data fetched in chunks when an application pastes on B, and what goes wrong on the
// way: a host that sends for another, an owner that cannot be reached or stays silent, a
// chunk out of place, a pasteboard id that is not a UUID, sleep, and the agent's own
// typed text while an offer stands.

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "Mac/Daemon/clipboard/TPMessageKeys.h"
#include "Mac/Daemon/clipboard/TPUtils.h"
#include "Mac/Daemon/clipboard/tests/TwoComputersRig.h"

namespace tp {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::Computer;
using testing::Packet;
using testing::TwoComputers;
using testing::picture;
using testing::textHint;

constexpr const char* kValidId = "5E0C6C7A-1111-4A4A-9B9B-0123456789AB";

TEST_F(TwoComputers, TextAndAPictureCopiedOnAArePastedOnB) {
  const std::string png = picture(3u << 20);
  copyOnAAndMoveToB({{"UTF8_STRING", "hello from A"}, {"image/png", png}, {"STRING", "latin"}});
  // Every target of each exchanged type stands on B's clipboard; nothing was fetched.
  EXPECT_EQ(b->board->types(), (std::vector<std::string>{"UTF8_STRING", "text/plain;charset=utf-8", "image/png"}));
  EXPECT_TRUE(network.sentOfKind("pasteboard_request_header").empty());
  const auto hint = network.sentOfKind("pasteboard_hint");
  ASSERT_EQ(hint.size(), 1u);
  const auto hintMessage = TPMessage::messageWithJsonData(hint[0].json);
  EXPECT_EQ(hintMessage->text("source_host_id"), "host-a");
  EXPECT_EQ(hintMessage->text("source_host_name"), "Computer host-a");
  EXPECT_TRUE(TPUtils::isPasteboardId(hintMessage->text("pasteboard_id")));

  auto image = paste(*b, "image/png");
  loop.runUntilIdle();
  ASSERT_TRUE(image->answered);
  ASSERT_TRUE(image->data);
  EXPECT_TRUE(*image->data == png);
  // One request per chunk of at most 1 MiB, each at the bytes received so far.
  std::vector<std::pair<std::string, std::uint64_t>> requests;
  for (const Packet& p : network.sentOfKind("pasteboard_request_data")) {
    auto m = TPMessage::messageWithJsonData(p.json);
    requests.emplace_back(m->text("mime_type"), m->number("offset"));
  }
  EXPECT_EQ(requests, (std::vector<std::pair<std::string, std::uint64_t>>{
                          {"text/plain", 0}, {"image/png", 0}, {"image/png", 1048576}, {"image/png", 2097152}}));
  for (const Packet& p : network.sentOfKind("pasteboard_data")) EXPECT_LE(p.binary.value_or("").size(), kTPDataChunkSize);

  // The text came with the same transfer: it is answered at once.
  const std::size_t before = network.sent.size();
  auto text = paste(*b, "text/plain;charset=utf-8");
  loop.runUntilIdle();
  EXPECT_TRUE(text->answered);
  EXPECT_EQ(text->data, "hello from A");
  EXPECT_EQ(network.sent.size(), before);
  EXPECT_EQ(network.sentOfKind("pasteboard_request_header").size(), 1u);
}

TEST_F(TwoComputers, RequestsAndAnswersCountOnlyFromTheHostTheyName) {
  copyOnAAndMoveToB({{"UTF8_STRING", "for B only"}});
  Computer c(network, "host-c", loop, dir);
  const std::string id = TPMessage::messageWithJsonData(network.sentOfKind("pasteboard_hint")[0].json)->text("pasteboard_id");
  const Json common{{"source_host_id", "host-a"}, {"source_host_name", "Computer host-a"}, {"pasteboard_id", id},
                    {"transfer_id", "T-1"}};

  // C asks A for the header in B's name: A answers nobody.
  Json request = common;
  request["message_type"] = "pasteboard_request_header";
  request["target_host_id"] = "host-b";
  network.sent.clear();
  network.deliver({"host-c", "host-a", TPUtils::jsonFromDictionary(request), std::nullopt});
  loop.runUntilIdle();
  EXPECT_TRUE(network.sent.empty());
  // In its own name it is answered, to itself.
  request["target_host_id"] = "host-c";
  network.deliver({"host-c", "host-a", TPUtils::jsonFromDictionary(request), std::nullopt});
  loop.runUntilIdle();
  ASSERT_EQ(network.sentOfKind("pasteboard_header").size(), 1u);
  EXPECT_EQ(network.sentOfKind("pasteboard_header")[0].to, "host-c");

  // B's paste: A is silent, and C's header, data and problem for A's pasteboard change
  // nothing of B's transfer.
  network.change = [](Packet& p) { return p.to != "host-a"; };
  auto pasted = paste(*b, "UTF8_STRING");
  loop.runUntilIdle();
  ASSERT_EQ(b->manager->source().transferTransactions().size(), 1u);
  const auto transfer = b->manager->source().transferTransactions()[0];
  Json header = common;
  header["message_type"] = "pasteboard_header";
  header["target_host_id"] = "host-b";
  header["items"] = Json::array({Json{{"item_index", 0}, {"types", Json::array({Json{{"mime_type", "text/plain"}, {"size", 4}}})}}});
  Json problem = common;
  problem["message_type"] = "problem";
  problem["message"] = "not yours to end";
  network.change = nullptr;
  network.deliver({"host-c", "host-b", TPUtils::jsonFromDictionary(header), std::nullopt});
  network.deliver({"host-c", "host-b", TPUtils::jsonFromDictionary(problem), std::nullopt});
  loop.runUntilIdle();
  EXPECT_EQ(transfer->state(), TPTransferTransaction::kRunning);
  EXPECT_EQ(transfer->totalSize(), 0u);  // the false header was not taken
  EXPECT_FALSE(pasted->answered);
  EXPECT_EQ(b->notices.deliveries(), 1);  // the user still hears of the problem
}

TEST_F(TwoComputers, AnUnreachableOwnerEndsThePasteWithOneNotice) {
  copyOnAAndMoveToB({{"UTF8_STRING", "unreachable"}});
  network.unreachable.insert("host-a");
  auto pasted = paste(*b, "UTF8_STRING");
  loop.runUntilIdle();
  EXPECT_TRUE(pasted->answered);
  EXPECT_EQ(pasted->data, std::nullopt);
  ASSERT_EQ(b->notices.deliveries(), 1);
  EXPECT_EQ(b->notices.delivered()[0].second.informativeText,
            "The other computer cannot be reached: the paste did not finish.");
  EXPECT_EQ(b->manager->source().transferTransactions()[0]->state(), TPTransferTransaction::kNotRunning);

  // Reachable again: the next paste starts the same transfer anew.
  network.unreachable.clear();
  const std::string transferId = b->manager->source().transferTransactions()[0]->transferId();
  auto again = paste(*b, "UTF8_STRING");
  loop.runUntilIdle();
  EXPECT_EQ(again->data, "unreachable");
  EXPECT_EQ(b->manager->source().transferTransactions().size(), 1u);
  EXPECT_EQ(b->manager->source().transferTransactions()[0]->transferId(), transferId);
}

TEST_F(TwoComputers, ASilentOwnerAbortsTheTransferAfterTwentySeconds) {
  copyOnAAndMoveToB({{"UTF8_STRING", "silence"}});
  network.change = [](Packet& p) { return p.to != "host-a"; };  // A never hears
  auto pasted = paste(*b, "UTF8_STRING");
  loop.runUntilIdle();
  const auto transfer = b->manager->source().transferTransactions().at(0);
  loop.advance(20s);
  EXPECT_EQ(transfer->state(), TPTransferTransaction::kRunning);
  EXPECT_FALSE(pasted->answered);
  loop.advance(200ms);
  EXPECT_EQ(transfer->state(), TPTransferTransaction::kNotRunning);
  EXPECT_TRUE(pasted->answered);
  EXPECT_EQ(pasted->data, std::nullopt);
}

TEST_F(TwoComputers, AChunkOutOfPlaceAbortsTheTransfer) {
  copyOnAAndMoveToB({{"image/png", picture(1500000)}});
  struct Case {
    const char* name;
    std::function<void(Packet&)> spoil;
  } cases[] = {
      {"offset ahead", [](Packet& p) {
         auto m = TPMessage::messageWithJsonData(p.json);
         m->addJsonKey("offset", m->number("offset") + 10);
         p.json = m->jsonData();
       }},
      {"past the size", [](Packet& p) { p.binary = p.binary.value_or("") + std::string(2u << 20, 'x'); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    network.change = [&](Packet& p) {
      if (p.kind() == "pasteboard_data") c.spoil(p);
      return true;
    };
    auto pasted = paste(*b, "image/png");
    loop.runUntilIdle();
    EXPECT_TRUE(pasted->answered);
    EXPECT_EQ(pasted->data, std::nullopt);
    EXPECT_EQ(b->manager->source().transferTransactions().at(0)->state(), TPTransferTransaction::kNotRunning);
  }
}

TEST_F(TwoComputers, OnlyAUuidPasteboardIdIsTaken) {
  for (const std::string id : {"../x", "a/b", "", "5E0C6C7A-1111-4A4A-9B9B-0123456789ABC"}) {
    SCOPED_TRACE(id);
    network.deliver({"host-a", "host-b", textHint(id), std::nullopt});
    loop.runUntilIdle();
    EXPECT_FALSE(b->board->offering());
    EXPECT_FALSE(b->manager->cachedHint());
  }
  EXPECT_FALSE(fs::exists(dir / "host-b"));  // nothing staged anywhere
  network.deliver({"host-a", "host-b", textHint(kValidId), std::nullopt});
  loop.runUntilIdle();
  EXPECT_TRUE(b->board->offering());
  EXPECT_TRUE(fs::is_directory(fs::path(b->manager->staging().processFolder()) / kValidId));
}

TEST_F(TwoComputers, SleepTakesTheOfferOffAndTheHintIsPassedOnButNotBack) {
  copyOnAAndMoveToB({{"UTF8_STRING", "passed on"}});
  Computer c(network, "host-c", loop, dir);
  network.sent.clear();
  b->manager->sendClipboardHint("host-a");  // not back to its owner
  b->manager->sendClipboardHint("host-c");
  loop.runUntilIdle();
  ASSERT_EQ(network.sent.size(), 1u);
  EXPECT_EQ(network.sent[0].to, "host-c");
  EXPECT_EQ(TPMessage::messageWithJsonData(network.sent[0].json)->text("source_host_id"), "host-a");
  EXPECT_TRUE(c.board->offering());
  // C asks A directly.
  auto pasted = paste(c, "UTF8_STRING");
  loop.runUntilIdle();
  EXPECT_EQ(pasted->data, "passed on");

  b->manager->systemWillSleep();
  EXPECT_FALSE(b->board->offering());
  EXPECT_FALSE(b->manager->cachedHint());
  // The cleared clipboard is not taken for a copy.
  loop.advance(200ms);
  EXPECT_FALSE(b->manager->currentlyOwnsPasteboard());
}

TEST_F(TwoComputers, TypedTextWhileAnOfferStandsKeepsTheOfferAndFetchesNothing) {
  copyOnAAndMoveToB({{"UTF8_STRING", "remote"}});
  // What the paste of typed text does: keep, type, put back, ticks in between.
  const clipboard::Saved kept = b->board->save();
  ASSERT_TRUE(kept.offer);
  ASSERT_TRUE(b->board->setText("\xF0\x9F\x98\x82"));
  loop.advance(100ms);
  b->board->restore(kept);
  loop.advance(300ms);
  EXPECT_TRUE(b->board->offering());
  EXPECT_TRUE(network.sentOfKind("pasteboard_request_header").empty());
  auto pasted = paste(*b, "UTF8_STRING");
  loop.runUntilIdle();
  EXPECT_EQ(pasted->data, "remote");
}

TEST_F(TwoComputers, ACopyMadeSinceTheCaptureIsNotServedAsIt) {
  copyOnAAndMoveToB({{"UTF8_STRING", "first"}});
  a->board->copy({{"UTF8_STRING", "second"}});  // before the tick sees it
  auto pasted = paste(*b, "UTF8_STRING");
  loop.runUntilIdle();
  EXPECT_TRUE(pasted->answered);
  EXPECT_EQ(pasted->data, std::nullopt);
  ASSERT_EQ(network.sentOfKind("problem").size(), 1u);
  EXPECT_EQ(b->notices.deliveries(), 1);
}

}  // namespace
}  // namespace tp
