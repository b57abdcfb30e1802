// The overlay renderer binding: each call of the renderer interface and the requests (type
// and fields) the renderer receives for it, in order.

#include <gtest/gtest.h>

#include <functional>

#include "CrossPlatform/plugin_manager/src/MacVaridivoWrapper.h"
#include "CrossPlatform/plugin_manager/src/RecordingOverlayVaridivo.h"

namespace plugin_test {
namespace {

using Call = RecordingOverlayVaridivo::Call;

// Drives the wrapper through the renderer interface and compares what a recording renderer
// received with a table of expected operations and requests. The helper here builds an expected
// request from its type and an optional function that sets further fields; the others stay as in a
// new request. The wrapper owns the renderer, so the tests keep a plain reference to it for
// reading the record and for setting its answers. The record is cleared after construction, which
// itself makes a call.
VaridivoRequest request(std::uint32_t type, std::function<void(VaridivoRequest&)> fill = {}) {
  VaridivoRequest made;
  made.type = type;
  if (fill) fill(made);
  return made;
}

// The expected list is ordered and complete: a missing, extra or swapped request fails the row. An
// empty list means that the call must send nothing, as for activate and deactivate.
TEST(MacVaridivoWrapper, EachCallSendsItsRequests) {
  struct Row {
    const char* call;
    std::function<void(IVaridivo&)> make;
    std::vector<std::pair<std::string, VaridivoRequest>> sent;  // operation, request
  };
  using R = VaridivoRequest;
  // The task name decides how many requests a touch makes. "changetoolvalue" gives the wheel touch
  // alone, while "zoom" first sends a tool change that carries the name and then the wheel touch.
  // A release sends one request whatever the task.
  const Row rows[] = {
      {"touch, plug-in task", [](IVaridivo& v) { v.vantorTouch("p", "s", true, "changetoolvalue"); },
       {{"dispatch", request(R::WheelTouch)}}},
      {"touch, agent task", [](IVaridivo& v) { v.vantorTouch("p", "s", true, "zoom"); },
       {{"changeToolOption", request(R::ChangeTool, [](R& r) { r.taskName = "zoom"; })},
        {"dispatch", request(R::WheelTouch)}}},
      {"release", [](IVaridivo& v) { v.vantorTouch("p", "s", false, "zoom"); }, {{"dispatch", request(R::WheelRelease)}}},
      {"touch with extras", [](IVaridivo& v) { v.vantorTouch("p", "s", true, "adjustDPI", "/usr/bin/app", 0x4082, true); },
       {{"changeToolOption", request(R::ChangeTool, [](R& r) {
           // The task name travels in the tool change only; the text, the number and the flag are
           // expected in both requests.
           r.taskName = "adjustDPI";
           r.extraText = "/usr/bin/app";
           r.number2 = 0x4082;
           r.touchFlag = true;
         })},
        {"dispatch", request(R::WheelTouch, [](R& r) {
           r.extraText = "/usr/bin/app";
           r.number2 = 0x4082;
           r.touchFlag = true;
         })}}},
      {"release with extras", [](IVaridivo& v) { v.vantorTouch("p", "s", false, "x", "t", 7, true); },
       {{"dispatch", request(R::WheelRelease, [](R& r) {
           // The task name "x" passed to the call shows up nowhere in the expected request.
           r.extraText = "t";
           r.number2 = 7;
           r.touchFlag = true;
         })}}},
      {"tap", [](IVaridivo& v) { v.vantorTap("p", "s"); }, {{"dispatch", request(R::WheelTap)}}},
      {"turn start", [](IVaridivo& v) { v.vantorTurn("p", "s", true, true, 5); }, {{"dispatch", request(R::TurnStart)}}},
      {"turn step", [](IVaridivo& v) { v.vantorTurn("p", "s", false, true, -3); },
       {{"dispatch", request(R::TurnStep, [](R& r) { r.slotDelta = -3; })}}},
      {"turn end", [](IVaridivo& v) { v.vantorTurn("p", "s", false, false, 5); }, {{"dispatch", request(R::TurnEnd)}}},
      {"press", [](IVaridivo& v) { v.vantorPress("p", "s", true); }, {{"dispatch", request(R::PressDown)}}},
      {"press end", [](IVaridivo& v) { v.vantorPress("p", "s", false); }, {{"dispatch", request(R::PressUp)}}},
      {"tool change", [](IVaridivo& v) { v.toolChange("p", "s", "Brush", "Size"); },
       {{"changeToolOption", request(R::ChangeTool, [](R& r) {
           // Tool and option both travel here, whereas the updates below expect the option without
           // the tool "Brush".
           r.tool = "Brush";
           r.option = "Size";
         })}}},
      {"update", [](IVaridivo& v) { v.toolUpdate("p", "s", "Brush", "Size", "12"); },
       {{"dispatch", request(R::UpdateOptionValue, [](R& r) {
           // The value stays text: "12" is passed on as it was given.
           r.option = "Size";
           r.value = "12";
         })}}},
      {"update with flag", [](IVaridivo& v) { v.toolUpdate("p", "s", "Brush", "Size", "12", true); },
       {{"dispatch", request(R::UpdateOptionValue, [](R& r) {
           r.option = "Size";
           r.value = "12";
           // The last argument of an update lands in updateFlag, not in the touchFlag that the
           // touch calls fill.
           r.updateFlag = true;
         })}}},
      {"update with text and number", [](IVaridivo& v) { v.toolUpdate("p", "s", "Brush", "Size", "12", "/app", 9u); },
       {{"dispatch", request(R::UpdateOptionValue, [](R& r) {
           r.option = "Size";
           r.value = "12";
           // This overload takes a text and a number but no flag, so updateFlag keeps its default.
           r.extraText = "/app";
           r.number2 = 9;
         })}}},
      {"update with all", [](IVaridivo& v) { v.toolUpdate("p", "s", "Brush", "Size", "12", "/app", 9u, true); },
       {{"dispatch", request(R::UpdateOptionValue, [](R& r) {
           r.option = "Size";
           r.value = "12";
           r.extraText = "/app";
           r.number2 = 9;
           r.updateFlag = true;
         })}}},
      {"hide", [](IVaridivo& v) { v.hideOverlay("p", "s"); }, {{"dispatch", request(R::Timeout)}}},
      {"show", [](IVaridivo& v) { v.showOverlay("p", "s"); }, {{"dispatch", request(R::WheelTouch)}}},
      {"activate", [](IVaridivo& v) { v.pluginActivate("p", "s", 42); }, {}},
      {"deactivate", [](IVaridivo& v) { v.pluginDeactivate("p", "s"); }, {}},
  };
  for (const Row& row : rows) {
    auto owned = std::make_unique<RecordingOverlayVaridivo>();
    // Taken before the move below. The object stays where it is and belongs to the wrapper from
    // then on, so the reference holds as long as the wrapper lives.
    RecordingOverlayVaridivo& renderer = *owned;
    MacVaridivoWrapper wrapper(std::move(owned));
    // Building the wrapper initialises the renderer exactly once. That call is cleared from the
    // record so that only the row's own calls are compared.
    ASSERT_EQ(renderer.CallsOf("init").size(), 1u);
    renderer.Clear();
    row.make(wrapper);
    const auto calls = renderer.Calls();
    // Must stop the test on a mismatch, since the loop below indexes row.sent by the number of
    // recorded calls.
    ASSERT_EQ(calls.size(), row.sent.size()) << row.call;
    for (std::size_t i = 0; i < calls.size(); ++i) {
      EXPECT_EQ(calls[i].operation, row.sent[i].first) << row.call;
      EXPECT_EQ(calls[i].request, row.sent[i].second) << row.call << " request " << i;
      // Plug-in and session are checked for both operations, so a tool change sent ahead of a
      // touch must carry them too.
      EXPECT_EQ(calls[i].plugin, "p") << row.call;
      EXPECT_EQ(calls[i].session, "s") << row.call;
    }
  }
}

TEST(MacVaridivoWrapper, RegistrationTapAnswerAndMaskReachTheRenderer) {
  auto owned = std::make_unique<RecordingOverlayVaridivo>();
  RecordingOverlayVaridivo& renderer = *owned;
  MacVaridivoWrapper wrapper(std::move(owned));
  renderer.Clear();
  wrapper.pluginRegister("p", "/usr/bin/app", "s", "/tools_6b350.json", false);
  wrapper.pluginUnregister("p", "s");
  const auto calls = renderer.Calls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].operation, "registerPlugin");
  EXPECT_EQ(calls[0].applicationPath, "/usr/bin/app");
  EXPECT_EQ(calls[0].toolsManifestPath, "/tools_6b350.json");
  EXPECT_EQ(calls[1].operation, "unregisterPlugin");
  EXPECT_EQ(calls[1].session, "s");

  // The answer holds a number and a text; the tap hands back the text.
  renderer.answer = {3, "Flow"};
  EXPECT_EQ(wrapper.vantorTap("p", "s"), "Flow");
  EXPECT_FALSE(wrapper.isScreenMasked());
  // Changed after a first query, so the second one shows that the wrapper asks the renderer again
  // and does not keep the earlier answer.
  renderer.masked = true;
  EXPECT_TRUE(wrapper.isScreenMasked());
}

}  // namespace
}  // namespace plugin_test
