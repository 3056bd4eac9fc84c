// A small reader content folder made by the test: the tiny part of reader_content.h (three
// surahs over three pages and three sound files), the pages in packs, the sound files as
// short tones made with sox, and a toolbar skin of 19 buttons.
#pragma once

#include "../shell/shell_fixture.h"
#include "pack_writer.h"
#include "platform/sound/audio_output.h"
#include "reader/quran_reader.h"
#include "reader_content.h"
#include "sound_files.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>

class ReaderTest : public ShellTest {
 protected:
  static constexpr double kTone = tiny_part::kTone;
  static constexpr double kGap = tiny_part::kGap;

  void SetUp() override {
    ShellTest::SetUp();
    zumirel::platform::setNullAudioOutput(true);
    writeSkin(zumirel::skins::kReader, QSize(30, 30));
    buildAyas();
    writeDatabase(ayas, "QLV_5813");
    writePages();
    writeSounds();
  }

  static QString nabaa() { return tiny_part::nabaa(); }
  static QString naziat() { return tiny_part::naziat(); }
  static QString nas() { return tiny_part::nas(); }

  void buildAyas() { ayas = tiny_part::buildAyas(); }

  void writeDatabase(const std::vector<TinyAya>& rows, const QString& password) {
    tiny_part::writeDatabase(dir.path() + "data/", rows, password);
  }

  // Page p is a plain colour, so that a test can tell the pages apart by a pixel.
  static QColor pageColour(int page) { return QColor::fromHsv((page - 582) * 90 % 360, 120, 240); }

  void writePages() {
    for (int page = 582; page <= 584; ++page) {
      QImage img(362, 556, QImage::Format_RGB32);
      img.fill(pageColour(page));
      QByteArray jpg;
      QBuffer buffer(&jpg);
      buffer.open(QIODevice::WriteOnly);
      img.save(&buffer, "JPG", 95);
      dir.write(QString("data/m_pic/%1.jpg").arg(page),
                zumirel::content::makePack({{QString("%1.jpg").arg(page), jpg}}));
    }
  }

  void writeSounds() {
    std::map<QString, double> lengths;
    for (const TinyAya& a : ayas) lengths[a.sound] = std::max(lengths[a.sound], a.end + kGap);
    QDir().mkpath(dir.path() + "data/SND");
    for (const auto& [name, seconds] : lengths)
      ASSERT_FALSE(sound_files::makeSource(dir.path() + "data/SND/" + name, 22050, seconds, {"sine", "330"}).isEmpty());
  }

  // The row index of (soura, aya) in the table.
  int rowOf(const QString& soura, int aya) const { return tiny_part::rowOf(ayas, soura, aya); }

  // The colour of the page picture shown now.
  static QColor shownPageColour(const zumirel::QuranReader& q) {
    const QImage img = q.pageView->picture().toImage();
    return img.isNull() ? QColor() : img.pixelColor(180, 280);
  }
  static bool sameColour(QColor a, QColor b) {
    return std::abs(a.red() - b.red()) < 12 && std::abs(a.green() - b.green()) < 12 &&
           std::abs(a.blue() - b.blue()) < 12;
  }

  // The lines (1 to 15) whose markers are visible.
  static std::vector<int> visibleMarkers(const zumirel::QuranReader& q) {
    std::vector<int> shown;
    for (int k = 1; k <= zumirel::reader::kAyaLines; ++k)
      if (q.lineMarkers[size_t(k - 1)]->isVisibleTo(q.pageView)) shown.push_back(k);
    return shown;
  }

  // A reader on the test's content, shown.
  std::unique_ptr<zumirel::QuranReader> open() {
    auto q = std::make_unique<zumirel::QuranReader>(shell, folders);
    q->show();
    return q;
  }
  // Where the reader stands: "surah aya".
  static QString current(const zumirel::QuranReader& q) {
    return q.model().surah() + " " + QString::number(q.model().aya());
  }

  QStringList tempFiles() const { return QDir(folders.temp).entryList(QDir::Files); }

  std::vector<TinyAya> ayas;
};
