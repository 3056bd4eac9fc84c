// Inside the sound classes only: starting GStreamer and making the element that plays.
#pragma once

#include <gst/gst.h>

namespace zumirel::platform::sound {

// Initialises GStreamer on first use.
void ensureEngine();

// A new sink for a playbin's "audio-sink": the system's output when one works and the
// null output is not forced, else a real-time null output.
GstElement* makeAudioSink();

// True when `sink` (made by makeAudioSink) is of the kind makeAudioSink makes now.
bool sinkFitsOutput(GstElement* sink);

}  // namespace zumirel::platform::sound
