/*
 * Chooses what to open for a sound file: the file itself, or a decoded 16-bit copy when its format
 * tag shows ADPCM. A copy is first sought in a short list that lasts as long as the program, and
 * otherwise made by running a GStreamer pipeline to its end. When any step of the copying fails,
 * the caller gets the original path back.
 */
#include "platform/sound/pcm_copy.h"

#include "platform/paths.h"
#include "platform/sound/engine.h"
#include "platform/sound/wav_format.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <deque>

namespace zumirel::platform::sound {
namespace {

constexpr qint64 kHeadBytes = 64 * 1024;  // where the "fmt " chunk must start to be found
// Larger ADPCM files are played as they are: their copy would take too long to make.
constexpr qint64 kMaxAdpcmBytes = 16 * 1024 * 1024;
constexpr GstClockTime kDecodeTimeout = 30 * GST_SECOND;
constexpr std::size_t kKeptCopies = 16;

struct KeptCopy {
  QString source;
  qint64 size = 0;
  QDateTime modified;
  std::shared_ptr<QTemporaryFile> copy;
};

// Copies made before, the latest first, so that an effect played again starts at once.
std::deque<KeptCopy>& keptCopies() {
  static std::deque<KeptCopy> kept;
  return kept;
}

bool isAdpcmWav(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return false;
  const std::optional<std::uint16_t> tag = wavFormatTag(file.read(kHeadBytes));
  // An empty optional equals neither constant, so a file without a recognised tag gives false.
  return tag == kWavImaAdpcm || tag == kWavMsAdpcm;
}

bool decode(const QString& source, const QString& target) {
  ensureEngine();
  GError* error = nullptr;
  GstElement* pipeline = gst_parse_launch(
      "filesrc name=in ! wavparse ! adpcmdec ! audioconvert ! audio/x-raw,format=S16LE"
      " ! wavenc ! filesink name=out",
      &error);
  // The parser can return a partly built pipeline together with an error, so both are checked and
  // both released.
  if (error != nullptr || pipeline == nullptr) {
    g_clear_error(&error);
    if (pipeline != nullptr) gst_object_unref(pipeline);
    return false;
  }
  for (auto [name, path] : {std::pair{"in", &source}, std::pair{"out", &target}}) {
    GstElement* element = gst_bin_get_by_name(GST_BIN(pipeline), name);
    g_object_set(element, "location", QFile::encodeName(*path).constData(), nullptr);
    gst_object_unref(element);
  }
  bool done = false;
  if (gst_element_set_state(pipeline, GST_STATE_PLAYING) != GST_STATE_CHANGE_FAILURE) {
    GstBus* bus = gst_element_get_bus(pipeline);
    GstMessage* message = gst_bus_timed_pop_filtered(bus, kDecodeTimeout,
                                                     static_cast<GstMessageType>(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
    // No message means the timeout ran out, which counts as a failure just as an error does.
    done = message != nullptr && GST_MESSAGE_TYPE(message) == GST_MESSAGE_EOS;
    if (message != nullptr) gst_message_unref(message);
    gst_object_unref(bus);
  }
  // Elements must be back in the NULL state before their last reference goes; this also closes the
  // target file.
  gst_element_set_state(pipeline, GST_STATE_NULL);
  gst_object_unref(pipeline);
  return done;
}

std::shared_ptr<QTemporaryFile> decodedCopy(const QString& source) {
  const QString folder = privateTempFolder();
  if (folder.isEmpty()) return nullptr;
  auto copy = std::make_shared<QTemporaryFile>(folder + QStringLiteral("pcm-XXXXXX.wav"));
  if (!copy->open()) return nullptr;
  copy->close();  // the name stays reserved; the file goes when `copy` does
  return decode(source, copy->fileName()) ? copy : nullptr;
}

}  // namespace

// The size is tested first, so a file above the limit is not even opened.
bool needsPcmCopy(const QString& path) { return QFileInfo(path).size() <= kMaxAdpcmBytes && isAdpcmWav(path); }

PlayableFile playableFor(const QString& path) {
  const QFileInfo info(path);
  if (!needsPcmCopy(path)) return {path, nullptr};
  std::deque<KeptCopy>& kept = keptCopies();
  const QString source = info.absoluteFilePath();
  for (auto it = kept.begin(); it != kept.end(); ++it) {
    // A file replaced under the same name differs in size or time and is decoded anew; its old
    // entry stays until newer ones push it out.
    if (it->source == source && it->size == info.size() && it->modified == info.lastModified()) {
      KeptCopy found = std::move(*it);
      kept.erase(it);
      kept.push_front(std::move(found));
      return {kept.front().copy->fileName(), kept.front().copy};
    }
  }
  std::shared_ptr<QTemporaryFile> copy = decodedCopy(source);
  if (copy == nullptr) return {path, nullptr};
  kept.push_front({source, info.size(), info.lastModified(), copy});
  // This drops only the list's share of the oldest copy: a player still holding that PlayableFile
  // keeps it on disk.
  if (kept.size() > kKeptCopies) kept.pop_back();
  return {copy->fileName(), copy};
}

}  // namespace zumirel::platform::sound
