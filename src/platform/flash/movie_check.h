// Whether a Flash movie file can be played: its header (the signature FWS, CWS for zlib or
// ZWS for LZMA, the version, the length it claims), its length against that claim, and
// what its compressed data inflates to, read in pieces and never past the claim or a fixed
// bound. learn checks a movie before it plays it; the content check checks the three games'
// movies the same way. Qt Core only.
#pragma once

#include <QByteArray>
#include <QString>

namespace zumirel::platform {

// The most a movie may inflate to (its whole uncompressed length, header included).
inline constexpr qint64 kMovieSizeBound = 64 * 1024 * 1024;

struct MovieCheck {
  bool playable = false;
  // What is wrong with the movie, in a few plain words ("cut short: ..."); empty when playable.
  QString trouble;
  char compression = 0;  // 'F' (none), 'C' (zlib), 'Z' (LZMA)
  int version = 0;
  qint64 claimedLength = 0;  // the uncompressed length the header claims, header included
};

// Checks the movie file at `path`.
MovieCheck checkMovie(const QString& path, qint64 sizeBound = kMovieSizeBound);
// The same for a movie held in memory.
MovieCheck checkMovieBytes(const QByteArray& movie, qint64 sizeBound = kMovieSizeBound);

}  // namespace zumirel::platform
