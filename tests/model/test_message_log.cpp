// SPDX-License-Identifier: GPL-3.0-or-later
// The message log: each message with its stamp, at most 10,000 a load, the
// earlier loads giving way, and the one line form that is saved and printed.
#include <gtest/gtest.h>

#include "model/message_log.h"

namespace kwel {
namespace {

TEST(MessageLine, StampTabTextInUtf8AndAnEmptyStampStaysEmpty) {
  EXPECT_EQ(messageLine("2014-01-19 08:47:00.000 UTC", "Thello"),
            "2014-01-19 08:47:00.000 UTC\tThello\n");
  EXPECT_EQ(messageLine("", "Thello"), "\tThello\n");
  // Latin-1 bytes of a station stamp and a message become their characters.
  EXPECT_EQ(messageLine("12:00 UTC \xB0", "T\x85"), "12:00 UTC \xC2\xB0\tT\xC2\x85\n");
  EXPECT_EQ(messageLine(TextMessage{QStringLiteral("s"), QStringLiteral("T\u00e4")}),
            "s\tT\xC3\xA4\n");
}

TEST(MessageLog, KeepsTheFirstMessagesOfALoadAndCountsTheRest) {
  MessageLog log;
  log.beginLoad();
  for (int i = 0; i < MessageLog::kCapacity + 3; ++i)
    EXPECT_EQ(log.append("stamp", "T" + std::to_string(i)), i < MessageLog::kCapacity);
  EXPECT_EQ(log.loadCount(), MessageLog::kCapacity);
  EXPECT_EQ(log.leftOut(), 3);
  EXPECT_EQ(log.ofLoad(0).text, QStringLiteral("T0"));
  EXPECT_EQ(log.ofLoad(MessageLog::kCapacity - 1).text, QStringLiteral("T9999"));

  // A new load starts empty; those of the last one give way as it fills.
  const std::uint64_t first = log.loadNumber();
  log.beginLoad();
  EXPECT_NE(log.loadNumber(), first);
  EXPECT_EQ(log.loadCount(), 0);
  EXPECT_EQ(log.leftOut(), 0);
  log.append("", "Tnew");
  EXPECT_EQ(log.loadCount(), 1);
  EXPECT_EQ(log.ofLoad(0).text, QStringLiteral("Tnew"));
  EXPECT_TRUE(log.ofLoad(0).stamp.isEmpty());
  const QStringList texts = log.texts();
  ASSERT_EQ(texts.size(), MessageLog::kCapacity);
  EXPECT_EQ(texts.first(), QStringLiteral("T1"));
  EXPECT_EQ(texts.last(), QStringLiteral("Tnew"));
}

TEST(MessageLog, LoadTextHoldsTheLoadsMessagesInOrder) {
  MessageLog log;
  log.beginLoad();
  log.append("a", "Tearlier");
  log.beginLoad();
  EXPECT_EQ(log.loadText(), QByteArray());
  log.append("2014-01-19 08:47:00.000 UTC", "Tone");
  log.append("", "Ttwo");
  EXPECT_EQ(log.loadText(), "2014-01-19 08:47:00.000 UTC\tTone\n\tTtwo\n");
}

}  // namespace
}  // namespace kwel
