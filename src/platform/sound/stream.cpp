#include "platform/sound/stream.h"

#include "platform/paths.h"
#include "platform/sound/engine.h"

#include <QFile>
#include <QFileInfo>

#include <gst/pbutils/pbutils.h>

#include <algorithm>
#include <cmath>

namespace zumirel::platform::sound {
namespace {

constexpr guint kPlayAudioOnly = 1u << 1;  // playbin's GST_PLAY_FLAG_AUDIO
// How long a seek waits for the pipeline to finish pausing; a local file takes a few ms.
constexpr GstClockTime kPrerollWait = 2 * GST_SECOND;
constexpr double kLongestSeek = 1e6;  // seconds; keeps a damaged value from overflowing

double seconds(gint64 nanoseconds) { return static_cast<double>(nanoseconds) / GST_SECOND; }

QString takeText(gchar* text) {
  const QString taken = QString::fromUtf8(text);
  g_free(text);
  return taken;
}

// What decodes a file of this name, as GStreamer describes it, from its ending alone: for
// when GStreamer cannot even tell what kind of file it is.
QString decoderByName(const QString& path) {
  const QString suffix = QFileInfo(path).suffix().toLower();
  const char* caps = suffix == QLatin1String("mp3")   ? "audio/mpeg, mpegversion=(int)1, layer=(int)3"
                     : suffix == QLatin1String("wav") ? "audio/x-wav"
                                                      : nullptr;
  if (caps == nullptr)
    return (suffix.isEmpty() ? QStringLiteral("sound") : suffix.toUpper()) + QStringLiteral(" decoder");
  GstCaps* kind = gst_caps_from_string(caps);
  const QString described = takeText(gst_pb_utils_get_decoder_description(kind));
  gst_caps_unref(kind);
  return described;
}

// True when one of GStreamer's type finders knows files of this name's ending: without
// one, a file of that kind is "of unknown type" however sound it is.
bool typeFindersKnow(const QString& path) {
  const QByteArray suffix = QFileInfo(path).suffix().toUtf8();
  if (suffix.isEmpty()) return true;
  GList* finders = gst_type_find_factory_get_list();
  bool known = false;
  for (GList* f = finders; f != nullptr && !known; f = f->next) {
    const gchar* const* endings = gst_type_find_factory_get_extensions(GST_TYPE_FIND_FACTORY(f->data));
    for (; endings != nullptr && *endings != nullptr && !known; ++endings)
      known = g_ascii_strcasecmp(*endings, suffix.constData()) == 0;
  }
  gst_plugin_feature_list_free(finders);
  return known;
}

}  // namespace

Stream::~Stream() {
  if (playbin_ == nullptr) return;
  gst_element_set_state(playbin_, GST_STATE_NULL);
  GstBus* bus = gst_element_get_bus(playbin_);
  gst_bus_set_sync_handler(bus, nullptr, nullptr, nullptr);
  gst_object_unref(bus);
  gst_object_unref(playbin_);
}

// Every message is read as it is posted, on the thread that posts it, and dropped:
// nothing piles up on the bus, and no event loop is needed to learn of an end. A handler
// that drops a message owns it and lets go of it (and with it of the element it names).
GstBusSyncReply Stream::onMessage(GstBus*, GstMessage* message, gpointer stream) {
  auto* self = static_cast<Stream*>(stream);
  if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_EOS) self->ended_ = true;
  if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR) {
    self->noteError(message);
    self->failed_ = true;
  }
  if (gst_is_missing_plugin_message(message)) {
    // Posted before the error it leads to.
    const QString missing = takeText(gst_missing_plugin_message_get_description(message));
    std::lock_guard lock(self->troubleMutex_);
    if (!self->pluginMissed_) self->missingPlugin_ = missing;
    self->pluginMissed_ = true;
  }
  gst_message_unref(message);
  return GST_BUS_DROP;
}

void Stream::noteError(GstMessage* message) {
  GError* error = nullptr;
  gst_message_parse_error(message, &error, nullptr);
  bool missed = false;
  {
    std::lock_guard lock(troubleMutex_);
    missed = pluginMissed_;
  }
  const bool noDecoder =
      missed || g_error_matches(error, GST_CORE_ERROR, GST_CORE_ERROR_MISSING_PLUGIN) ||
      g_error_matches(error, GST_STREAM_ERROR, GST_STREAM_ERROR_CODEC_NOT_FOUND) ||
      (g_error_matches(error, GST_STREAM_ERROR, GST_STREAM_ERROR_TYPE_NOT_FOUND) && !typeFindersKnow(path_));
  const bool unreadable = g_error_matches(error, GST_RESOURCE_ERROR, GST_RESOURCE_ERROR_NOT_FOUND) ||
                          g_error_matches(error, GST_RESOURCE_ERROR, GST_RESOURCE_ERROR_OPEN_READ);
  g_clear_error(&error);
  if (noDecoder) {
    std::lock_guard lock(troubleMutex_);
    if (missingPlugin_.isEmpty()) missingPlugin_ = decoderByName(path_);
    if (trouble_ == SoundTrouble::None) trouble_ = SoundTrouble::NoDecoder;
  } else {
    setTrouble(unreadable ? SoundTrouble::CannotOpen : SoundTrouble::CannotPlay);
  }
}

