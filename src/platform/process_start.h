// Starting a program file as a process of its own, the file of the running program, and
// a lock that lets only one copy of a program run at a time.
#pragma once

#include <QString>

namespace zumirel::platform {

// Starts the program file `programFile` (an absolute path) as a new, independent process.
// The file is executed directly: never through a shell, and a file that is not a program
// is not handed to an interpreter. Its only argument is its own path (argv[0]); it gets
// this process's environment and current folder, runs in a session of its own and is
// not a child of this process; it is not waited for. Returns true when the program runs;
// otherwise false, with the system's report of the reason in `why` (as strerror words
// it, e.g. "No such file or directory", "Permission denied", "Exec format error").
bool startProgramDetached(const QString& programFile, QString* why = nullptr);

// The path of the running program file as the system reports it (readable before any
// Qt application object exists); empty when the system does not tell.
QString runningProgramFile();

// The folder for the user's run-time files, ending in '/': $XDG_RUNTIME_DIR when it names
// a real folder (not a link) of the user's own that is closed to everybody else, otherwise
// privateTempFolder(). Empty when there is neither.
QString userRuntimeFolder();

// A lock held by one process at a time: a file in userRuntimeFolder() locked with flock.
// The lock ends with the object or with the process, however it ends; programs started
// by the holder do not inherit it. The holder's process id is written into the file.
class SingleInstanceLock {
 public:
  enum class State {
    Taken,          // this process holds the lock
    HeldByAnother,  // another process holds it
    Unavailable,    // no lock could be made (no private folder, a foreign file in the way)
  };

  // Tries once to take the lock called `name` (a plain file name); does not wait.
  explicit SingleInstanceLock(const QString& name);
  ~SingleInstanceLock();
  SingleInstanceLock(const SingleInstanceLock&) = delete;
  SingleInstanceLock& operator=(const SingleInstanceLock&) = delete;

  State state() const { return state_; }
  // The lock file's path (empty when there is no private folder).
  QString path() const { return path_; }

  // The process id written by the process that holds the lock `name` now, or 0 when
  // nobody holds it (or the file names no process).
  static qint64 holder(const QString& name);

 private:
  int fd_ = -1;
  State state_ = State::Unavailable;
  QString path_;
};

}  // namespace zumirel::platform
