// The first page of a Jet database (Access .mdb): its signature and version, the
// obfuscated area that holds the code page, the creation date and the database password.
// Shared by the Jet reader and by the Jet 4 writer of the sample content; Qt Core only.
//
// Layout (offsets on page 0):
//   0x00  00 01 00 00, then "Standard Jet DB\0"
//   0x14  version byte: 0 for Jet 3 (2048-byte pages), 1 for Jet 4 (4096-byte pages)
//   0x18  start of the area kept RC4-obfuscated with the fixed key C7 DA 39 6B:
//         126 bytes in Jet 3, 128 bytes in Jet 4 (in the Access-made files the bytes
//         0x96..0x97 decode to zero only with 128 in Jet 4, and stay plain in Jet 3)
//   0x3C  code page of the text (16 bits; Jet 3 text is stored in it)
//   0x3E  database key (32 bits; not zero when every page is encrypted)
//   0x42  database password: Jet 3: 20 bytes in the code page; Jet 4: 20 UCS-2LE
//         characters, each 4-byte group further XORed with the low 4 bytes of the
//         creation date truncated to a 32-bit integer. Unused places decode to zero.
//   0x6E  Jet 4 sort order (0x409, "General")
//   0x72  Jet 4 creation date (a double, days since 30 December 1899)
#pragma once

#include <QtGlobal>

#include <cmath>
#include <cstring>
#include <utility>

namespace zumirel::platform::jetheader {

inline constexpr int kVersionOffset = 0x14;
inline constexpr int kObfuscatedOffset = 0x18;
inline constexpr int kCodePageOffset = 0x3C;
inline constexpr int kDatabaseKeyOffset = 0x3E;
inline constexpr int kPasswordOffset = 0x42;
inline constexpr int kSortOrderOffset = 0x6E;
inline constexpr int kCreationDateOffset = 0x72;

inline constexpr int kJet3 = 0;
inline constexpr int kJet4 = 1;
inline constexpr int kJet3PageSize = 2048;
inline constexpr int kJet4PageSize = 4096;
inline constexpr int kJet3PasswordBytes = 20;
inline constexpr int kJet4PasswordChars = 20;

// The first 20 bytes of every Jet 3 and Jet 4 file.
inline constexpr char kSignature[20] = {0,   1,   0,   0,   'S', 't', 'a', 'n', 'd', 'a',
                                        'r', 'd', ' ', 'J', 'e', 't', ' ', 'D', 'B', 0};

inline int pageSize(int version) { return version == kJet3 ? kJet3PageSize : kJet4PageSize; }
inline int obfuscatedLength(int version) { return version == kJet3 ? 126 : 128; }

// RC4 in place: XORs `data` with the key stream of `key`.
inline void rc4(const quint8* key, int keyLength, quint8* data, int length) {
  quint8 s[256];
  for (int i = 0; i < 256; ++i) s[i] = quint8(i);
  for (int i = 0, j = 0; i < 256; ++i) {
    j = (j + s[i] + key[i % keyLength]) & 0xFF;
    std::swap(s[i], s[j]);
  }
  for (int n = 0, i = 0, j = 0; n < length; ++n) {
    i = (i + 1) & 0xFF;
    j = (j + s[i]) & 0xFF;
    std::swap(s[i], s[j]);
    data[n] ^= s[(s[i] + s[j]) & 0xFF];
  }
}

// Obfuscates a plain page 0 or makes an obfuscated one plain (the same operation).
// `page` holds at least kObfuscatedOffset + obfuscatedLength(version) bytes.
inline void toggleObfuscation(quint8* page, int version) {
  static constexpr quint8 key[4] = {0xC7, 0xDA, 0x39, 0x6B};
  rc4(key, 4, page + kObfuscatedOffset, obfuscatedLength(version));
}

// The Jet 4 password mask: the creation date truncated to a 32-bit integer, as four
// little-endian bytes. A date that does not fit (or is not a number) gives no mask.
inline void passwordMask(double creationDate, quint8 mask[4]) {
  qint32 whole = 0;
  if (std::isfinite(creationDate) && creationDate > -2147483648.0 && creationDate < 2147483648.0)
    whole = qint32(creationDate);
  const quint32 u = quint32(whole);
  for (int i = 0; i < 4; ++i) mask[i] = quint8(u >> (8 * i));
}

inline double readDouble(const quint8* at) {
  quint64 bits = 0;
  for (int i = 7; i >= 0; --i) bits = (bits << 8) | at[i];
  double d;
  std::memcpy(&d, &bits, sizeof d);
  return d;
}

inline void writeDouble(quint8* at, double d) {
  quint64 bits;
  std::memcpy(&bits, &d, sizeof bits);
  for (int i = 0; i < 8; ++i) at[i] = quint8(bits >> (8 * i));
}

// Applies (or removes) the creation-date mask on the 40 password bytes of a plain Jet 4
// page 0.
inline void toggleJet4PasswordMask(quint8* plainPage) {
  quint8 mask[4];
  passwordMask(readDouble(plainPage + kCreationDateOffset), mask);
  for (int i = 0; i < 2 * kJet4PasswordChars; ++i) plainPage[kPasswordOffset + i] ^= mask[i % 4];
}

}  // namespace zumirel::platform::jetheader
