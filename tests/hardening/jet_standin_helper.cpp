// Stand-ins for the Jet helper program, for the tests of the program's side: what each
// does is told by the name it is started under (a link to this file), after the last '-'.
//   crash         reads the request, then dies on a segmentation fault
//   hang          reads the request, then never answers
//   garbage       answers bytes out of the format
//   flood         answers without end
//   fail          ends with code 1 and no answer
//   tables        answers success, but with no table
//   silent        ends at once without reading or answering
#include "platform/jet/jet_wire.h"

#include <QByteArray>
#include <QString>

#include <csignal>
#include <cstring>
#include <unistd.h>

namespace {

void ReadRequest() {
  char chunk[4096];
  while (::read(STDIN_FILENO, chunk, sizeof chunk) > 0) {
  }
}

void WriteAll(const QByteArray& bytes) {
  qsizetype done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(STDOUT_FILENO, bytes.constData() + done, size_t(bytes.size() - done));
    if (n <= 0) return;
    done += n;
  }
}

}  // namespace

int main(int, char** argv) {
  const QString name = QString::fromLocal8Bit(argv[0]);
  const QString role = name.mid(name.lastIndexOf('-') + 1);
  if (role == "silent") return 0;
  ReadRequest();
  if (role == "crash") {
    std::signal(SIGSEGV, SIG_DFL);  // a sanitizer's handler would turn the crash into an exit
    std::raise(SIGSEGV);
  }
  if (role == "hang") for (;;) ::pause();
  if (role == "garbage") WriteAll("ZJA1 this is not an answer");
  if (role == "flood") {
    const QByteArray block(1 << 20, 'x');
    for (;;) WriteAll(block);
  }
  if (role == "fail") return 1;
  if (role == "tables") WriteAll(platform::jetwire::EncodeAnswer(platform::JetResult{}));
  return 0;
}
