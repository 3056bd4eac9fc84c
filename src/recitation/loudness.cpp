/*
 * Runs a sound file through a GStreamer pipeline into a sink that discards it, noting the largest
 * sample on the way. The decoder offers its pad only once it knows the stream, so onPadAdded links
 * the rest then, and onBuffer looks at the buffers reaching the sink. Both share one Measure on
 * the stack of peakLevel, which waits on the bus for the end or an error and stops the pipeline
 * before it reads the result.
 */
#include "recitation/loudness.h"

#include "platform/sound/sound_decoding.h"

#include <QFile>

#include <gst/gst.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>

namespace zumirel::recitation {

namespace {

struct Measure {
  GstElement* pipeline = nullptr;
  GstElement* convert = nullptr;
  std::atomic<bool> linked{false};
  float peak = 0;  // written on the streaming thread, read after it has been joined
};

void onPadAdded(GstElement*, GstPad* pad, gpointer data) {
  auto* m = static_cast<Measure*>(data);
  platform::linkDecodedPad(pad, m->pipeline, m->convert, m->linked);
}

GstPadProbeReturn onBuffer(GstPad*, GstPadProbeInfo* info, gpointer data) {
  auto* m = static_cast<Measure*>(data);
  GstBuffer* buffer = GST_PAD_PROBE_INFO_BUFFER(info);
  GstMapInfo map;
  if (buffer != nullptr && gst_buffer_map(buffer, &map, GST_MAP_READ)) {
    const size_t n = map.size / sizeof(float);
    for (size_t i = 0; i < n; ++i) {
      float v;
      // Copied out because the mapped bytes need not be aligned for a float.
      std::memcpy(&v, map.data + i * sizeof(float), sizeof v);
      // An infinite sample would stay the peak for good, so only finite ones count; -0.5 and 0.25
      // give 0.5.
      if (std::isfinite(v)) m->peak = std::max(m->peak, std::fabs(v));
    }
    gst_buffer_unmap(buffer, &map);
  }
  return GST_PAD_PROBE_OK;
}

}  // namespace

double peakLevel(const QString& path, int limitMs) {
  if (!gst_is_initialized() && !gst_init_check(nullptr, nullptr, nullptr)) return -1;
  gchar* uri = gst_filename_to_uri(QFile::encodeName(path).constData(), nullptr);
  if (uri == nullptr) return -1;
  Measure m;
  m.pipeline = gst_pipeline_new(nullptr);
  GstElement* source = gst_element_factory_make("uridecodebin", nullptr);
  m.convert = gst_element_factory_make("audioconvert", nullptr);
  GstElement* filter = gst_element_factory_make("capsfilter", nullptr);
  GstElement* sink = gst_element_factory_make("fakesink", nullptr);
  if (m.pipeline == nullptr || source == nullptr || m.convert == nullptr || filter == nullptr || sink == nullptr) {
    // Nothing is in the pipeline yet, so each element made still has its own floating reference,
    // which is sunk and dropped here.
    for (GstElement* e : {m.pipeline, source, m.convert, filter, sink})
      if (e != nullptr) gst_object_unref(gst_object_ref_sink(e));
    g_free(uri);
    return -1;
  }
  g_object_set(source, "uri", uri, nullptr);
  g_free(uri);
  // Fixes only the sample format, which onBuffer relies on; rate and channels stay as decoded.
  GstCaps* caps = gst_caps_new_simple("audio/x-raw", "format", G_TYPE_STRING, "F32LE", nullptr);
  g_object_set(filter, "caps", caps, nullptr);
  gst_caps_unref(caps);
  // Without the clock the file passes as fast as it decodes, not in its playing time.
  g_object_set(sink, "sync", FALSE, nullptr);
  gst_bin_add_many(GST_BIN(m.pipeline), source, m.convert, filter, sink, nullptr);
  gst_element_link_many(m.convert, filter, sink, nullptr);
  g_signal_connect(source, "pad-added", G_CALLBACK(onPadAdded), &m);
  GstPad* measured = gst_element_get_static_pad(sink, "sink");
  gst_pad_add_probe(measured, GST_PAD_PROBE_TYPE_BUFFER, &onBuffer, &m, nullptr);
  gst_object_unref(measured);

  GstBus* bus = gst_element_get_bus(m.pipeline);
  gst_element_set_state(m.pipeline, GST_STATE_PLAYING);
  GstMessage* message = gst_bus_timed_pop_filtered(bus, GstClockTime(limitMs) * GST_MSECOND,
                                                   GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
  const bool ended = message != nullptr && GST_MESSAGE_TYPE(message) == GST_MESSAGE_EOS;
  if (message != nullptr) gst_message_unref(message);
  // Stopping joins the streaming threads, so after this no callback touches `m` and its peak can
  // be read.
  gst_element_set_state(m.pipeline, GST_STATE_NULL);
  gst_object_unref(bus);
  gst_object_unref(m.pipeline);
  // A timeout leaves no message and counts as a failure. `linked` is asked for too, since a peak
  // of 0 with no sound linked would pass for silence.
  return ended && m.linked ? double(m.peak) : -1;
}

}  // namespace zumirel::recitation
