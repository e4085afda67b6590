// SPDX-License-Identifier: GPL-3.0-or-later
// File names as bytes: every byte string comes back unchanged, valid UTF-8
// reads as itself, and stray bytes are shown as U+FFFD.
#include <QByteArray>
#include <QString>

#include <gtest/gtest.h>

#include "model/file_names.h"

namespace kwel {
namespace {

TEST(FileNames, EveryByteStringComesBackUnchanged) {
  struct Case {
    QByteArray bytes;
    const char16_t* shown;  // u"" when the bytes are valid UTF-8 and shown as such
  };
  const Case cases[] = {
      {"orbit.csv", u""},
      {"\xc3\xb6rbit.csv", u""},                          // ö
      {"\xf0\x90\x82\x80.csv", u""},                      // U+10080: D800 DC80, not a kept byte
      {"x\xff.csv", u"x\uFFFD.csv"},                      // never in UTF-8
      {"\xc3", u"\uFFFD"},                                // cut short at the end
      {"\xc3(.kss", u"\uFFFD(.kss"},                      // cut short in the middle
      {"\xc0\xaf", u"\uFFFD\uFFFD"},                      // overlong "/"
      {"\xed\xb2\x80", u"\uFFFD\uFFFD\uFFFD"},            // U+DC80 spelled in UTF-8
      {"\xf4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},  // above U+10FFFF
      {"\x80\xbf\xfe", u"\uFFFD\uFFFD\uFFFD"},
      // Kept byte for byte, but shown without what would steer a terminal.
      {"e\x1b[2J\r\n\xc2\x9b.kss", u"e?[2J???.kss"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes.toHex().toStdString());
    const QString name = decodeFileName(c.bytes);
    EXPECT_EQ(encodeFileName(name), c.bytes);
    const QString shown = QString::fromUtf16(c.shown);
    if (shown.isEmpty()) {
      EXPECT_EQ(name, QString::fromUtf8(c.bytes));
      EXPECT_EQ(shownFileName(name), name);
    } else {
      EXPECT_EQ(shownFileName(name), shown);
    }
  }
}

}  // namespace
}  // namespace kwel
