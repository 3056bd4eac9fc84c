/*
 * Finds how long a sound file lasts by decoding all of it and counting the samples. Each run
 * builds a pipeline of its own, whose streaming threads link the pads and add up the totals, while
 * the calling thread waits on the bus for the end, an error or the time limit. The totals count
 * only when the end was reached. Several files are shared out among worker threads, each taking
 * the next file as soon as it is done with one.
 */
#include "platform/sound/sound_decoding.h"

#include <QFile>
#include <QThread>

#include <gst/audio/audio.h>
#include <gst/gst.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <optional>
#include <thread>

namespace zumirel::platform {

namespace {

// GStreamer is started once even when several threads arrive together: the others wait in
// call_once until the outcome is set. A failure is remembered, so later callers get the same
// reason without another try.
bool startEngine(QString* why) {
  static std::once_flag once;
  static bool started = false;
  static QString failure;
  std::call_once(once, [] {
    GError* error = nullptr;
    started = gst_init_check(nullptr, nullptr, &error);
    if (!started) failure = error ? QString::fromUtf8(error->message) : QStringLiteral("GStreamer does not start");
    if (error) g_error_free(error);
  });
  if (!started && why) *why = failure;
  return started;
}

// What one decoding run learns on GStreamer's streaming threads. Read only after the
// pipeline has been set to NULL, which joins those threads.
struct Decoding {
  GstElement* pipeline = nullptr;
  GstElement* convert = nullptr;
  std::atomic<bool> audioLinked{false};
  GstAudioInfo info{};
  // Until usable caps have arrived the frame size is unknown, and buffers are not counted.
  bool haveInfo = false;
  double seconds = 0;
  qint64 frames = 0;
};

constexpr const char* kNoAudioMessage = "zumirel-sound-decoding-no-audio";

void onPadAdded(GstElement*, GstPad* pad, gpointer data) {
  auto* d = static_cast<Decoding*>(data);
  linkDecodedPad(pad, d->pipeline, d->convert, d->audioLinked);
}

// Without a sound pad the main sink would never receive an end of stream, and the pipeline reports
// its end only when every sink has. This message ends the wait at once instead of at the time
// limit.
void onNoMorePads(GstElement*, gpointer data) {
  auto* d = static_cast<Decoding*>(data);
  if (d->audioLinked) return;
  GstStructure* s = gst_structure_new_empty(kNoAudioMessage);
  gst_element_post_message(d->pipeline, gst_message_new_application(GST_OBJECT(d->pipeline), s));
}

// Counts the decoded samples as they pass into the converter.
GstPadProbeReturn onData(GstPad*, GstPadProbeInfo* info, gpointer data) {
  auto* d = static_cast<Decoding*>(data);
  if (info->type & GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM) {
    GstEvent* event = GST_PAD_PROBE_INFO_EVENT(info);
    if (GST_EVENT_TYPE(event) == GST_EVENT_CAPS) {
      GstCaps* caps = nullptr;
      gst_event_parse_caps(event, &caps);
      d->haveInfo = caps != nullptr && gst_audio_info_from_caps(&d->info, caps) && d->info.bpf > 0 && d->info.rate > 0;
    }
  } else if (info->type & GST_PAD_PROBE_TYPE_BUFFER) {
    GstBuffer* buffer = GST_PAD_PROBE_INFO_BUFFER(info);
    if (d->haveInfo && buffer != nullptr) {
      // One frame is a sample for every channel: 4096 bytes of 16-bit stereo have 4 bytes per
      // frame, so they hold 1024 frames.
      const qint64 frames = qint64(gst_buffer_get_size(buffer) / gsize(d->info.bpf));
      d->frames += frames;
      // Time is added buffer by buffer at the rate then in force, so a change of rate midway is
      // counted right: 44100 frames at 44100 Hz and 24000 at 48000 Hz make 1.5 seconds.
      d->seconds += double(frames) / d->info.rate;
    }
  }
  return GST_PAD_PROBE_OK;
}

QString explain(GError* error, const QString& detail) {
  QString words;
  // The two special stream errors are tested before the general stream domain, which would
  // otherwise swallow them and call the data damaged.
  if (error->domain == GST_STREAM_ERROR && error->code == GST_STREAM_ERROR_TYPE_NOT_FOUND)
    words = QStringLiteral("It is not a sound of any kind that can be recognised");
  else if ((error->domain == GST_CORE_ERROR && error->code == GST_CORE_ERROR_MISSING_PLUGIN) ||
           (error->domain == GST_STREAM_ERROR && error->code == GST_STREAM_ERROR_CODEC_NOT_FOUND))
    words = QStringLiteral(
        "No decoder for its kind of sound is installed (the GStreamer plug-ins good, bad, ugly "
        "and libav are needed)");
  else if (error->domain == GST_STREAM_ERROR)
    words = QStringLiteral("Its sound data is damaged and cannot be decoded to the end");
  else if (error->domain == GST_RESOURCE_ERROR)
    words = QStringLiteral("The file cannot be read");
  else
    words = QStringLiteral("It cannot be decoded");
  const QString said = QString::fromUtf8(error->message);
  return words + QStringLiteral(" (GStreamer: %1).").arg(said.isEmpty() ? detail : said);
}

// Makes the pipeline that decodes the file at `path` into `d`: a decoding bin whose sound
// goes through a converter, where its samples are counted, into a sink that drops it.
bool makePipeline(const QString& path, Decoding& d, QString* why) {
  gchar* uri = gst_filename_to_uri(QFile::encodeName(path).constData(), nullptr);
  if (uri == nullptr) {
    *why = QStringLiteral("Its name cannot be given to the sound decoder.");
    return false;
  }
  d.pipeline = gst_pipeline_new(nullptr);
  GstElement* source = gst_element_factory_make("uridecodebin", nullptr);
  d.convert = gst_element_factory_make("audioconvert", nullptr);
  GstElement* sink = gst_element_factory_make("fakesink", nullptr);
  if (d.pipeline == nullptr || source == nullptr || d.convert == nullptr || sink == nullptr) {
    // New elements carry a floating reference and belong to no bin yet; sinking it first makes the
    // reference ours to release.
    for (GstElement* e : {d.pipeline, source, d.convert, sink})
      if (e != nullptr) gst_object_unref(gst_object_ref_sink(e));
    g_free(uri);
    *why = QStringLiteral("The GStreamer elements uridecodebin, audioconvert and fakesink are not installed.");
    return false;
  }
  g_object_set(source, "uri", uri, nullptr);
  g_free(uri);
  // With sync off the sink does not wait for the clock, so decoding runs as fast as it can rather
  // than in playing time.
  g_object_set(sink, "sync", FALSE, nullptr);
  // The bin takes over the three elements, so from here on releasing the pipeline releases them
  // too.
  gst_bin_add_many(GST_BIN(d.pipeline), source, d.convert, sink, nullptr);
  gst_element_link(d.convert, sink);
  // The handlers and the probe keep a plain pointer to `d`, which must therefore outlive the
  // pipeline.
  g_signal_connect(source, "pad-added", G_CALLBACK(onPadAdded), &d);
  g_signal_connect(source, "no-more-pads", G_CALLBACK(onNoMorePads), &d);
  // Counting at the converter's input takes the samples as decoded, in their own format, before
  // any conversion.
  GstPad* counted = gst_element_get_static_pad(d.convert, "sink");
  gst_pad_add_probe(counted, GstPadProbeType(GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM), &onData,
                    &d, nullptr);
  gst_object_unref(counted);
  return true;
}

// What a message of the bus says of the decoding: its end (true), its failure (false, told
// in `why`), or nothing of either (empty).
std::optional<bool> endOfDecoding(GstMessage* message, QString* why) {
  const GstMessageType type = GST_MESSAGE_TYPE(message);
  if (type == GST_MESSAGE_EOS) return true;
  if (type == GST_MESSAGE_ERROR) {
    GError* error = nullptr;
    gchar* debug = nullptr;
    gst_message_parse_error(message, &error, &debug);
    *why = explain(error, QString::fromUtf8(debug ? debug : ""));
    g_error_free(error);
    g_free(debug);
    return false;
  }
  // Application messages under other names fall through, and the waiting goes on.
  if (gst_message_has_name(message, kNoAudioMessage)) {
    *why = QStringLiteral("It holds no sound stream.");
    return false;
  }
  return std::nullopt;
}

// Plays `d`'s pipeline until the file has been decoded to its end (true), or it fails or
// `limitMs` have passed (false, told in `why`); then takes the pipeline down.
bool decodeToEnd(Decoding& d, int limitMs, QString* why) {
  GstBus* bus = gst_element_get_bus(d.pipeline);
  gst_element_set_state(d.pipeline, GST_STATE_PLAYING);
  // One deadline covers the whole run and each wait gets only what is left: with a limit of 30
  // seconds and a message after 10, the next wait lasts at most 20.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
  std::optional<bool> ended;
  while (!ended) {
    const auto left = deadline - std::chrono::steady_clock::now();
    if (left <= std::chrono::steady_clock::duration::zero()) {
      *why = QStringLiteral("Decoding did not come to the end within %1 seconds.").arg(limitMs / 1000);
      ended = false;
      break;
    }
    const GstClockTime wait = GstClockTime(std::chrono::duration_cast<std::chrono::nanoseconds>(left).count());
    GstMessage* message = gst_bus_timed_pop_filtered(
        bus, wait, GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR | GST_MESSAGE_APPLICATION));
    // The wait ran out; the next turn of the loop finds no time left and reports the limit.
    if (message == nullptr) continue;
    ended = endOfDecoding(message, why);
    gst_message_unref(message);
  }
  gst_element_set_state(d.pipeline, GST_STATE_NULL);
  gst_object_unref(bus);
  gst_object_unref(d.pipeline);
  return *ended;
}

}  // namespace

