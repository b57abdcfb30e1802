#pragma once
// The window's account controller lives with the account sheet.
#include "Mac/PreferencePane/Account/QBSSO.h"
