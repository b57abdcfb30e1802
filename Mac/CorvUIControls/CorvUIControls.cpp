/*
 * Defines the version constants; the header's extern declarations give them external linkage.
 */
#include "Mac/CorvUIControls/CorvUIControls.h"

extern "C" {
const double CorvUIControlsVersionNumber = 1.0;
const unsigned char CorvUIControlsVersionString[] = "@(#)PROGRAM:CorvUIControls  PROJECT:QBE-1\n";
}
