// The answer and the request of the Jet helper (jet_wire.h) as the program reads them
// from the helper's socket: any bytes decode to nothing or to a result that encodes and
// decodes to itself.
#include "fuzz_support.h"
#include "platform/jet/jet_wire.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
  namespace wire = platform::jetwire;
  if (const std::optional<platform::JetResult> r = wire::DecodeAnswer(bytes)) {
    const std::optional<platform::JetResult> again = wire::DecodeAnswer(wire::EncodeAnswer(*r));
    FUZZ_REQUIRE(again && again->error == r->error && again->detail == r->detail);
    FUZZ_REQUIRE(again->tables.size() == r->tables.size());
    for (size_t i = 0; i < r->tables.size(); ++i) {
      const platform::Table &a = r->tables[i], &b = again->tables[i];
      FUZZ_REQUIRE(a.name == b.name && a.columns == b.columns && a.rows.size() == b.rows.size());
      for (size_t row = 0; row < a.rows.size(); ++row) {
        FUZZ_REQUIRE(a.rows[row].size() == size_t(a.columns.size()));
        for (size_t c = 0; c < a.rows[row].size(); ++c) FUZZ_REQUIRE(fuzzing::SameValue(a.rows[row][c], b.rows[row][c]));
      }
    }
  }
  if (const std::optional<wire::Request> q = wire::DecodeRequest(bytes)) {
    const std::optional<wire::Request> again = wire::DecodeRequest(wire::EncodeRequest(*q));
    FUZZ_REQUIRE(again && again->path == q->path && again->password == q->password && again->tableNames == q->tableNames);
  }
  return 0;
}
