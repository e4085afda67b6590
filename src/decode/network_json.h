// SPDX-License-Identifier: GPL-3.0-or-later
// The ground-station network API's JSON array of objects with at least
// "frame" (the AX.25 frame as hex digits) and "timestamp" (ISO 8601, e.g.
// "2014-01-19T10:54:15.123Z").
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "decode/network_entry.h"

namespace kwel {

// A JSON array of objects. Other members, of any type and nesting, are
// ignored; an element that is not an object, lacks "frame" or "timestamp",
// or has either malformed is skipped. After a syntax error the reader skips
// to the end of that element (counting brackets outside strings) and goes
// on with the next. Nesting is followed to 64 levels, deeper is an error.
class NetworkJsonReader : public network_detail::EntryReader {
 public:
  void reset();
  NetworkEvent push(const std::uint8_t*& cursor, const std::uint8_t* end);
  // A file that ends inside the array reports the element it cut (if any)
  // as skipped and sets cutShort().
  NetworkEvent finish();
  // The file ended before the array's closing bracket.
  bool cutShort() const { return cutShort_; }

 private:
  // Where the reader is in the array.
  enum class Top : std::uint8_t {
    Start,
    ArrayOpen,
    ExpectElement,
    AfterElement,
    InElement,
    Resync,
    Done,
    Ignore,
  };
  // Where the reader is inside one element.
  enum class Token : std::uint8_t {
    Value,
    ValueOrEnd,
    KeyOrEnd,
    Key,
    Colon,
    CommaOrEnd,
    String,
    Escape,
    Unicode,
    Number,
    Literal,
  };
  enum class Role : std::uint8_t { Ignored, Key, Frame, Timestamp };
  enum class Member : std::uint8_t { Other, Frame, Timestamp };

  static constexpr int kMaxDepth = 64;
  static constexpr std::size_t kMaxKey = 16;
  static constexpr std::size_t kMaxTimestamp = 40;

  NetworkEvent topByte(const std::uint8_t*& cursor);
  NetworkEvent elementBytes(const std::uint8_t*& cursor, const std::uint8_t* end);
  NetworkEvent resyncByte(std::uint8_t c);
  void beginElement();
  bool openContainer(bool isObject);
  NetworkEvent closeContainer();
  Role memberValueStarts(bool isString);
  void beginString(bool isKey, Role role);
  void stringChar(std::uint32_t c);
  NetworkEvent stringDone();
  NetworkEvent valueDone();
  NetworkEvent elementDone();
  NetworkEvent fail();

  Top top_ = Top::Start;
  Token token_ = Token::Value;
  Role role_ = Role::Ignored;
  bool stringIsKey_ = false;
  Member member_ = Member::Other;
  std::array<bool, kMaxDepth> isObject_{};
  int depth_ = 0;
  // Resync: brackets open beyond the array, whether inside a string, and an
  // escape pending there.
  std::int64_t resyncDepth_ = 0;
  bool resyncInString_ = false;
  bool resyncEscape_ = false;
  int bomMatched_ = 0;
  std::string_view literal_;
  std::size_t literalMatched_ = 0;
  std::uint32_t unicode_ = 0;
  int unicodeDigits_ = 0;
  std::array<char, kMaxKey> key_{};
  std::size_t keyLength_ = 0;
  std::array<char, kMaxTimestamp> timestamp_{};
  std::size_t timestampLength_ = 0;
  bool elementIsObject_ = false;
  bool haveFrame_ = false;
  bool haveTimestamp_ = false;
  bool timestampBad_ = false;
  bool cutShort_ = false;
};

}  // namespace kwel
