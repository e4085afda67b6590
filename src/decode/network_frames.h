// Readers of the frame files the open ground-station network publishes: the
// database's text export, one frame a line,
//
//   2014-01-19 10:54:15|A6A8...   (UTC, then the AX.25 frame as hex digits)
//
// and its API's JSON array of objects with at least "frame" (the same hex)
// and "timestamp" (ISO 8601, e.g. "2014-01-19T10:54:15.123Z"). A frame comes
// without flags or checksum; it is handed on as a capture would hold it:
// KISS command 0 at position 1, the AX.25 bytes from position 2, the closing
// FEND. Both readers are byte-fed state machines like the KISS deframer:
// blocks of any size, bounded memory whatever the input (a frame keeps its
// first 512 positions; one longer than a capture's longest is skipped, like
// a line of a gigabyte), a malformed entry skipped and reported, never an
// exception.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "decode/frame_buffer.h"
#include "decode/utc_time.h"

namespace kwel {

enum class NetworkEvent : std::uint8_t {
  NeedInput,      // the block is used up
  FrameComplete,  // frame() and stampText() hold the entry just read
  EntrySkipped,   // an entry could not be read (bad hex, bad time, not an object ...)
};

namespace network_detail {

// Hex digits of one frame into a FrameBuffer, positions as a capture has them.
class FrameBuilder {
 public:
  void start() {
    frame_.bytes[0] = 0;  // KISS data frame, port 0
    dirty_ = dirty_ < 1 ? 1 : dirty_;
    count_ = 0;
    bytes_ = 0;
    high_ = -1;
    bad_ = false;
  }
  // False (and the frame bad) for a character that is not a hex digit.
  bool addDigit(std::uint8_t c) {
    const int value = hexValue(c);
    if (value < 0) {
      bad_ = true;
      return false;
    }
    if (high_ < 0) {
      high_ = value;
      return true;
    }
    storeByte(static_cast<std::uint8_t>(high_ << 4 | value));
    high_ = -1;
    return true;
  }
  // Bytes up to the first character that is not a hex digit, which is left
  // at cursor.
  void addDigits(const std::uint8_t*& cursor, const std::uint8_t* end);
  void markBad() { bad_ = true; }
  // A whole number of bytes, at least one, nothing but hex digits, and no
  // longer than a capture's longest frame (kMaxFrameBytes with its command
  // byte): a longer one is dropped there too.
  bool complete() const { return !bad_ && high_ < 0 && count_ > 0 && bytes_ < kMaxFrameBytes; }
  // Appends the closing FEND and clears what an earlier frame left behind.
  void close();
  const FrameBuffer& frame() const { return frame_; }

  static int hexValue(std::uint8_t c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  }

 private:
  void storeByte(std::uint8_t byte) {
    // AX.25 byte n (from 0) sits at position n + 2.
    if (count_ < kFrameCapacity - 1) {
      frame_.bytes[static_cast<std::size_t>(count_ + 1)] = byte;
      if (count_ + 2 > dirty_) dirty_ = count_ + 2;
    }
    // The position counter stops as a capture's does.
    if (count_ < kMaxFrameLength - 2) ++count_;
    if (bytes_ < kMaxFrameBytes) ++bytes_;
  }

  FrameBuffer frame_;
  int dirty_ = 0;          // positions 1..dirty_ may hold nonzero bytes
  int count_ = 0;          // AX.25 bytes so far, up to where positions stop counting
  std::size_t bytes_ = 0;  // AX.25 bytes so far, up to kMaxFrameBytes
  int high_ = -1;          // the first digit of a byte, while its second is awaited
  bool bad_ = false;
};

// What both readers hand over after FrameComplete, valid until their next
// push().
class EntryReader {
 public:
  const FrameBuffer& frame() const { return builder_.frame(); }
  // "YYYY-MM-DD HH:MM:SS.mmm UTC", the station stamp of the frame.
  std::string_view stampText() const { return {stamp_.data(), stamp_.size()}; }

 protected:
  FrameBuilder builder_;
  std::array<char, kStampTextLength> stamp_{};
};

}  // namespace network_detail

// "TIME|HEX" lines, TIME as networkLineTimeMs reads it (the database's
// "YYYY-MM-DD HH:MM:SS", or ISO 8601). Line ends LF or CR LF; blank lines
// are passed over without a word; blanks after the hex are allowed. A UTF-8
// byte order mark at the start is skipped, and so is a first line of column
// names ("timestamp|frame").
class NetworkLineReader : public network_detail::EntryReader {
 public:
  // Forgets everything: the next byte is the first of a file.
  void reset();
  // Consumes bytes from cursor up to end, stopping after the first event.
  NetworkEvent push(const std::uint8_t*& cursor, const std::uint8_t* end);
  // The input has ended: a last line without a line end is read too.
  NetworkEvent finish();

 private:
  enum class State : std::uint8_t { LineStart, Blank, Time, Header, Hex, Trailing, BadLine };

  NetworkEvent endOfLine();
  bool takeTime();
  bool isHeaderName() const;

  State state_ = State::LineStart;
  int bomMatched_ = 0;  // bytes of a byte order mark seen at the start, -1 after it
  // The text before the bar; longer than any time with a fraction and an
  // offset needs.
  std::array<char, 48> time_{};
  int timeLength_ = 0;
  bool sawLine_ = false;        // a line other than blanks has begun
  bool headerAllowed_ = false;  // the line being read is the first
};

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
