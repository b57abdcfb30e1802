#pragma once
// The key the setup tools check the suite's package with, carried inside them: the public
// half (PEM) of the key the maker signs the package with, built in from the build's
// updater key (CORV_UPDATER_PUBLIC_KEY). It never comes from the package it checks, nor
// from below the root the package is to be installed in: a first installation finds
// nothing of the suite there.

namespace setup {

// The PEM text; empty when the build named no key.
const char* builtInSuiteKey();

}  // namespace setup
