/*
 * Builds the one table of per-device classes by handing an empty table to a fixed list of entry
 * functions, each taking the table by reference. The table is made on the first call and shared by
 * all later callers as a constant. A class source whose entry function is not in the list adds
 * nothing to this table.
 */
#include "Mac/Daemon/assignments/PerDeviceClassEntries.h"

namespace assignments {

// The static is initialised once, even when several threads make the first call together, and the
// reference stays valid until static objects are destroyed at exit. The entry functions run inside
// that initialisation, so none of them may call this function again.
const PerDeviceClasses& builtInPerDeviceClasses() {
  static const PerDeviceClasses classes = [] {
    PerDeviceClasses entered;
    // All entry functions must share this exact signature, since the braced list takes a single
    // element type. They run in the order written on the same table, so a later one finds what
    // earlier ones entered.
    for (bool (*enter)(PerDeviceClasses&) : {
             &enterQB1B04_Dev6514Classes, &enterQB1B04_Dev653CClasses,    &enterQB1B04_Dev6507Classes,
             &enterQB1B04_Dev652BClasses, &enterQB1B04_Dev6520Classes,    &enterQB1B04_Dev650EClasses,
             &enterQB1B04_Dev6504Classes, &enterQB1B04_Dev6522Classes,    &enterQB1B04_Dev6542Classes,
             &enterQB1B04_Dev6515Classes, &enterQB1B04_Dev653DClasses,    &enterQB6501_Dev6533Classes,
             &enterQB1B04_Dev6519Classes, &enterQB1B04_Dev652AClasses,    &enterQBMouse_Dev653EClasses,
             &enterQB1B04_Dev650CClasses, &enterQBMouseDeviceClasses,     &enterQB1B04_Dev6545Classes,
             &enterQB1B04_Dev6517Classes, &enterQB1B04_Dev6511Classes,    &enterQB1B04_Dev6524Classes,
             &enterQB1B04_Dev6530Classes, &enterQB2150_Dev6531Classes,    &enterQB1B04_Dev6527Classes,
             &enterQB1B04_Dev650AClasses, &enterQB1B04_Dev6513Classes,    &enterQB1B04_Dev6510Classes,
             &enterQB1B04_Dev6540Classes, &enterQB6501_Dev6536Classes,    &enterQB1B04_Dev653FClasses,
             &enterQB1B04_Dev652CClasses, &enterQB1B04_Dev6518Classes,    &enterQB1B04_Dev6528Classes,
             &enterQB1B04_Dev6509Classes, &enterQB1B04_Dev6521Classes,    &enterQB1B04_Dev6526Classes,
             &enterQB1B04_Dev652DClasses, &enterQB1B04_Dev6523Classes,    &enterQB1B04_Dev6541Classes,
             &enterQB1B04_Dev652EClasses, &enterQB1B04_Dev6512Classes,    &enterQB1B04_Dev6508Classes,
             &enterQB1B04_Dev651BClasses, &enterQB1B04_Dev651FClasses,    &enterQB6501_Dev6535Classes,
             &enterQB1B04_Dev652FClasses, &enterQBTrackballDeviceClasses,
         })
      enter(entered);
    return entered;
  }();
  return classes;
}

}  // namespace assignments
