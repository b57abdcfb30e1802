#pragma once
// Root of a machine of the test's own, for a test program run as a user whose tests need
// files that only root could own (a key that is trusted only where no one but root could
// have put it): the program becomes root of a user namespace of its own, in which the
// user's ids stand for root's (the files the user makes are root's there), in a mount
// namespace whose root is a fresh folder that root (the user) owns, holding every entry of
// "/" (folders bound with what is mounted below them, links as they are) and an empty "mnt".
// Outside, everything it does is still the user's: it may write nothing the user may not.
//
// Only for a single-threaded process (the start of main, before any thread): the kernel
// lets no other make a user namespace. The working folder stays where it was.

#include <string>

namespace corv::testing {

// True once the program is in its own root; false, with the reason in `whyNot`, where
// this machine lets this user make no user namespace or mount what it needs (the process
// may then be in a user namespace already, and is to exit or run as it is).
bool EnterOwnRoot(std::string& whyNot);

}  // namespace corv::testing
