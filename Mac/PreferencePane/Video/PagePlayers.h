#pragma once
// What the window's pages play their movies and animations on, as the window's runtime
// makes them (tests make their own): the pages ask the window that shows them
// (PageShell::pagePlayers()).

#include "Mac/PreferencePane/Video/ChapterPlayer.h"
#include "Mac/PreferencePane/Video/GestureAnimationPlayer.h"

namespace prefpane {

struct PagePlayers {
  // The player a page's chapter looper plays its movie through; empty: the window's movie
  // player (Qt Multimedia's).
  ChapterPlayer::Maker chapters{};
  // What a page plays its gesture animations on; empty: none (the page shows no player).
  GestureAnimationPlayer::Maker gestureAnimations{};
};

}  // namespace prefpane
