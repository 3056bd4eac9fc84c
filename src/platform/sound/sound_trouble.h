// Why a sound file given to a player is not heard.
#pragma once

namespace zumirel::platform {

enum class SoundTrouble {
  None,
  CannotOpen,  // no such file, or it cannot be read
  NoDecoder,   // GStreamer lacks the plugin that decodes it
  CannotPlay,  // GStreamer could not play it: a damaged file
};

}  // namespace zumirel::platform
