// The reader recites a whole part round twice on the null output, turning its pages by
// itself: 37 surahs of two ayas with short tones over the 23 pages 582 to 604, in real
// time. The memory it holds does not grow from one round to the next, and the temporary
// folder holds the current page and nothing else.
#include "../shell/shell_fixture.h"
#include "hardening_support.h"
#include "platform/sound/audio_output.h"
#include "quran_content.h"
#include "reader/quran_reader.h"
#include "reader/surah_names.h"
#include "shell/skins.h"
#include "writer.h"

#include <QElapsedTimer>
#include <QRegularExpression>

#include <malloc.h>

#include <gtest/gtest.h>

#if defined(__SANITIZE_ADDRESS__)
#define SOAK_UNDER_SANITIZER 1
#endif

namespace {

using zumirel::QuranReader;

constexpr int kSurahs = 37;
constexpr int kAyasEach = 2;
constexpr int kRows = kSurahs * kAyasEach;

struct Memory {
  qint64 residentKb = 0;
  qint64 heldBytes = 0;  // by malloc, in use
};

Memory measure() {
  testing_support::pump(50);  // let the sound engine settle its buffers
  return {hardening::statusKilobytes("VmRSS:"), qint64(mallinfo2().uordblks)};
}

class Soak : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    zumirel::platform::setNullAudioOutput(true);
    zumirel::content::ReaderTestPart part;
    for (int s = 0; s < kSurahs; ++s) {
      const int page = 582 + s * 23 / kSurahs;
      part.surahs.push_back({zumirel::reader::surahNames()[s],
                             {QString::fromUtf8("بِسۡمِ ٱللَّهِ"), QString::fromUtf8("ٱلرَّحۡمَٰنِ ٱلرَّحِيمِ")},
                             {page, page},
                             {0.15, 0.12},
                             {}});
    }
    zumirel::content::Writer out(dir.path() + "data");
    rows = zumirel::content::writeReaderTestContent(out, part);
    ASSERT_EQ(out.failed(), 0);
    ASSERT_EQ(rows.size(), size_t(kRows));
  }
  std::vector<zumirel::content::ReaderTestAya> rows;
};

TEST_F(Soak, TwoRoundsOfThePartKeepMemoryAndTheTemporaryFolderAsTheyWere) {
  QuranReader q(shell, folders);
  q.show();
  ASSERT_TRUE(q.loadedOk());
  int steps = 0;
  std::set<QString> pages;
  q.onAyaFollowed = [&] {
    ++steps;
    pages.insert(q.pageSelector->text());
  };
  const auto reciteUntil = [&](int target) {
    QElapsedTimer t;
    t.start();
    // Real time: a round takes about half a minute; the limit only guards a stuck run.
    while (steps < target && t.elapsed() < 10 * 60 * 1000) testing_support::pump(5);
  };

  q.onSkinButton(zumirel::skins::indexOf(zumirel::skins::ReaderButton::Recite));  // from the first aya
  const Memory start = measure();
  reciteUntil(kRows);
  ASSERT_EQ(steps, kRows) << "the first round did not come round";
  const Memory afterFirst = measure();
  reciteUntil(2 * kRows);
  ASSERT_EQ(steps, 2 * kRows) << "the second round did not come round";
  const Memory end = measure();

  EXPECT_EQ(pages.size(), 23u);                    // every page was turned to
  EXPECT_EQ(q.ayaSelector->text(), QString("1"));  // round again to the first aya
  EXPECT_EQ(q.recitation.playState(), zumirel::platform::RecitationPlayer::PlayState::Playing);
  // Only the current page's files are left: its picture and the variants its pack holds.
  const QString current = QString::number(q.model().page());
  const QStringList left = QDir(folders.temp).entryList(QDir::Files | QDir::Hidden);
  EXPECT_TRUE(left.contains(current + ".jpg")) << left.join(' ').toStdString();
  for (const QString& name : left)
    EXPECT_TRUE(QRegularExpression("^" + current + "(\\.jpg|@[23]x\\.(jpg|png))$").match(name).hasMatch())
        << name.toStdString();

  std::printf(
      "soak: %d aya steps over %zu pages; resident memory %lld kB at the start, %lld kB after the first round, "
      "%lld kB at the end; malloc holds %lld kB, %lld kB, %lld kB\n",
      steps, pages.size(), start.residentKb, afterFirst.residentKb, end.residentKb, start.heldBytes / 1024,
      afterFirst.heldBytes / 1024, end.heldBytes / 1024);
#ifndef SOAK_UNDER_SANITIZER
  // The second round holds no more than the first: a few hundred kilobytes at most.
  EXPECT_LT(end.heldBytes - afterFirst.heldBytes, 256 * 1024);
  EXPECT_LT(end.residentKb - afterFirst.residentKb, 512);
#endif
  q.onSkinButton(zumirel::skins::indexOf(zumirel::skins::ReaderButton::Stop));
  q.onLeave();
  EXPECT_TRUE(QDir(folders.temp).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

}  // namespace
