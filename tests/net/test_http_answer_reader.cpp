// SPDX-License-Identifier: GPL-3.0-or-later
// The HTTP answer reader against answers good and bad, whole and byte by
// byte: the same reading either way, and never more body than the limit.
#include "net/http_answer_reader.h"

#include <string>

#include <gtest/gtest.h>

namespace kwel {
namespace {

constexpr std::size_t kLimit = 16;

struct Case {
  const char* what;
  std::string bytes;
  bool closedAfter;  // the connection ends after the bytes
  int status;
  std::string body;
  bool cut;
  std::string problem;  // empty: the answer is whole
  std::string location = {};
};

const Case kCases[] = {
    {"no content", "HTTP/1.1 204 No Content\r\n\r\n", false, 204, "", false, ""},
    {"a length", "HTTP/1.1 400 Bad Request\r\nContent-Length: 5\r\n\r\nhello", false, 400, "hello",
     false, ""},
    {"header names in any case, blanks around values",
     "HTTP/1.1 400 Bad\r\ncOnTeNt-LeNgTh:\t 2 \r\n\r\nok", false, 400, "ok", false, ""},
    {"chunks with extensions and trailers",
     "HTTP/1.1 500 Oops\r\nTransfer-Encoding: chunked\r\n\r\n5;x=y\r\nhello\r\nA\r\n wide "
     "worl\r\n0\r\nX-Trailer: 1\r\n\r\n",
     false, 500, "hello wide worl", false, ""},
    {"until the close", "HTTP/1.0 404 Not Found\r\n\r\nno such db", true, 404, "no such db", false,
     ""},
    {"a continue before the answer", "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 204 No Content\r\n\r\n",
     false, 204, "", false, ""},
    {"a redirect's Location",
     "HTTP/1.1 302 Found\r\nLocation: http://h/w\r\nContent-Length: 0\r\n\r\n", false, 302, "",
     false, "", "http://h/w"},
    {"a body past the limit",
     "HTTP/1.1 400 Bad\r\nContent-Length: 100\r\n\r\n" + std::string(40, 'x'), false, 400,
     std::string(kLimit, 'x'), true, ""},
    {"endless chunks past the limit",
     "HTTP/1.1 400 Bad\r\nTransfer-Encoding: chunked\r\n\r\n10\r\n" + std::string(16, 'y') +
         "\r\n10\r\n" + std::string(16, 'z') + "\r\n",
     false, 400, std::string(16, 'y'), true, ""},
    {"a head without end", "HTTP/1.1 200 OK\r\nX: " + std::string(70 * 1024, 'h'), false, 0, "",
     false, "sent an answer header of over 64 KiB"},
    {"a broken chunk size", "HTTP/1.1 500 E\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n", false,
     500, "", false, "sent a broken chunk"},
    {"a chunk size beyond 64 bits",
     "HTTP/1.1 500 E\r\nTransfer-Encoding: chunked\r\n\r\n1FFFFFFFFFFFFFFFF\r\n", false, 500, "",
     false, "sent a broken chunk"},
    {"a chunk without its line end",
     "HTTP/1.1 500 E\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nabXY", false, 500, "ab", false,
     "sent a broken chunk"},
    {"no HTTP at all", "SSH-2.0-OpenSSH\r\n\r\n", false, 0, "", false,
     "sent something that is no HTTP answer"},
    {"a status of letters", "HTTP/1.1 2OO OK\r\n\r\n", false, 0, "", false,
     "sent something that is no HTTP answer"},
    {"a length of letters", "HTTP/1.1 400 Bad\r\nContent-Length: many\r\n\r\n", false, 400, "",
     false, "sent something that is no HTTP answer"},
    {"closed before a byte", "", true, 0, "", false, "closed the connection before an answer came"},
    {"closed in the body", "HTTP/1.1 400 Bad\r\nContent-Length: 9\r\n\r\nhal", true, 400, "hal",
     false, "closed the connection in the middle of its answer"},
};

void expectReads(const HttpAnswerReader& reader, const Case& c) {
  EXPECT_TRUE(reader.done());
  EXPECT_EQ(reader.status(), c.status);
  EXPECT_EQ(reader.body(), c.body);
  EXPECT_EQ(reader.cut(), c.cut);
  EXPECT_EQ(reader.problem(), c.problem);
  EXPECT_EQ(reader.location(), c.location);
}

TEST(HttpAnswerReader, ReadsTheSameWholeAndByteByByte) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    HttpAnswerReader whole(kLimit);
    whole.take(c.bytes);
    HttpAnswerReader bytes(kLimit);
    for (const char byte : c.bytes) bytes.take(std::string_view(&byte, 1));
    for (HttpAnswerReader* reader : {&whole, &bytes}) {
      if (c.closedAfter) {
        EXPECT_FALSE(reader->done()) << "not whole before the close";
        reader->closed();
      }
      expectReads(*reader, c);
    }
  }
}

// Bytes after the answer's end belong to no answer and change nothing.
TEST(HttpAnswerReader, WhatFollowsTheAnswerIsIgnored) {
  HttpAnswerReader reader(kLimit);
  reader.take("HTTP/1.1 204 No Content\r\n\r\n");
  reader.take("HTTP/1.1 500 Later\r\nContent-Length: 3\r\n\r\nbad");
  reader.closed();
  EXPECT_EQ(reader.status(), 204);
  EXPECT_TRUE(reader.problem().empty());
}

}  // namespace
}  // namespace kwel
