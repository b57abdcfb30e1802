// The handler table: every registered handler class under its id.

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
  // The three outcomes differ: 502 and 504 get the left/right keystroke data, 503 a null value,
  // and the other ids an empty dictionary.
  switch (id) {
    case 502:
    case 504: return keystrokeLeftRightDefaultData();
    case 503: return {};
    default: return plist::Dictionary{};
  }
}
// Has to stay above tableMembers: objects in one source file are initialised in order of
// definition, and registerTableMembers reads this set while it runs.
const std::set<std::int32_t> kMembersWithDefaultData = {502, 504, 505, 506, 507, 313, 808, 1000, 952, 1008, 503};

bool registerTableMembers() {
  for (const DiscreteMemberSpec& spec : discreteMemberSpecs()) {
    QBGestureHandlerClass c;
    c.name = spec.name;
    // The closure keeps a reference to the table's entry, not a copy, so the spec table must live
    // as long as handlers can be made.
    c.make = [&spec](GestureDevice* device) -> std::unique_ptr<QBGestureHandlerBase> {
      return std::make_unique<QBGestureHandlerTableMember>(device, spec);
    };
    // For ids outside the set the callback stays unset, which is distinct from 503, whose callback
    // exists and answers null.
    if (kMembersWithDefaultData.count(spec.id)) c.defaultAssignmentDataForTask = memberDefaultData;
    RegisterHandlerImplementation(std::move(c), spec.id);
  }
  return true;
}

// Initialising this constant is what runs the registration, during static initialisation; the
// value itself is just a holder for the call.
const bool tableMembers = registerTableMembers();
// These classes supply their own registration details through the template, so a new handler class
// needs one more line here.
const RegisterHandlerImplementation registrations[] = {
    registerHandler<QBGestureHandlerSwipeBetweenApps>(),
    registerHandler<QB650xGesture_WindowsNavigation>(),
    registerHandler<QB650xGesture_MediaControl>(),
    registerHandler<QB650xGesture_AppNavigation>(),
    registerHandler<QB650xGesture_Custom>(),
    registerHandler<QB650xGesture_Null>(),
    registerHandler<QB650xGesture_FreePan>(),
    registerHandler<QB650xGesture_Document>(),
    registerHandler<QBGestureHandlerSwipeBetweenSpaces>(),
    registerHandler<QBGestureHandlerSwipeBetweenPages>(),
    registerHandler<QBGestureHandlerHorizontalScrolling>(),
    registerHandler<QBGestureHandlerZoom>(),
    registerHandler<QBGestureHandlerPhotoshopZoom>(),
    registerHandler<QBGestureHandlerPhotoshopZoomAtCursor>(),
    registerHandler<QBGestureHandlerOpenCloseNotifications>(),
    registerHandler<QBGestureHandlerDPIAdjustment>(),
};

}  // namespace