void linkDecodedPad(GstPad* pad, GstElement* pipeline, GstElement* convert, std::atomic<bool>& audioLinked) {
  GstCaps* caps = gst_pad_get_current_caps(pad);
  // A pad that has not settled its format yet has no current caps, so the formats it could produce
  // are asked for instead.
  if (caps == nullptr) caps = gst_pad_query_caps(pad, nullptr);
  bool audio = false;
  if (caps != nullptr && gst_caps_get_size(caps) > 0)
    audio = g_str_has_prefix(gst_structure_get_name(gst_caps_get_structure(caps, 0)), "audio/x-raw");
  if (caps != nullptr) gst_caps_unref(caps);

  GstPad* target = nullptr;
  // The exchange lets only the first sound pad through to the converter. A second sound stream
  // goes to a sink of its own and does not add to the length.
  if (audio && !audioLinked.exchange(true)) {
    target = gst_element_get_static_pad(convert, "sink");
  } else {
    // Whatever else the file holds is read and dropped, so that it does not stop the
    // sound from flowing.
    GstElement* drop = gst_element_factory_make("fakesink", nullptr);
    if (drop == nullptr) return;
    // With async off, this late sink does not make the pipeline wait for its first buffer before
    // the state change completes.
    g_object_set(drop, "sync", FALSE, "async", FALSE, nullptr);
    gst_bin_add(GST_BIN(pipeline), drop);
    // An element added to a running pipeline starts in the NULL state and must be brought up to
    // the pipeline's state to accept data.
    gst_element_sync_state_with_parent(drop);
    target = gst_element_get_static_pad(drop, "sink");
  }
  gst_pad_link(pad, target);
  gst_object_unref(target);
}

