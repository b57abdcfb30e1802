#include "Mac/Daemon/gestures/BuiltInGestureHandlers.h"

#include <set>

#include "Mac/Daemon/gestures/CustomHandlers.h"
#include "Mac/Daemon/gestures/DiscreteHandlers.h"
#include "Mac/Daemon/gestures/NavigationHandlers.h"
#include "Mac/Daemon/gestures/PanAndDocumentHandlers.h"
#include "Mac/Daemon/gestures/QBGestureHandlerDPIAdjustment.h"
#include "Mac/Daemon/gestures/QBGestureHandlerOpenCloseNotifications.h"
#include "Mac/Daemon/gestures/SwipeHandlers.h"
#include "Mac/Daemon/gestures/ZoomHandlers.h"

namespace {

// Table members that answer defaultAssignmentDataForTask: (Null: they answer nil).
plist::Value memberDefaultData(std::int32_t id) {
  switch (id) {
    case 502:
    case 504:
      return keystrokeLeftRightDefaultData();
    case 503:
      return {};
    default:
      return plist::Dictionary{};
  }
}
const std::set<std::int32_t> kMembersWithDefaultData = {502, 504, 505, 506, 507, 313, 808, 1000, 952, 1008, 503};

// The discrete handlers' table, one class per row of it.
void addTableMembers(std::vector<QBGestureHandlerRow>& rows) {
  for (const DiscreteMemberSpec& spec : discreteMemberSpecs()) {
    QBGestureHandlerClass c;
    c.name = spec.name;
    c.make = [&spec](GestureDevice* device) -> std::unique_ptr<QBGestureHandlerBase> {
      return std::make_unique<QBGestureHandlerTableMember>(device, spec);
    };
    if (kMembersWithDefaultData.count(spec.id)) c.defaultAssignmentDataForTask = memberDefaultData;
    rows.push_back({spec.id, std::move(c)});
  }
}

std::vector<QBGestureHandlerRow> tableRows() {
  std::vector<QBGestureHandlerRow> rows;
  addTableMembers(rows);
  rows.insert(rows.end(), {
                              handlerRow<QBGestureHandlerSwipeBetweenApps>(),
                              handlerRow<QB650xGesture_WindowsNavigation>(),
                              handlerRow<QB650xGesture_MediaControl>(),
                              handlerRow<QB650xGesture_AppNavigation>(),
                              handlerRow<QB650xGesture_Custom>(),
                              handlerRow<QB650xGesture_Null>(),
                              handlerRow<QB650xGesture_FreePan>(),
                              handlerRow<QB650xGesture_Document>(),
                              handlerRow<QBGestureHandlerSwipeBetweenSpaces>(),
                              handlerRow<QBGestureHandlerSwipeBetweenPages>(),
                              handlerRow<QBGestureHandlerHorizontalScrolling>(),
                              handlerRow<QBGestureHandlerZoom>(),
                              handlerRow<QBGestureHandlerPhotoshopZoom>(),
                              handlerRow<QBGestureHandlerPhotoshopZoomAtCursor>(),
                              handlerRow<QBGestureHandlerOpenCloseNotifications>(),
                              handlerRow<QBGestureHandlerDPIAdjustment>(),
                          });
  return rows;
}

}  // namespace

const std::vector<QBGestureHandlerRow>& builtInGestureHandlers() {
  static const std::vector<QBGestureHandlerRow> rows = tableRows();
  return rows;
}
