#include "platform/sound/audio_output.h"

#include "platform/sound/engine.h"

#include <QFile>

#include <gst/audio/audio.h>
#include <gst/pbutils/pbutils.h>

#include <atomic>
#include <mutex>

namespace zumirel::platform {
namespace {

std::atomic<bool> forceNull{false};

std::mutex listenerMutex;
PlayedBlockListener playedListener;

constexpr const char* kNullSinkName = "zsound-null-output";

// ALSA lists its cards here; without one, its default device can only be a plugin such as
// "null", which swallows sound far faster than real time.
bool hasSoundCard() {
  QFile cards(QStringLiteral("/proc/asound/cards"));
  if (!cards.open(QIODevice::ReadOnly)) return false;
  const QByteArray listed = cards.read(4096).trimmed();
  return !listed.isEmpty() && !listed.contains("no soundcards");
}

// The first system sink that opens, probed once; nullptr when none does. Opening means
// reaching READY: pulsesink then has a server, alsasink a device.
const char* workingSystemSink() {
  static const char* const chosen = []() -> const char* {
    for (const char* factory : {"pulsesink", "alsasink"}) {
      if (g_str_equal(factory, "alsasink") && !hasSoundCard()) continue;
      GstElement* sink = gst_element_factory_make(factory, nullptr);
      if (sink == nullptr) continue;
      gst_object_ref_sink(sink);
      const bool works = gst_element_set_state(sink, GST_STATE_READY) == GST_STATE_CHANGE_SUCCESS;
      gst_element_set_state(sink, GST_STATE_NULL);
      gst_object_unref(sink);
      if (works) return factory;
    }
    return nullptr;
  }();
  return chosen;
}

// The system sink that new sounds go to; nullptr for the null output.
const char* systemSinkInUse() { return forceNull ? nullptr : workingSystemSink(); }

void onNullOutputPlays(GstElement*, GstBuffer* buffer, GstPad* pad, gpointer) {
  std::lock_guard lock(listenerMutex);
  if (!playedListener) return;
  GstCaps* caps = gst_pad_get_current_caps(pad);
  GstAudioInfo info;
  const bool known = caps != nullptr && gst_audio_info_from_caps(&info, caps);
  if (caps != nullptr) gst_caps_unref(caps);
  if (!known || GST_AUDIO_INFO_BPF(&info) <= 0 || GST_AUDIO_INFO_FORMAT(&info) != GST_AUDIO_FORMAT_S16LE ||
      GST_AUDIO_INFO_LAYOUT(&info) != GST_AUDIO_LAYOUT_INTERLEAVED)
    return;
  GstMapInfo map;
  if (!gst_buffer_map(buffer, &map, GST_MAP_READ)) return;
  PlayedBlock block;
  block.rate = GST_AUDIO_INFO_RATE(&info);
  block.channels = GST_AUDIO_INFO_CHANNELS(&info);
  block.samples = reinterpret_cast<const std::int16_t*>(map.data);
  block.frames = map.size / static_cast<std::size_t>(GST_AUDIO_INFO_BPF(&info));
  playedListener(block);
  gst_buffer_unmap(buffer, &map);
}

bool hasElement(const char* factory) {
  GstElementFactory* found = gst_element_factory_find(factory);
  if (found == nullptr) return false;
  gst_object_unref(found);
  return true;
}

// Plays in real time against the pipeline clock and throws the sound away. The fixed
// sample format lets a listener see exactly what would be heard. Without audioconvert,
// which turns the decoder's samples into that format, it takes the samples as they come:
// the clock still runs, and a listener hears only what comes as 16-bit samples.
GstElement* makeNullSink() {
  const bool converts = hasElement("audioconvert");
  GError* error = nullptr;
  GstElement* bin =
      gst_parse_bin_from_description(converts ? "capsfilter caps=audio/x-raw,format=S16LE,layout=interleaved"
                                                " ! fakesink name=out sync=true signal-handoffs=true"
                                              : "fakesink name=out sync=true signal-handoffs=true",
                                     TRUE, &error);
  if (bin == nullptr) {
    g_clear_error(&error);
    return nullptr;
  }
  gst_object_set_name(GST_OBJECT(bin), kNullSinkName);
  GstElement* out = gst_bin_get_by_name(GST_BIN(bin), "out");
  g_signal_connect(out, "handoff", G_CALLBACK(onNullOutputPlays), nullptr);
  gst_object_unref(out);
  return bin;
}

}  // namespace

void setNullAudioOutput(bool null) { forceNull = null; }
bool nullAudioOutputForced() { return forceNull; }

void setNullOutputListener(PlayedBlockListener listener) {
  std::lock_guard lock(listenerMutex);
  playedListener = std::move(listener);
}

namespace sound {

void ensureEngine() {
  static const bool started = [] {
    gst_init(nullptr, nullptr);
    gst_pb_utils_init();  // describes missing plugins
    return true;
  }();
  (void)started;
}

GstElement* makeAudioSink() {
  ensureEngine();
  const char* system = systemSinkInUse();
  if (system != nullptr) {
    if (GstElement* sink = gst_element_factory_make(system, nullptr)) return sink;
  }
  return makeNullSink();
}

bool sinkFitsOutput(GstElement* sink) {
  gchar* name = gst_object_get_name(GST_OBJECT(sink));
  const bool null = g_strcmp0(name, kNullSinkName) == 0;
  g_free(name);
  return null == (systemSinkInUse() == nullptr);
}

}  // namespace sound
}  // namespace zumirel::platform
