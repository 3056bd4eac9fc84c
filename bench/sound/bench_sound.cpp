// How the sound classes behave in time: how soon an effect is heard, how well the
// reported position keeps to the clock, what polling the position costs, and a walk
// through a 2-minute recitation (seek, play, pause, play on, stop).
#include "platform/sound/effect_device.h"
#include "platform/sound/recitation_player.h"
#include "sound_files.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <sys/resource.h>

#include <chrono>
#include <cmath>
#include <thread>

#include <benchmark/benchmark.h>

namespace {

using sound_files::Format;

struct Files {
  QTemporaryDir dir;
  QString effectWav, effectMp3, effectAdpcm, recitation;

  Files() {
    const QString d = dir.path() + '/';
    const QString effect = sound_files::makeSource(d + "effect.wav", 22050, 3, {"sine", "440"});
    effectWav = sound_files::encode(effect, Format::Pcm16Wav, d + "effect16.wav");
    effectMp3 = sound_files::encode(effect, Format::CbrMp3, d + "effect.mp3");
    effectAdpcm = sound_files::encode(effect, Format::ImaAdpcmWav, d + "effect-ima.wav");
    const QString tones =
        sound_files::makeSource(d + "recitation.wav", 44100, 120, {"sine", "300-900", "tremolo", "2", "40"});
    recitation = sound_files::encode(tones, Format::CbrMp3, d + "recitation.mp3");
  }
};

const Files& theFiles() {
  static const Files files;
  return files;
}

// Runs the event loop for `ms`, calling `poll` every `pollMs` (never when 0).
void runFor(int ms, int pollMs, const std::function<void()>& poll) {
  QEventLoop loop;
  QTimer poller;
  poller.setTimerType(Qt::PreciseTimer);
  QObject::connect(&poller, &QTimer::timeout, poll);
  if (pollMs > 0) poller.start(pollMs);
  QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
  loop.exec();
}

double cpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// From playEffect to the position moving: the time until the sound is being played, with
// the file in the system's cache. first_play_ms is the first playEffect of the file alone
// (for ADPCM, making its PCM copy).
void BM_PlayEffectUntilThePositionMoves(benchmark::State& state) {
  const Files& files = theFiles();
  const QString& file = state.range(0) == 0   ? files.effectWav
                        : state.range(0) == 1 ? files.effectMp3
                                              : files.effectAdpcm;
  zumirel::platform::EffectDevice device;
  QElapsedTimer first;
  first.start();
  zumirel::platform::playEffect(device, file);
  state.counters["first_play_ms"] = first.nsecsElapsed() / 1e6;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    zumirel::platform::playEffect(device, file);
    while (device.position() <= 0 && !device.isFinished()) {
      std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    if (device.isFinished()) state.SkipWithError("the effect did not play");
  }
  state.SetLabel(state.range(0) == 0 ? "16-bit WAV" : state.range(0) == 1 ? "CBR MP3" : "IMA ADPCM WAV, 3 s");
}
BENCHMARK(BM_PlayEffectUntilThePositionMoves)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(40);

// The reported position against the clock the stream plays by, over 5 s of playing:
// the offset is taken at the first 0.5 s, then the error is what changes from it.
void BM_PositionAgainstTheClock(benchmark::State& state) {
  for (auto _ : state) {
    zumirel::platform::RecitationPlayer player;
    player.setFileName(theFiles().recitation);
    player.play();
    QElapsedTimer clock;
    std::vector<std::pair<double, double>> samples;  // (clock, position) in seconds
    runFor(5500, 10, [&] {
      const double position = player.currentPosition().value_or(0);
      if (position <= 0) return;
      if (!clock.isValid()) clock.start();
      samples.emplace_back(clock.nsecsElapsed() / 1e9, position);
    });
    if (samples.size() < 100) {
      state.SkipWithError("the position did not move");
      return;
    }
    double offset = 0;
    std::size_t first = 0;
    for (; first < samples.size() && samples[first].first < 0.5; ++first) {
      offset += samples[first].second - samples[first].first;
    }
    offset /= double(std::max<std::size_t>(first, 1));
    double worst = 0, last = 0;
    for (const auto& [at, position] : samples) {
      last = position - at - offset;
      worst = std::max(worst, std::abs(last));
    }
    state.counters["over_s"] = samples.back().first;
    state.counters["drift_ms"] = last * 1000;
    state.counters["worst_error_ms"] = worst * 1000;
  }
}
BENCHMARK(BM_PositionAgainstTheClock)->Iterations(1)->Unit(benchmark::kMillisecond);

// CPU of the whole process (the sound engine's threads included) while a recitation plays
// for 4 s and the position is polled every range(0) ms (0: not polled), as % of one core.
void BM_RecitationCpu(benchmark::State& state) {
  for (auto _ : state) {
    zumirel::platform::RecitationPlayer player;
    player.setFileName(theFiles().recitation);
    player.setCurrentPosition(10);
    player.play();
    double sink = 0;
    long polls = 0;
    QElapsedTimer wall;
    wall.start();
    const double cpuBefore = cpuSeconds();
    runFor(4000, int(state.range(0)), [&] {
      sink += player.currentPosition().value_or(0);
      ++polls;
    });
    const double cpu = cpuSeconds() - cpuBefore;
    benchmark::DoNotOptimize(sink);
    state.counters["cpu_percent"] = 100 * cpu / (wall.nsecsElapsed() / 1e9);
    state.counters["polls"] = double(polls);
  }
}
BENCHMARK(BM_RecitationCpu)->Arg(0)->Arg(1)->Arg(10)->Iterations(1)->Unit(benchmark::kMillisecond);

// The 2-minute MP3 from 33.333 s: play 1 s, pause 0.5 s, play on 1 s, stop. The counters
// are the positions read at each step.
void BM_RecitationWalk(benchmark::State& state) {
  for (auto _ : state) {
    zumirel::platform::RecitationPlayer player;
    player.setFileName(theFiles().recitation);
    player.setCurrentPosition(33.333);
    auto at = [&](const char* name) { state.counters[name] = player.currentPosition().value_or(-1); };
    at("1_after_seek");
    player.play();
    runFor(1000, 0, {});
    at("2_after_1s_playing");
    player.pause();
    at("3_paused");
    runFor(500, 0, {});
    at("4_after_0.5s_paused");
    player.play();
    runFor(1000, 0, {});
    at("5_after_1s_more");
    player.stop();
    at("6_stopped");
    state.counters["7_stopped_state"] = player.playState() == zumirel::platform::RecitationPlayer::PlayState::Stopped;
  }
}
BENCHMARK(BM_RecitationWalk)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  theFiles();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
