#pragma once
// What each per-device class file enters into the per-device classes: its rows and their
// makers. BuiltInPerDeviceClasses.cpp calls each once, in this order.

#include "Mac/Daemon/assignments/QBPerDeviceImplementation.h"

namespace assignments {

bool enterQB1B04_Dev6514Classes(PerDeviceClasses& classes);
bool enterQB1B04_Dev653CClasses(PerDeviceClasses& classes);
bool enterQB1B04_Dev6507Classes(PerDeviceClasses& classes);
bool enterQB1B04_Dev652BClasses(PerDeviceClasses& classes);
bool enterQB1B04_Dev6520Classes(PerDeviceClasses& classes);
bool enterQB1B04_Dev650EClasses(PerDeviceClasses& classes);
bool enterQB1B04_Dev6504Classes(PerDeviceClasses& classes);
bool enterQB1B04_Dev6522Classes(PerDeviceClasses& classes);
bool enterQB1B04_Dev6542Classes(PerDeviceClasses& classes);
bool enterQB1B04_Dev6515Classes(PerDeviceClasses& classes);
bool enterQB1B04_Dev653DClasses(PerDeviceClasses& classes);
bool enterQB6501_Dev6533Classes(PerDeviceClasses& classes);
bool enterQB1B04_Dev6519Classes(PerDeviceClasses& classes);
bool enterQB1B04_Dev652AClasses(PerDeviceClasses& classes);
bool enterQBMouse_Dev653EClasses(PerDeviceClasses& classes);
bool enterQB1B04_Dev650CClasses(PerDeviceClasses& classes);
bool enterQBMouseDeviceClasses(PerDeviceClasses& classes);
bool enterQB1B04_Dev6545Classes(PerDeviceClasses& classes);
bool enterQB1B04_Dev6517Classes(PerDeviceClasses& classes);
bool enterQB1B04_Dev6511Classes(PerDeviceClasses& classes);
bool enterQB1B04_Dev6524Classes(PerDeviceClasses& classes);
bool enterQB1B04_Dev6530Classes(PerDeviceClasses& classes);
bool enterQB2150_Dev6531Classes(PerDeviceClasses& classes);
bool enterQB1B04_Dev6527Classes(PerDeviceClasses& classes);
bool enterQB1B04_Dev650AClasses(PerDeviceClasses& classes);
bool enterQB1B04_Dev6513Classes(PerDeviceClasses& classes);
bool enterQB1B04_Dev6510Classes(PerDeviceClasses& classes);
bool enterQB1B04_Dev6540Classes(PerDeviceClasses& classes);
bool enterQB6501_Dev6536Classes(PerDeviceClasses& classes);
bool enterQB1B04_Dev653FClasses(PerDeviceClasses& classes);
bool enterQB1B04_Dev652CClasses(PerDeviceClasses& classes);
bool enterQB1B04_Dev6518Classes(PerDeviceClasses& classes);
bool enterQB1B04_Dev6528Classes(PerDeviceClasses& classes);
bool enterQB1B04_Dev6509Classes(PerDeviceClasses& classes);
bool enterQB1B04_Dev6521Classes(PerDeviceClasses& classes);
bool enterQB1B04_Dev6526Classes(PerDeviceClasses& classes);
bool enterQB1B04_Dev652DClasses(PerDeviceClasses& classes);
bool enterQB1B04_Dev6523Classes(PerDeviceClasses& classes);
bool enterQB1B04_Dev6541Classes(PerDeviceClasses& classes);
bool enterQB1B04_Dev652EClasses(PerDeviceClasses& classes);
bool enterQB1B04_Dev6512Classes(PerDeviceClasses& classes);
bool enterQB1B04_Dev6508Classes(PerDeviceClasses& classes);
bool enterQB1B04_Dev651BClasses(PerDeviceClasses& classes);
bool enterQB1B04_Dev651FClasses(PerDeviceClasses& classes);
bool enterQB6501_Dev6535Classes(PerDeviceClasses& classes);
bool enterQB1B04_Dev652FClasses(PerDeviceClasses& classes);
bool enterQBTrackballDeviceClasses(PerDeviceClasses& classes);

}  // namespace assignments
