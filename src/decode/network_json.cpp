// SPDX-License-Identifier: GPL-3.0-or-later
// The network's JSON array, a byte at a time.
#include "decode/network_json.h"

#include <optional>
#include <string_view>

#include "decode/utc_time.h"

namespace kwel {
namespace {

using network_detail::skipByteOrderMark;

bool isJsonSpace(std::uint8_t c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

}  // namespace

// Returns every field read before the first element to its starting state, including the byte
// order mark match so a new file may open with one; the per-element fields are left alone because
// beginElement sets each of them before it is read.
void NetworkJsonReader::reset() {
  top_ = Top::Start;
  token_ = Token::Value;
  depth_ = 0;
  resyncDepth_ = 0;
  resyncInString_ = false;
  resyncEscape_ = false;
  bomMatched_ = 0;
  cutShort_ = false;
}

// Each pass hands the current byte to the handler for top_, and a handler may leave the byte
// unconsumed after changing state, so the next pass reads it again. The loop stops at the first
// event, so one call reports at most one. In Ignore the rest of the block is thrown away.
NetworkEvent NetworkJsonReader::push(const std::uint8_t*& cursor, const std::uint8_t* end) {
  while (cursor != end) {
    NetworkEvent event = NetworkEvent::NeedInput;
    switch (top_) {
      case Top::InElement: event = elementBytes(cursor, end); break;
      case Top::Resync: event = resyncByte(*cursor++); break;
      case Top::Ignore: cursor = end; break;
      default: event = topByte(cursor); break;
    }
    if (event != NetworkEvent::NeedInput) return event;
  }
  return NetworkEvent::NeedInput;
}

// While the reader is at Start, bytes go to skipByteOrderMark first; a true result ends this step,
// and a broken mark makes the whole file one skipped entry.
NetworkEvent NetworkJsonReader::topByte(const std::uint8_t*& cursor) {
  if (top_ == Top::Start && bomMatched_ >= 0) {
    bool broken = false;
    if (skipByteOrderMark(bomMatched_, cursor, broken)) return NetworkEvent::NeedInput;
    if (broken) {
      top_ = Top::Ignore;
      return NetworkEvent::EntrySkipped;
    }
  }
  // Not consumed yet: ArrayOpen and ExpectElement hand this byte on to the element.
  const std::uint8_t c = *cursor;
  if (isJsonSpace(c)) {
    ++cursor;
    return NetworkEvent::NeedInput;
  }
  switch (top_) {
    case Top::Start:
      ++cursor;
      if (c == '[') {
        top_ = Top::ArrayOpen;
        return NetworkEvent::NeedInput;
      }
      // Not an array at all: the whole file is one entry that cannot be read.
      top_ = Top::Ignore;
      return NetworkEvent::EntrySkipped;
    case Top::ArrayOpen:
    case Top::ExpectElement:
      // A comma before the closing bracket is forgiven.
      if (c == ']') {
        ++cursor;
        top_ = Top::Done;
      } else {
        // The byte stays at the cursor, so elementBytes reads it as the element's first value
        // byte.
        beginElement();
      }
      return NetworkEvent::NeedInput;
    case Top::AfterElement:
      if (c == ',' || c == ']') {
        ++cursor;
        top_ = c == ',' ? Top::ExpectElement : Top::Done;
        return NetworkEvent::NeedInput;
      }
      // A missing comma: what follows is skipped as one element.
      depth_ = 0;
      token_ = Token::Value;
      return fail();
    // Anything but blanks after the closing bracket is reported once, and the rest of the input is
    // ignored.
    case Top::Done:
      ++cursor;
      top_ = Top::Ignore;
      return NetworkEvent::EntrySkipped;
    default: return NetworkEvent::NeedInput;
  }
}

void NetworkJsonReader::beginElement() {
  top_ = Top::InElement;
  token_ = Token::Value;
  depth_ = 0;
  member_ = Member::Other;
  elementIsObject_ = false;
  haveFrame_ = false;
  haveTimestamp_ = false;
  timestampBad_ = false;
}

// depth_ counts the brackets open inside the element, and isObject_ records each one's kind. At
// kMaxDepth nothing is pushed and the caller fails.
bool NetworkJsonReader::openContainer(bool isObject) {
  if (depth_ == kMaxDepth) return false;
  if (depth_ == 0) elementIsObject_ = isObject;
  isObject_[static_cast<std::size_t>(depth_++)] = isObject;
  return true;
}

// Called where a value starts: a member of the element object named
// "frame" or "timestamp" must be a string.
NetworkJsonReader::Role NetworkJsonReader::memberValueStarts(bool isString) {
  // Only a value directly inside an outermost object counts. Because this runs before
  // openContainer, depth is still 1 when a member's value is itself an object or array, and that
  // marks it bad. A repeated "frame" or "timestamp" restarts its value, so the last one decides.
  if (depth_ != 1 || !isObject_[0]) return Role::Ignored;
  if (member_ == Member::Frame) {
    haveFrame_ = true;
    builder_.start();
    if (isString) return Role::Frame;
    builder_.markBad();
  } else if (member_ == Member::Timestamp) {
    haveTimestamp_ = true;
    timestampLength_ = 0;
    timestampBad_ = !isString;
    if (isString) return Role::Timestamp;
  }
  return Role::Ignored;
}

void NetworkJsonReader::beginString(bool isKey, Role role) {
  stringIsKey_ = isKey;
  role_ = role;
  keyLength_ = 0;
  token_ = Token::String;
}

void NetworkJsonReader::stringChar(std::uint32_t c) {
  switch (role_) {
    case Role::Ignored: break;
    case Role::Key:
      // Too long or not ASCII: names neither member.
      if (keyLength_ < kMaxKey && c < 0x80) {
        key_[keyLength_++] = static_cast<char>(c);
      } else {
        keyLength_ = kMaxKey + 1;
      }
      break;
    case Role::Frame:
      if (c < 0x80) {
        builder_.addDigit(static_cast<std::uint8_t>(c));
      } else {
        builder_.markBad();
      }
      break;
    case Role::Timestamp:
      if (timestampLength_ < kMaxTimestamp && c < 0x80) {
        timestamp_[timestampLength_++] = static_cast<char>(c);
      } else {
        timestampBad_ = true;
      }
      break;
  }
}

NetworkEvent NetworkJsonReader::stringDone() {
  // Only keys read at depth 1 carry Role::Key. A deeper key leaves member_ unchanged, which does
  // no harm because memberValueStarts tests the depth.
  if (stringIsKey_) {
    if (role_ == Role::Key) {
      const std::string_view key =
          keyLength_ <= kMaxKey ? std::string_view(key_.data(), keyLength_) : std::string_view();
      member_ = key == "frame"       ? Member::Frame
                : key == "timestamp" ? Member::Timestamp
                                     : Member::Other;
    }
    token_ = Token::Colon;
    return NetworkEvent::NeedInput;
  }
  return valueDone();
}

NetworkEvent NetworkJsonReader::valueDone() {
  // Depth 0 means the element itself was a scalar, or its outermost container has just closed.
  if (depth_ == 0) return elementDone();
  token_ = Token::CommaOrEnd;
  return NetworkEvent::NeedInput;
}

NetworkEvent NetworkJsonReader::closeContainer() {
  --depth_;
  return valueDone();
}

NetworkEvent NetworkJsonReader::elementDone() {
  // top_ moves on before the checks, so a skipped element and a read one both continue with the
  // comma or the closing bracket.
  top_ = Top::AfterElement;
  if (!elementIsObject_ || !haveFrame_ || !builder_.complete() || !haveTimestamp_ || timestampBad_)
    return NetworkEvent::EntrySkipped;
  const std::optional<std::int64_t> ms = isoTimeMs({timestamp_.data(), timestampLength_});
  if (!ms || !writableTime(*ms)) return NetworkEvent::EntrySkipped;
  writeStampText(*ms, stamp_.data());
  // Only a frame that is handed over gets its closing FEND.
  builder_.close();
  return NetworkEvent::FrameComplete;
}

NetworkEvent NetworkJsonReader::fail() {
  top_ = Top::Resync;
  // The resync starts from the current bracket depth. If the failure happened inside a string, the
  // resync starts inside it too, so brackets and quotes in the rest of that string are not
  // counted.
  resyncDepth_ = depth_;
  resyncInString_ = token_ == Token::String || token_ == Token::Escape || token_ == Token::Unicode;
  resyncEscape_ = false;
  return NetworkEvent::NeedInput;
}

// For example, in {"frame":x,"a":[1]} the failure at x leaves a depth of 1. Then '[' gives 2, ']'
// gives 1 and '}' gives 0, and the element is skipped. At depth 0 a ',' moves on to the next
// element and a ']' ends the array.
NetworkEvent NetworkJsonReader::resyncByte(std::uint8_t c) {
  if (resyncInString_) {
    if (resyncEscape_) {
      resyncEscape_ = false;
    } else if (c == '\\') {
      resyncEscape_ = true;
    } else if (c == '"') {
      resyncInString_ = false;
    }
    return NetworkEvent::NeedInput;
  }
  switch (c) {
    case '"': resyncInString_ = true; break;
    case '{':
    case '[': ++resyncDepth_; break;
    case '}':
    case ']':
      if (resyncDepth_ > 0) {
        if (--resyncDepth_ == 0) {
          top_ = Top::AfterElement;
          return NetworkEvent::EntrySkipped;
        }
      } else if (c == ']') {
        top_ = Top::Done;
        return NetworkEvent::EntrySkipped;
      }
      break;
    case ',':
      if (resyncDepth_ == 0) {
        top_ = Top::ExpectElement;
        return NetworkEvent::EntrySkipped;
      }
      break;
    default: break;
  }
  return NetworkEvent::NeedInput;
}

// Consumes what it accepts; a byte that makes an error is left for the
// resync, which then reads it.
NetworkEvent NetworkJsonReader::elementBytes(const std::uint8_t*& cursor, const std::uint8_t* end) {
  const std::uint8_t c = *cursor;
  switch (token_) {
    case Token::Value:
    case Token::ValueOrEnd: {
      if (isJsonSpace(c)) break;
      // A ']' is accepted only straight after '[', so "[1,]" fails.
      if (c == ']' && token_ == Token::ValueOrEnd) {
        ++cursor;
        return closeContainer();
      }
      if (c == '{' || c == '[') {
        memberValueStarts(false);
        // At the depth limit the bracket is not consumed. The resync reads it and counts 65, and
        // it ends at the matching close of the element's outermost bracket.
        if (!openContainer(c == '{')) return fail();
        token_ = c == '{' ? Token::KeyOrEnd : Token::ValueOrEnd;
      } else if (c == '"') {
        beginString(false, memberValueStarts(true));
      } else if (c == '-' || (c >= '0' && c <= '9')) {
        memberValueStarts(false);
        token_ = Token::Number;
      } else if (c == 't' || c == 'f' || c == 'n') {
        memberValueStarts(false);
        literal_ = c == 't' ? "true" : c == 'f' ? "false" : "null";
        literalMatched_ = 1;
        token_ = Token::Literal;
      } else {
        return fail();
      }
      ++cursor;
      return NetworkEvent::NeedInput;
    }
    case Token::KeyOrEnd:
    case Token::Key:
      if (isJsonSpace(c)) break;
      if (c == '}' && token_ == Token::KeyOrEnd) {
        ++cursor;
        return closeContainer();
      }
      if (c != '"') return fail();
      ++cursor;
      // Keys are named only at depth 1; deeper keys are passed over unread.
      beginString(true, depth_ == 1 ? Role::Key : Role::Ignored);
      return NetworkEvent::NeedInput;
    case Token::Colon:
      if (isJsonSpace(c)) break;
      if (c != ':') return fail();
      ++cursor;
      token_ = Token::Value;
      return NetworkEvent::NeedInput;
    case Token::CommaOrEnd: {
      if (isJsonSpace(c)) break;
      // CommaOrEnd is reached only with depth_ at least 1, because at depth 0 valueDone goes to
      // elementDone instead.
      const bool inObject = isObject_[static_cast<std::size_t>(depth_ - 1)];
      if (c == ',') {
        ++cursor;
        // After a comma an object needs a key rather than KeyOrEnd, so a trailing comma such as
        // {"a":1,} fails.
        token_ = inObject ? Token::Key : Token::Value;
        return NetworkEvent::NeedInput;
      }
      if ((c == '}' && inObject) || (c == ']' && !inObject)) {
        ++cursor;
        return closeContainer();
      }
      return fail();
    }
    case Token::String:
      while (cursor != end) {
        const std::uint8_t s = *cursor;
        if (s == '"') {
          ++cursor;
          return stringDone();
        }
        if (s == '\\') {
          ++cursor;
          token_ = Token::Escape;
          return NetworkEvent::NeedInput;
        }
        // Raw control bytes are an error inside a string.
        if (s < 0x20) return fail();
        if (role_ != Role::Ignored) stringChar(s);
        ++cursor;
      }
      return NetworkEvent::NeedInput;
    case Token::Escape: {
      std::uint32_t decoded = 0;
      switch (c) {
        case '"':
        case '\\':
        case '/': decoded = c; break;
        case 'b': decoded = '\b'; break;
        case 'f': decoded = '\f'; break;
        case 'n': decoded = '\n'; break;
        case 'r': decoded = '\r'; break;
        case 't': decoded = '\t'; break;
        case 'u':
          ++cursor;
          unicode_ = 0;
          unicodeDigits_ = 0;
          token_ = Token::Unicode;
          return NetworkEvent::NeedInput;
        default: return fail();
      }
      ++cursor;
      stringChar(decoded);
      token_ = Token::String;
      return NetworkEvent::NeedInput;
    }
    case Token::Unicode: {
      const int value = network_detail::FrameBuilder::hexValue(c);
      if (value < 0) return fail();
      ++cursor;
      unicode_ = unicode_ << 4 | static_cast<std::uint32_t>(value);
      if (++unicodeDigits_ == 4) {
        stringChar(unicode_);
        token_ = Token::String;
      }
      return NetworkEvent::NeedInput;
    }
    case Token::Number:
      // Only its extent matters: the reader needs no number.
      if ((c >= '0' && c <= '9') || c == '.' || c == 'e' || c == 'E' || c == '+' || c == '-') break;
      return valueDone();
    case Token::Literal:
      // The first letter was consumed when the literal began, so matching starts at index 1.
      if (c != static_cast<std::uint8_t>(literal_[literalMatched_])) return fail();
      ++cursor;
      if (++literalMatched_ == literal_.size()) return valueDone();
      return NetworkEvent::NeedInput;
  }
  ++cursor;  // blanks, and the characters of a number
  return NetworkEvent::NeedInput;
}

NetworkEvent NetworkJsonReader::finish() {
  NetworkEvent event = NetworkEvent::NeedInput;
  // Only an element that the end of input cut off mid-way is reported. Done and Ignore do not
  // count as cut short.
  switch (top_) {
    case Top::Start:
    case Top::ArrayOpen:
    case Top::ExpectElement:
    case Top::AfterElement: cutShort_ = true; break;
    case Top::InElement:
    case Top::Resync:
      cutShort_ = true;
      event = NetworkEvent::EntrySkipped;
      break;
    case Top::Done:
    case Top::Ignore: break;
  }
  const bool cut = cutShort_;
  // reset clears cutShort_, so its value is kept and restored. The reader is then ready for
  // another file while cutShort() still describes this one.
  reset();
  cutShort_ = cut;
  return event;
}

}  // namespace kwel
