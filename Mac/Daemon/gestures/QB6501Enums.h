#pragma once
// Names of the gesture feature's gesture ids (ids from 10000 on are buttons: 10000 plus
// the button's control id).

struct QB6501Enums {
  // "UnknownGesture" for an id without a name.
  static const char* getGestureNameFromId(unsigned gestureId);
};