void Stream::setTrouble(SoundTrouble trouble, const QString& missingPlugin) {
  std::lock_guard lock(troubleMutex_);
  if (trouble_ != SoundTrouble::None && trouble != SoundTrouble::None) return;  // the first one stands
  trouble_ = trouble;
  missingPlugin_ = missingPlugin;
  pluginMissed_ = false;
}

SoundTrouble Stream::trouble() const {
  // Not failed_: a state change can fail before the error that says why is posted.
  std::lock_guard lock(troubleMutex_);
  return trouble_;
}

QString Stream::missingPlugin() const {
  std::lock_guard lock(troubleMutex_);
  return missingPlugin_;
}

bool Stream::ensurePlaybin() {
  if (playbin_ == nullptr) {
    ensureEngine();
    playbin_ = gst_element_factory_make("playbin", nullptr);
    if (playbin_ == nullptr) return false;
    gst_object_ref_sink(playbin_);
    g_object_set(playbin_, "flags", kPlayAudioOnly, nullptr);
    GstBus* bus = gst_element_get_bus(playbin_);
    gst_bus_set_sync_handler(bus, &Stream::onMessage, this, nullptr);
    gst_object_unref(bus);
  }
  // The output follows the setting as it is at each open.
  GstElement* sink = nullptr;
  g_object_get(playbin_, "audio-sink", &sink, nullptr);
  const bool fits = sink != nullptr && sinkFitsOutput(sink);
  if (sink != nullptr) gst_object_unref(sink);
  if (!fits) {
    GstElement* made = makeAudioSink();
    if (made == nullptr) return false;
    g_object_set(playbin_, "audio-sink", made, nullptr);
  }
  return true;
}

void Stream::setState(GstState state) {
  if (gst_element_set_state(playbin_, state) == GST_STATE_CHANGE_FAILURE) failed_ = true;
}

bool Stream::open(const QString& path) {
  close();
  if (path.isEmpty()) return false;
  const QString found = resolvePath(path);
  path_ = found.isEmpty() ? path : found;
  if (found.isEmpty() || !QFileInfo(found).isFile() || !QFileInfo(found).isReadable()) {
    setTrouble(SoundTrouble::CannotOpen);
    return false;
  }
  if (!ensurePlaybin()) {
    // No playbin, or nothing to play into: GStreamer has none of its plugins.
    setTrouble(SoundTrouble::NoDecoder, decoderByName(found));
    return false;
  }
  PlayableFile playable = playableFor(found);
  gchar* uri = gst_filename_to_uri(QFile::encodeName(playable.path).constData(), nullptr);
  if (uri == nullptr) return false;
  file_ = std::move(playable);
  g_object_set(playbin_, "uri", uri, nullptr);
  g_free(uri);
  open_ = true;
  setState(GST_STATE_PAUSED);
  return true;
}

void Stream::close() {
  if (playbin_ != nullptr) gst_element_set_state(playbin_, GST_STATE_NULL);
  // The streaming threads have stopped: nothing sets the flags any more.
  open_ = false;
  ended_ = false;
  failed_ = false;
  lastPosition_ = 0;
  length_ = 0;
  file_ = {};
  path_.clear();
  setTrouble(SoundTrouble::None);
}

void Stream::play() {
  if (isOpen()) setState(GST_STATE_PLAYING);
}

void Stream::pause() {
  if (isOpen()) setState(GST_STATE_PAUSED);
}

void Stream::seek(double seconds) {
  if (!isOpen() || failed_) return;
  seconds = std::isnan(seconds) ? 0 : std::clamp(seconds, 0.0, kLongestSeek);
  gst_element_get_state(playbin_, nullptr, nullptr, kPrerollWait);
  // ACCURATE: without it MP3 seeks land up to seconds away while reporting the target.
  const auto flags = static_cast<GstSeekFlags>(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE);
  if (gst_element_seek_simple(playbin_, GST_FORMAT_TIME, flags,
                              static_cast<gint64>(std::llround(seconds * GST_SECOND)))) {
    lastPosition_ = seconds;
    ended_ = false;
  }
}

std::optional<double> Stream::position() {
  if (!isOpen() || failed_) return std::nullopt;
  gint64 at = 0;
  if (gst_element_query_position(playbin_, GST_FORMAT_TIME, &at) && at >= 0) {
    lastPosition_ = seconds(at);
  }
  return lastPosition_;
}

double Stream::length() {
  if (!isOpen() || failed_) return 0;
  gint64 duration = 0;
  if (gst_element_query_duration(playbin_, GST_FORMAT_TIME, &duration) && duration > 0) {
    length_ = seconds(duration);
  }
  return length_;
}

}  // namespace zumirel::platform::sound
