// The messages between a program and the helper process that loads a Jet database for it
// (jet_isolated.h): a request (file, password, table names) and an answer (a JetResult).
//
// Both are plain bytes, little-endian, every count and length checked against what is
// left of the message before anything is made of it:
//   request  "ZJQ1"  text path, text password, u32 n, n texts (the table names)
//   answer   "ZJA1"  u8 error, text detail, u32 tables, each:
//                      text name, u32 columns, the column names (texts),
//                      u32 rows, each: one value per column
//                    "ZJE1"
//   text     u32 length, that many bytes of UTF-8
//   value    u8 kind: 0 null; 1 integer (i64); 2 decimal (f64 bits, u64); 3 text
// A message that breaks a rule, is cut short or carries bytes after its end decodes to
// nothing. Decoding never allocates more than the message could hold.
#pragma once

#include "platform/jet/jet_reader.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace platform::jetwire {

struct Request {
  QString path;
  QString password;
  QStringList tableNames;
};

QByteArray EncodeRequest(const Request& request);
std::optional<Request> DecodeRequest(const QByteArray& bytes);

QByteArray EncodeAnswer(const JetResult& result);
std::optional<JetResult> DecodeAnswer(const QByteArray& bytes);

}  // namespace platform::jetwire
