#pragma once
// The commands the gesture handlers hand to a media player.

enum class MediaCommand { Previous, Next, SeekBackward, SeekForward, VolumeDown, VolumeUp };
