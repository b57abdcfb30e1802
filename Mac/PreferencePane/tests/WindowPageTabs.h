#pragma once
// Reaching a device's page and one of its tabs in the window of a DesktopWindowRig, as a
// person does: a click on the device's tile in the selector, its first-visit notices closed,
// a click on the tab's title.

#include "Mac/PreferencePane/tests/DesktopWindowRig.h"

namespace prefpane::testing {

// A shown widget whose text (upper-cased) is `title`.
inline std::optional<ProbedWidget> withText(const ProbedWindow& window, const QString& title) {
  for (const ProbedWidget& w : window.widgets())
    if (!w.visible().isEmpty() && w.text().toUpper() == title) return w;
  return std::nullopt;
}

// The device's page, its first-visit notices closed; nullopt when it does not come.
inline std::optional<ProbedWindow> openPage(DesktopWindowRig& rig, std::uint32_t pid) {
  const std::string name = nameOf(rig.devices, pid);
  EXPECT_FALSE(name.empty());
  const auto selector = rig.probeUntil([&](const ProbedWindow& w) { return tileOf(w, name).has_value(); });
  if (!selector) return std::nullopt;
  rig.click(*tileOf(*selector, name));
  const auto page = rig.probeUntil([&](const ProbedWindow& w) {
    const auto shown = w.named("deviceNameOutlet");
    return w.find("prefpane::DeviceSelectorItemView").empty() && shown && shown->text().toStdString() == name;
  });
  if (!page || !rig.dismissNotices()) return std::nullopt;
  return rig.probe();
}

// The page after a click on its tab button titled `title`, once the tab has settled
// (the same report three times over, the tab's transition over); nullopt, after saying
// so, when it never does.
inline std::optional<ProbedWindow> openTab(DesktopWindowRig& rig, const ProbedWindow& page, const QString& title) {
  const auto button = withText(page, title);
  EXPECT_TRUE(button) << "no tab button " << title.toStdString();
  if (!button) return std::nullopt;
  if (!rig.click(*button)) {
    ADD_FAILURE() << "no click on the tab button " << title.toStdString();
    return std::nullopt;
  }
  std::optional<ProbedWindow> last;
  int same = 0;
  const auto settled = rig.probeUntil([&](const ProbedWindow& w) {
    same = last && QJsonDocument(last->o["widgets"].toArray()).toJson() ==
                       QJsonDocument(w.o["widgets"].toArray()).toJson()
               ? same + 1
               : 0;
    last = w;
    return same >= 3;
  });
  if (!settled) ADD_FAILURE() << "the tab " << title.toStdString() << " does not settle after its click";
  return settled;
}

}  // namespace prefpane::testing