// Each stage that fails leaves its reason in `why` and ends the run; the length is filled in only
// when the file decoded to its end and gave at least one frame.
SoundResult decodeSound(const QString& path, int limitMs) {
  SoundResult result;
  if (!startEngine(&result.why)) {
    result.why = QStringLiteral("Sounds cannot be decoded on this machine: ") + result.why;
    return result;
  }
  Decoding d;
  if (!makePipeline(path, d, &result.why)) return result;
  if (!decodeToEnd(d, limitMs, &result.why)) return result;
  if (!d.audioLinked)
    result.why = QStringLiteral("It holds no sound stream.");
  else if (d.frames == 0)
    result.why = QStringLiteral("It holds no sound: it decodes to nothing.");
  else {
    result.ok = true;
    result.seconds = d.seconds;
  }
  return result;
}

std::vector<SoundResult> decodeSounds(const QStringList& paths, int limitMs, const std::function<void(int)>& done) {
  std::vector<SoundResult> results(size_t(paths.size()));
  if (paths.isEmpty()) return results;
  // Starts the engine before any worker needs it. The outcome is ignored here because each
  // decodeSound reports a failure in its own result.
  startEngine(nullptr);
  std::atomic<int> next{0};
  // One core still gives 2 workers and 64 cores give 16; the loop below starts no more threads
  // than there are files.
  const int workers = std::clamp(QThread::idealThreadCount(), 2, 16);
  std::vector<std::thread> threads;
  for (int w = 0; w < std::min<int>(workers, int(paths.size())); ++w) {
    threads.emplace_back([&] {
      // Each index is handed out once, so every thread writes to different elements of the
      // presized list and needs no lock. A worker stops at its first index past the end: 5 files
      // and 3 workers leave `next` at 8.
      for (int i = next++; i < paths.size(); i = next++) {
        results[size_t(i)] = decodeSound(paths[i], limitMs);
        // This runs on the worker threads, in the order the files finish and possibly several at a
        // time, so `done` must cope with that.
        if (done) done(i);
      }
    });
  }
  // The threads use this function's locals and arguments by reference, so all must finish before
  // it returns.
  for (std::thread& t : threads) t.join();
  return results;
}

}  // namespace zumirel::platform
