#pragma once
// The version of the styled-controls library.

extern "C" {
extern const double CorvUIControlsVersionNumber;
extern const unsigned char CorvUIControlsVersionString[];
}
