// Inside the sound classes only: starting GStreamer and making the element that plays.
#pragma once

#include <gst/gst.h>

namespace platform::sound {

// Initialises GStreamer on first use.
void EnsureEngine();

// A new sink for a playbin's "audio-sink": the system's output when one works and the
// null output is not forced, else a real-time null output.
GstElement* MakeAudioSink();

// True when `sink` (made by MakeAudioSink) is of the kind MakeAudioSink makes now.
bool SinkFitsOutput(GstElement* sink);

}  // namespace platform::sound
