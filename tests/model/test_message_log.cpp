// SPDX-License-Identifier: GPL-3.0-or-later
// The message log: each message with its stamp, at most 10,000 a load, the
// earlier loads giving way, and the one line form that is saved and printed.
#include <gtest/gtest.h>

#include "model/message_log.h"

namespace kwel {
namespace {

TEST(MessageLine, StampTabTextInUtf8AndAnEmptyStampStaysEmpty) {
  EXPECT_EQ(messageLine("2014-01-19 08:47:00.000 UTC", "hello"),
            "2014-01-19 08:47:00.000 UTC\thello\n");
  EXPECT_EQ(messageLine("", "hello"), "\thello\n");
  // Latin-1 bytes of a station stamp and a message become their characters;
  // a control character cannot break the line.
  EXPECT_EQ(messageLine("12:00 UTC \xB0", "\xE4\x85\n"),
            "12:00 UTC \xC2\xB0\t\xC3\xA4\xEF\xBF\xBD\xEF\xBF\xBD\n");
  EXPECT_EQ(messageLine(TextMessage{QStringLiteral("s"), QStringLiteral("\u00e4"), 0}),
            "s\t\xC3\xA4\n");
}

// The bytes after the marker as a person reads them.
TEST(SentMessageText, Latin1WithControlCharactersReplaced) {
  struct Case {
    std::string_view bytes;
    const char16_t* text;
  };
  const Case cases[] = {
      {"hello from orbit", u"hello from orbit"},
      {"", u""},
      {"T is kept inside", u"T is kept inside"},
      {"~!\"'<>", u"~!\"'<>"},
      // Latin-1 letters and signs above the C1 range.
      {"\xA0\xB0\xC4\xE9\xFF", u"\u00A0\u00B0\u00C4\u00E9\u00FF"},
      // C0, DEL and C1 controls, tab and line ends among them.
      {std::string_view("a\0b", 3), u"a\uFFFDb"},
      {"\t\r\n\x1B", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"\x7F\x80\x9F", u"\uFFFD\uFFFD\uFFFD"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.bytes));
    EXPECT_EQ(sentMessageText(c.bytes), QString::fromUtf16(c.text));
  }
}

TEST(MessageLog, KeepsTheFirstMessagesOfALoadAndCountsTheRest) {
  MessageLog log;
  log.beginLoad();
  for (int i = 0; i < MessageLog::kCapacity + 3; ++i)
    EXPECT_EQ(log.append({"stamp", std::to_string(i), 0}), i < MessageLog::kCapacity);
  EXPECT_EQ(log.loadCount(), MessageLog::kCapacity);
  EXPECT_EQ(log.leftOut(), 3);
  EXPECT_EQ(log.ofLoad(0).sent, QStringLiteral("0"));
  EXPECT_EQ(log.ofLoad(MessageLog::kCapacity - 1).sent, QStringLiteral("9999"));

  // A new load starts empty; those of the last one give way as it fills.
  const std::uint64_t first = log.loadNumber();
  log.beginLoad();
  EXPECT_NE(log.loadNumber(), first);
  EXPECT_EQ(log.loadCount(), 0);
  EXPECT_EQ(log.leftOut(), 0);
  log.append({"", "new", 0});
  EXPECT_EQ(log.loadCount(), 1);
  EXPECT_EQ(log.ofLoad(0).sent, QStringLiteral("new"));
  EXPECT_TRUE(log.ofLoad(0).stamp.isEmpty());
  const QStringList texts = log.texts();
  ASSERT_EQ(texts.size(), MessageLog::kCapacity);
  EXPECT_EQ(texts.first(), QStringLiteral("1"));
  EXPECT_EQ(texts.last(), QStringLiteral("new"));
}

TEST(MessageLog, LoadTextHoldsTheLoadsMessagesInOrder) {
  MessageLog log;
  log.beginLoad();
  log.append({"a", "earlier", 0});
  log.beginLoad();
  EXPECT_EQ(log.loadText(), QByteArray());
  log.append({"2014-01-19 08:47:00.000 UTC", "one 1", 0});
  log.append({"", "two", 3});
  EXPECT_EQ(log.loadText(), "2014-01-19 08:47:00.000 UTC\tone 1\n\ttwo\n");
  EXPECT_EQ(log.ofLoad(1).beaconsBefore, 3);
}

}  // namespace
}  // namespace kwel
