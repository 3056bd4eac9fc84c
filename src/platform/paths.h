// Folders and content lookups.
//
// Content folders are named in mixed case ("snd", "sNd", "SND" are one folder), so every
// content lookup goes through resolvePath, which finds the entry whose path equals the
// asked one letter-case aside.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace zumirel::platform {

// The folder as the system reports it, with exactly one '/' at the end: a folder that
// already ends in '/' (the root "/") stays as it is.
QString withTrailingSeparator(const QString& reportedFolder);

// The folder that holds the running program file, ending in '/'.
QString programFolder();

// Returns the existing path that equals `path` letter-case aside (the exact spelling
// wins when it exists), or an empty string when there is none. `path` is absolute or
// relative to the current folder.
QString resolvePath(const QString& path);

// The same with the entry of a folder whose name equals `name` letter case aside found by
// `findEntry(folder, name)` (empty: none), for a caller that keeps the folders' listings.
using FindEntry = std::function<QString(const QString& folder, const QString& name)>;
QString resolvePath(const QString& path, const FindEntry& findEntry);

// True when `path` (letter-case aside) names a plain file; a folder does not count.
bool plainFileExists(const QString& path);

// `text` (a path, a file name, a system's English words) laid out left to right inside
// right-to-left text: wrapped in a left-to-right isolate (U+2066 ... U+2069), so that a
// path's leading '/' and its punctuation stay where they belong.
QString leftToRight(const QString& text);

// The names a picture's variant at `factor` times its pixels may have, in the order they
// are looked for: "X@2x.jpg" beside "X.jpg" (the picture's own format), then "X@2x.png"
// (a bitmap's variant is kept as PNG). For "a/X" without an extension: "a/X@2x" only.
QStringList densityVariantNames(const QString& path, int factor);

// True when `name` is a plain file name: not empty, no separator, not "." or "..",
// no control character.
bool isPlainFileName(const QString& name);

// A folder private to the user, ending in '/': "zumirel-<uid>" in the system's temporary
// folder ($TMPDIR, else /tmp), or when that cannot be had, in the user's runtime folder
// ($XDG_RUNTIME_DIR), or else in the user's cache folder ($XDG_CACHE_HOME, else
// $HOME/.cache). Each of those must be named in full and exist already: none is ever
// made. The runtime folder is taken only when it is the user's: a real folder (not a
// link) owned by the user with mode 0700, and already so when the program started (the
// toolkit makes a missing one at its start). The private folder is created owner-only;
// one that is a link, is not a folder, belongs to someone else or cannot be written into
// is refused and a fresh private folder is made beside it instead. Empty when nothing can
// be had; `tried` (when given) receives the folders looked in, in order, as they were
// named (a runtime folder taken out of the environment too).
QString privateTempFolder(QStringList* tried = nullptr);

// A TMPDIR or XDG_RUNTIME_DIR that names no folder (missing, relative, a file) is taken
// out of the environment before the toolkit starts: for TMPDIR the system's temporary
// folder then stands in (Qt would otherwise make its runtime folder at the root of the
// file system), and a missing runtime folder is not made by Qt at its start.
void forgetTempPathThatNamesNoFolder();

}  // namespace zumirel::platform
