// Readers of the ground-station network's frame files: text lines and JSON.
#include "decode/network_frames.h"

#include <algorithm>
#include <cstring>

namespace kwel {
namespace network_detail {

// Bytes are built two digits at a time only while no half byte is pending; the single-digit loop
// then takes what is left, so an odd digit at a block's end waits in high_ and the next call goes
// straight to that loop. Either way cursor stops at the first non-hex character.
void FrameBuilder::addDigits(const std::uint8_t*& cursor, const std::uint8_t* end) {
  // Pairs at a time: this loop is where a file of lines spends its time.
  if (high_ < 0) {
    while (end - cursor >= 2) {
      const int high = hexValue(cursor[0]);
      const int low = hexValue(cursor[1]);
      // hexValue gives -1 for a non-digit, so the OR is negative if either digit is bad. For "A|"
      // the pair loop breaks, the single loop keeps 'A' as a half byte and stops at '|', and
      // complete() later refuses the frame.
      if ((high | low) < 0) break;
      storeByte(static_cast<std::uint8_t>(high << 4 | low));
      cursor += 2;
    }
  }
  while (cursor != end && hexValue(*cursor) >= 0) {
    addDigit(*cursor);
    ++cursor;
  }
}

// Positions run command byte, AX.25 bytes, then FEND. For count_ = 3, frameLength is 5 and the
// FEND goes to index 4 (position 5). Past kFrameCapacity the FEND is not stored, but frameLength
// still reports the counted length.
void FrameBuilder::close() {
  const int frameLength = count_ + 2;  // command byte, AX.25 bytes, FEND
  if (frameLength <= kFrameCapacity)
    frame_.bytes[static_cast<std::size_t>(frameLength - 1)] = kFend;
  const int written = std::min(frameLength, kFrameCapacity);
  // A longer earlier frame may have left bytes past this one. Zeroing them keeps every position
  // after the frame at 0, up to the highest ever written.
  if (dirty_ > written) {
    std::memset(frame_.bytes.data() + written, 0, static_cast<std::size_t>(dirty_ - written));
  }
  dirty_ = written;
  frame_.frameLength = frameLength;
  frame_.uncappedDataLength = static_cast<int>(bytes_) + 1;  // with the command byte
}

}  // namespace network_detail

namespace {

// The UTF-8 byte order mark.
constexpr std::uint8_t kByteOrderMark[] = {0xEF, 0xBB, 0xBF};

// '\n' is left out because it ends a line in the line reader.
bool isBlank(std::uint8_t c) {
  return c == ' ' || c == '\t' || c == '\r';
}
bool isLetter(std::uint8_t c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
// What the names of a header line are made of.
bool isNameChar(std::uint8_t c) {
  return isLetter(c) || (c >= '0' && c <= '9') || c == '_' || c == '-' || c == '.';
}
bool isJsonSpace(std::uint8_t c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Steps over a byte order mark at the start of a file, one byte per call.
// matched counts the bytes of it seen, -1 once the start is behind. Returns
// true when the byte was part of the mark (and consumed); false leaves it.
// A mark broken off sets broken.
bool skipByteOrderMark(int& matched, const std::uint8_t*& cursor, bool& broken) {
  // matched must be 0 to 2 and cursor not at end. For EF BB 'x', the 'x' meets matched = 2, so
  // broken is set. A first byte that is not EF only clears matched: the file simply has no mark.
  if (*cursor == kByteOrderMark[matched]) {
    ++cursor;
    matched = matched == 2 ? -1 : matched + 1;
    return true;
  }
  broken = matched > 0;
  matched = -1;
  return false;
}

}  // namespace

// ---- text lines ----

void NetworkLineReader::reset() {
  // sawLine_ false lets the first non-blank line be a header again.
  state_ = State::LineStart;
  bomMatched_ = 0;
  timeLength_ = 0;
  sawLine_ = false;
  headerAllowed_ = false;
}

// A column name such as "timestamp", where the time would be.
bool NetworkLineReader::isHeaderName() const {
  // time_ holds the text before the first bar. "timestamp" passes; a time such as "2014-..." fails
  // on its first character, which is a digit.
  if (timeLength_ == 0 || !isLetter(static_cast<std::uint8_t>(time_[0]))) return false;
  return std::all_of(time_.begin(), time_.begin() + timeLength_,
                     [](char c) { return isNameChar(static_cast<std::uint8_t>(c)) || c == ' '; });
}

bool NetworkLineReader::takeTime() {
  // On success stamp_ gets the frame's stamp text.
  const std::optional<std::int64_t> ms =
      networkLineTimeMs({time_.data(), static_cast<std::size_t>(timeLength_)});
  if (!ms) return false;
  writeStampText(*ms, stamp_.data());
  return true;
}

NetworkEvent NetworkLineReader::endOfLine() {
  // Either way the next byte starts a line. Only a complete builder gets its FEND and counts as a
  // frame.
  state_ = State::LineStart;
  if (!builder_.complete()) return NetworkEvent::EntrySkipped;
  builder_.close();
  return NetworkEvent::FrameComplete;
}

NetworkEvent NetworkLineReader::push(const std::uint8_t*& cursor, const std::uint8_t* end) {
  while (cursor != end) {
    if (bomMatched_ >= 0) {
      bool broken = false;
      // While bomMatched_ is not -1, each byte is first tried against the mark. A broken mark
      // makes the first line bad and uses up the one chance for a header.
      if (skipByteOrderMark(bomMatched_, cursor, broken)) continue;
      if (broken) {
        state_ = State::BadLine;
        sawLine_ = true;
      }
    }
    switch (state_) {
      case State::LineStart: {
        const std::uint8_t c = *cursor;
        // Empty lines pass without any event. A non-blank byte is not consumed here: Time reads it
        // as the first character of the time.
        if (c == '\n') {
          ++cursor;
        } else if (isBlank(c)) {
          ++cursor;
          state_ = State::Blank;
        } else {
          timeLength_ = 0;
          // Only the first non-blank line of the file may be a column header.
          headerAllowed_ = !sawLine_;
          sawLine_ = true;
          state_ = State::Time;
        }
        break;
      }
      // A line of nothing but blanks is passed over silently. A line that starts with blanks and
      // then has text is bad.
      case State::Blank: {
        const std::uint8_t c = *cursor++;
        if (c == '\n') {
          state_ = State::LineStart;
        } else if (!isBlank(c)) {
          state_ = State::BadLine;
        }
        break;
      }
      case State::Time: {
        const std::uint8_t c = *cursor;
        // A failed time is read as a header only on the first line and only if it looks like a
        // name; otherwise the line is skipped.
        if (c == '|') {
          ++cursor;
          if (takeTime()) {
            builder_.start();
            state_ = State::Hex;
          } else {
            state_ = headerAllowed_ && isHeaderName() ? State::Header : State::BadLine;
          }
        } else if (c == '\n') {
          ++cursor;
          state_ = State::LineStart;
          return NetworkEvent::EntrySkipped;
        } else if (timeLength_ < static_cast<int>(time_.size())) {
          time_[static_cast<std::size_t>(timeLength_++)] = static_cast<char>(c);
          ++cursor;
        } else {
          // A time longer than time_ cannot fit, so the line is bad.
          state_ = State::BadLine;
        }
        break;
      }
      case State::Header: {
        // The rest of a header line may hold names, bars and blanks. Its end reports nothing, so a
        // header is never counted as a skipped entry.
        const std::uint8_t c = *cursor++;
        if (c == '\n') {
          state_ = State::LineStart;
        } else if (c != '|' && !isBlank(c) && !isNameChar(c)) {
          state_ = State::BadLine;
        }
        break;
      }
      case State::Hex:
        // At the block's end the state stays Hex, so the frame, even a half byte, continues in the
        // next block.
        builder_.addDigits(cursor, end);
        if (cursor == end) return NetworkEvent::NeedInput;
        [[fallthrough]];
      // Hex falls through holding the first non-hex byte. After a blank no more hex is accepted,
      // so "AB CD" and "ABxy" are both bad lines.
      case State::Trailing: {
        // After the hex: blanks, then the line end.
        const std::uint8_t c = *cursor;
        if (c == '\n') {
          ++cursor;
          return endOfLine();
        }
        if (isBlank(c)) {
          ++cursor;
          state_ = State::Trailing;
        } else {
          state_ = State::BadLine;
        }
        break;
      }
      case State::BadLine: {
        // Each bad line gives one EntrySkipped, reported when its newline arrives (or at finish).
        // A line spanning many blocks costs no memory.
        const auto* newline = static_cast<const std::uint8_t*>(
            std::memchr(cursor, '\n', static_cast<std::size_t>(end - cursor)));
        if (newline == nullptr) {
          cursor = end;
          return NetworkEvent::NeedInput;
        }
        cursor = newline + 1;
        state_ = State::LineStart;
        return NetworkEvent::EntrySkipped;
      }
    }
  }
  return NetworkEvent::NeedInput;
}

NetworkEvent NetworkLineReader::finish() {
  NetworkEvent event = NetworkEvent::NeedInput;
  // A last line without a newline still gives its frame from Hex or Trailing. reset leaves
  // builder_ and stamp_ alone, so frame() and stampText() remain readable.
  switch (state_) {
    case State::LineStart:
    case State::Blank: break;
    case State::Time:
    case State::BadLine: event = NetworkEvent::EntrySkipped; break;
    case State::Header: break;
    case State::Hex:
    case State::Trailing: event = endOfLine(); break;
  }
  reset();
  return event;
}

// ---- JSON ----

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

NetworkEvent NetworkJsonReader::push(const std::uint8_t*& cursor, const std::uint8_t* end) {
  // Each handler returns NeedInput to go on. The first other event stops push with cursor just
  // past what was used.
  while (cursor != end) {
    NetworkEvent event = NetworkEvent::NeedInput;
    switch (top_) {
      case Top::InElement: event = elementBytes(cursor, end); break;
      case Top::Resync: event = resyncByte(*cursor++); break;
      // After a fatal problem the rest of the input is swallowed without more events.
      case Top::Ignore: cursor = end; break;
      default: event = topByte(cursor); break;
    }
    if (event != NetworkEvent::NeedInput) return event;
  }
  return NetworkEvent::NeedInput;
}

NetworkEvent NetworkJsonReader::topByte(const std::uint8_t*& cursor) {
  // The mark is only looked for before anything else has been read. A broken mark makes the whole
  // file one skipped entry.
  if (top_ == Top::Start && bomMatched_ >= 0) {
    bool broken = false;
    if (skipByteOrderMark(bomMatched_, cursor, broken)) return NetworkEvent::NeedInput;
    if (broken) {
      top_ = Top::Ignore;
      return NetworkEvent::EntrySkipped;
    }
  }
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
    // Any byte other than ']' opens an element without being consumed, so elementBytes reads it as
    // the first byte of a value.
    case Top::ArrayOpen:
    case Top::ExpectElement:
      // A comma before the closing bracket is forgiven.
      if (c == ']') {
        ++cursor;
        top_ = Top::Done;
      } else {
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
    case Top::Done:
      // Anything other than space after the closing bracket gives one skip, and the rest is
      // ignored.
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

bool NetworkJsonReader::openContainer(bool isObject) {
  // Past kMaxDepth the caller fails the element. Only depth 0 decides whether the element itself
  // is an object.
  if (depth_ == kMaxDepth) return false;
  if (depth_ == 0) elementIsObject_ = isObject;
  isObject_[static_cast<std::size_t>(depth_++)] = isObject;
  return true;
}

// Called where a value starts: a member of the element object named
// "frame" or "timestamp" must be a string.
NetworkJsonReader::Role NetworkJsonReader::memberValueStarts(bool isString) {
  // Only values of the element object's direct members count. A second "frame" or "timestamp"
  // restarts the builder or the buffer, so the last one wins. A non-string "frame" still sets
  // haveFrame_ but marks the frame bad, so the element is skipped.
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
  if (stringIsKey_) {
    // role_ is Key only for keys at depth 1, so member_ changes only for the element object's own
    // keys.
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
  // Depth 0 means the value just ended was the element itself.
  if (depth_ == 0) return elementDone();
  token_ = Token::CommaOrEnd;
  return NetworkEvent::NeedInput;
}

NetworkEvent NetworkJsonReader::closeContainer() {
  --depth_;
  return valueDone();
}

NetworkEvent NetworkJsonReader::elementDone() {
  top_ = Top::AfterElement;
  // The element is used only if it is an object with a complete string "frame" and a string
  // "timestamp" that parses and is writable.
  if (!elementIsObject_ || !haveFrame_ || !builder_.complete() || !haveTimestamp_ || timestampBad_)
    return NetworkEvent::EntrySkipped;
  const std::optional<std::int64_t> ms = isoTimeMs({timestamp_.data(), timestampLength_});
  if (!ms || !writableTime(*ms)) return NetworkEvent::EntrySkipped;
  writeStampText(*ms, stamp_.data());
  builder_.close();
  return NetworkEvent::FrameComplete;
}

NetworkEvent NetworkJsonReader::fail() {
  top_ = Top::Resync;
  // For a failure inside an object value at depth 2, resyncDepth_ is 2: two closing brackets,
  // outside strings, end the element.
  resyncDepth_ = depth_;
  resyncInString_ = token_ == Token::String || token_ == Token::Escape || token_ == Token::Unicode;
  resyncEscape_ = false;
  return NetworkEvent::NeedInput;
}

NetworkEvent NetworkJsonReader::resyncByte(std::uint8_t c) {
  // Inside a string, brackets and commas are text; a backslash protects the next byte, so \" does
  // not end the string.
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
      // Bracket kinds are not matched, only counted. A '}' at depth 0 is passed over, while ']'
      // there closes the array.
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
      // Blanks reach the shared ++cursor at the end.
      if (isJsonSpace(c)) break;
      // ']' is accepted only right after '['. After a comma, "[1,]" fails at ']', and the resync
      // skips the element.
      if (c == ']' && token_ == Token::ValueOrEnd) {
        ++cursor;
        return closeContainer();
      }
      if (c == '{' || c == '[') {
        // This runs while depth_ is still the member's level, so a container as "frame" or
        // "timestamp" value is marked bad.
        memberValueStarts(false);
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
      // Only right after '{' may '}' come; after a comma a key is required.
      if (c == '}' && token_ == Token::KeyOrEnd) {
        ++cursor;
        return closeContainer();
      }
      if (c != '"') return fail();
      ++cursor;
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
      // depth_ is at least 1 here, because at depth 0 valueDone would have ended the element.
      const bool inObject = isObject_[static_cast<std::size_t>(depth_ - 1)];
      if (c == ',') {
        ++cursor;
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
      // Plain characters run in a loop without returning per byte. Bytes of 0x80 and above pass
      // one by one, making a frame or timestamp bad; control characters below 0x20 fail.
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
    // The byte that ends a number is not consumed. After valueDone it is read again under the new
    // token, or by topByte if the number was the element. For "[5]", ']' ends the number, gives a
    // skipped non-object, and then closes the array.
    case Token::Number:
      // Only its extent matters: the reader needs no number.
      if ((c >= '0' && c <= '9') || c == '.' || c == 'e' || c == 'E' || c == '+' || c == '-') break;
      return valueDone();
    case Token::Literal:
      // literal_[0] was matched on entry, so literalMatched_ starts at 1. "nul" followed by 'x'
      // fails.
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
  switch (top_) {
    case Top::Start:
    case Top::ArrayOpen:
    case Top::ExpectElement:
    // An array never closed leaves cutShort_ set even if no element was open. Done and Ignore mean
    // the end was reached properly.
    case Top::AfterElement: cutShort_ = true; break;
    case Top::InElement:
    case Top::Resync:
      cutShort_ = true;
      // An element still open, or still being resynced, is one more skipped entry.
      event = NetworkEvent::EntrySkipped;
      break;
    case Top::Done:
    case Top::Ignore: break;
  }
  const bool cut = cutShort_;
  reset();
  // reset clears cutShort_, so it is saved and restored to stay readable after finish.
  cutShort_ = cut;
  return event;
}

}  // namespace kwel
