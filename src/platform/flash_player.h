// The Flash player: plays a movie file inside a widget. The player itself (a web engine
// running the Ruffle Flash runtime) lives in a module that is loaded when the first player
// is made, so that programs that never play a movie do not pay for a browser engine.
#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>

namespace zumirel::platform {

// What a player tells while it runs.
enum class FlashPlayerEvent {
  Ready,          // its page is loaded and the runtime started: a movie set now plays at once
  FirstFrame,     // the movie set last has drawn its first frame
  RendererEnded,  // the engine's renderer ended (crashed or killed): nothing plays any more
  Trace           // the movie traced a line (the detail), told only when asked for (tellTraces)
};
using FlashPlayerListener = std::function<void(FlashPlayerEvent event, const QString& detail)>;

class FlashPlayer {
 public:
  virtual ~FlashPlayer() = default;
  // The widget that shows the movie; it belongs to the parent given at creation.
  virtual QWidget* widget() = 0;
  // The movie to play: the full path of a movie file (read when it is set).
  virtual void setMovie(const QString& path) = 0;
  virtual QString movie() const = 0;
  // Starts playback.
  virtual void play() = 0;
  // The requests the player refused because they would leave the machine.
  virtual QStringList refusedRequests() const = 0;
  // Who is told of the player's events (players that tell nothing ignore it).
  virtual void setListener(FlashPlayerListener listener) {}
  // Whether the movie's trace() lines are told as Trace events (off at first: a game that
  // traces every frame would pay for lines nobody reads).
  virtual void tellTraces(bool on) {}
  // Gives the movie the keyboard focus.
  virtual void focusMovie() {}
};

// Makes a player inside `parent`. Null (and the reason in `why`) when the player module
// cannot be loaded.
std::unique_ptr<FlashPlayer> createFlashPlayer(QWidget* parent, QString* why = nullptr);

// Tests replace the player; an empty factory brings the real one back.
using FlashPlayerFactory = std::function<std::unique_ptr<FlashPlayer>(QWidget* parent)>;
void setFlashPlayerFactory(FlashPlayerFactory factory);
// Whether tests replaced the player.
bool flashPlayerReplaced();

// The web engine's settings for a program that plays movies, unless the caller set its own
// (environment variables, read when the engine starts: call before the first player is
// made). They make a playing game lighter and keep its drawing, sound and input as they are.
void useLightEngineSettings();

// Where the module and the Flash runtime's files are looked for: the folder of the running
// program unless set (tests).
void setFlashModuleFolder(const QString& folder);

}  // namespace zumirel::platform
