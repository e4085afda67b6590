// SPDX-License-Identifier: GPL-3.0-or-later
// A small JSON reader for OMM: one pass over the bytes, strings kept only
// for the keys and values it reads, other values skipped with their nesting
// counted (no recursion), every syntax error named by line and column.
#include "orbit/omm_reader.h"

#include <array>
#include <cmath>
#include <optional>
#include <string>

#include "decode/control_characters.h"
#include "decode/utc_time.h"
#include "orbit/element_fields.h"

namespace kwel {
namespace {

constexpr int kMaxDepth = 32;
// Longer strings are read past but not kept: no key or value of OMM is long,
// and a value of the keys read that is longer is refused (cut, a number
// would read as another).
constexpr std::size_t kMaxKeptString = 200;

enum class Key : std::uint8_t {
  ObjectName,
  NoradCatId,
  Epoch,
  MeanMotion,
  Eccentricity,
  Inclination,
  RaOfAscNode,
  ArgOfPericenter,
  MeanAnomaly,
  Bstar,
  MeanMotionDot,
  MeanMotionDdot,
  Count,
};

struct KeyName {
  const char* text;
  bool required;
};

constexpr std::array<KeyName, static_cast<std::size_t>(Key::Count)> kKeys{{
    {"OBJECT_NAME", false},
    {"NORAD_CAT_ID", true},
    {"EPOCH", true},
    {"MEAN_MOTION", true},
    {"ECCENTRICITY", true},
    {"INCLINATION", true},
    {"RA_OF_ASC_NODE", true},
    {"ARG_OF_PERICENTER", true},
    {"MEAN_ANOMALY", true},
    {"BSTAR", true},
    {"MEAN_MOTION_DOT", false},
    {"MEAN_MOTION_DDOT", false},
}};

std::optional<Key> keyOf(std::string_view name) {
  for (std::size_t i = 0; i < kKeys.size(); ++i) {
    if (name == kKeys[i].text) return static_cast<Key>(i);
  }
  return std::nullopt;
}

// "YYYY-MM-DDTHH:MM:SS", a fraction of any length, an optional "Z".
bool readEpoch(std::string_view text, OrbitalElements& e) {
  if (text.size() < 19 || text[10] != 'T') return false;
  if (text.back() == 'Z') text.remove_suffix(1);
  const std::optional<std::int64_t> wholeMs = networkLineTimeMs(text.substr(0, 19));
  if (!wholeMs) return false;
  double fraction = 0;
  if (text.size() > 19) {
    if (text[19] != '.' || text.size() == 20) return false;
    const std::optional<double> value = element_fields::decimal("0" + std::string(text.substr(19)));
    if (!value || text.substr(20).find_first_not_of("0123456789") != std::string_view::npos) {
      return false;
    }
    fraction = *value;
  }
  element_fields::setEpoch(e, *wholeMs, fraction);
  return true;
}

class OmmParser {
 public:
  explicit OmmParser(std::string_view text) : text_(text) {}

  ElementReading parse() {
    skipBlanks();
    if (peek() == '[') {
      ++pos_;
      skipBlanks();
      if (peek() == ']') {
        ++pos_;
      } else {
        for (;;) {
          if (!readObject()) return failed();
          skipBlanks();
          if (consume(',')) {
            skipBlanks();
            continue;
          }
          if (consume(']')) break;
          return fail("expected ',' or ']' after an object"), failed();
        }
      }
    } else if (!readObject()) {
      return failed();
    }
    skipBlanks();
    if (pos_ != text_.size()) return fail("more after the end of the JSON value"), failed();
    if (reading_.elements.empty()) return fail("no element sets in the JSON"), failed();
    return std::move(reading_);
  }

 private:
  char peek() const { return pos_ < text_.size() ? text_[pos_] : '\0'; }
  // Steps over c when it is next.
  bool consume(char c) {
    if (peek() != c) return false;
    ++pos_;
    return true;
  }
  bool atEnd() const { return pos_ >= text_.size(); }

  void skipBlanks() {
    while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t' ||
                                   text_[pos_] == '\n' || text_[pos_] == '\r'))
      ++pos_;
  }

  // Records the first error with the line and column it was found at.
  bool fail(std::string_view what) {
    if (!error_.empty()) return false;
    std::size_t line = 1, column = 1;
    for (std::size_t i = 0; i < pos_ && i < text_.size(); ++i) {
      if (text_[i] == '\n') {
        ++line;
        column = 1;
      } else {
        ++column;
      }
    }
    error_ = "line " + std::to_string(line) + ", column " + std::to_string(column) + ": " +
             std::string(what);
    return false;
  }

  ElementReading failed() {
    ElementReading reading;
    reading.error = error_.empty() ? "not OMM JSON" : error_;
    return reading;
  }

  // A string at pos_ (which holds '"'); its text (cut at kMaxKeptString,
  // and cut_ set then) into out. Escapes are decoded; \u to UTF-8.
  bool readString(std::string& out) {
    out.clear();
    cut_ = false;
    ++pos_;
    while (!atEnd()) {
      const char c = text_[pos_];
      if (c == '"') {
        ++pos_;
        return true;
      }
      if (static_cast<unsigned char>(c) < 0x20) return fail("a control character in a string");
      if (c != '\\') {
        keep(out, c);
        ++pos_;
        continue;
      }
      ++pos_;
      const char e = peek();
      ++pos_;
      switch (e) {
        case '"': keep(out, '"'); break;
        case '\\': keep(out, '\\'); break;
        case '/': keep(out, '/'); break;
        case 'b': keep(out, '\b'); break;
        case 'f': keep(out, '\f'); break;
        case 'n': keep(out, '\n'); break;
        case 'r': keep(out, '\r'); break;
        case 't': keep(out, '\t'); break;
        case 'u': {
          std::uint32_t code = 0;
          if (!hex4(code)) return false;
          if (code >= 0xD800 && code <= 0xDBFF && text_.substr(pos_, 2) == "\\u") {
            pos_ += 2;
            std::uint32_t low = 0;
            if (!hex4(low)) return false;
            if (low < 0xDC00 || low > 0xDFFF) return fail("a lone surrogate in a string");
            code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
          } else if (code >= 0xD800 && code <= 0xDFFF) {
            return fail("a lone surrogate in a string");
          }
          keepUtf8(out, code);
          break;
        }
        default: --pos_; return fail("a bad escape in a string");
      }
    }
    return fail("the text ends inside a string");
  }

  bool hex4(std::uint32_t& code) {
    for (int i = 0; i < 4; ++i) {
      const char h = peek();
      std::uint32_t digit;
      if (h >= '0' && h <= '9') {
        digit = static_cast<std::uint32_t>(h - '0');
      } else if (h >= 'a' && h <= 'f') {
        digit = static_cast<std::uint32_t>(h - 'a' + 10);
      } else if (h >= 'A' && h <= 'F') {
        digit = static_cast<std::uint32_t>(h - 'A' + 10);
      } else {
        return fail("a bad \\u escape in a string");
      }
      code = code * 16 + digit;
      ++pos_;
    }
    return true;
  }

  void keep(std::string& out, char c) {
    if (out.size() < kMaxKeptString) {
      out += c;
    } else {
      cut_ = true;
    }
  }

  void keepUtf8(std::string& out, std::uint32_t code) {
    if (code < 0x80) {
      keep(out, static_cast<char>(code));
    } else if (code < 0x800) {
      keep(out, static_cast<char>(0xC0 | (code >> 6)));
      keep(out, static_cast<char>(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
      keep(out, static_cast<char>(0xE0 | (code >> 12)));
      keep(out, static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
      keep(out, static_cast<char>(0x80 | (code & 0x3F)));
    } else {
      keep(out, static_cast<char>(0xF0 | (code >> 18)));
      keep(out, static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
      keep(out, static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
      keep(out, static_cast<char>(0x80 | (code & 0x3F)));
    }
  }

  // A JSON number at pos_, its text into out (not converted).
  bool readNumberText(std::string& out) {
    const std::size_t start = pos_;
    if (peek() == '-') ++pos_;
    if (peek() == '0') {
      ++pos_;
    } else if (peek() >= '1' && peek() <= '9') {
      while (peek() >= '0' && peek() <= '9') ++pos_;
    } else {
      return fail("a bad number");
    }
    if (peek() == '.') {
      ++pos_;
      if (!(peek() >= '0' && peek() <= '9')) return fail("a bad number");
      while (peek() >= '0' && peek() <= '9') ++pos_;
    }
    if (peek() == 'e' || peek() == 'E') {
      ++pos_;
      if (peek() == '+' || peek() == '-') ++pos_;
      if (!(peek() >= '0' && peek() <= '9')) return fail("a bad number");
      while (peek() >= '0' && peek() <= '9') ++pos_;
    }
    out.assign(text_.substr(start, std::min(pos_ - start, kMaxKeptString)));
    cut_ = pos_ - start > kMaxKeptString;
    return true;
  }

  bool readLiteral(std::string_view word) {
    if (text_.substr(pos_, word.size()) != word) return fail("an unknown word");
    pos_ += word.size();
    return true;
  }

  // Any value, not kept. Containers are followed by a count of open
  // brackets, whose kinds fit in a bit each.
  bool skipValue() {
    std::array<bool, kMaxDepth> isObject{};
    int depth = 0;
    std::string scratch;
    bool expectValue = true;
    for (;;) {
      skipBlanks();
      if (expectValue) {
        const char c = peek();
        if (c == '{' || c == '[') {
          if (depth + depth_ >= kMaxDepth) return fail("nested too deep");
          isObject[static_cast<std::size_t>(depth++)] = c == '{';
          ++pos_;
          skipBlanks();
          if (peek() == (c == '{' ? '}' : ']')) {
            ++pos_;
            --depth;
            expectValue = false;
          } else if (c == '{') {
            if (!readMemberKey(scratch)) return false;
          }
          if (depth == 0 && !expectValue) return true;
          continue;
        }
        if (c == '"') {
          if (!readString(scratch)) return false;
        } else if (c == 't') {
          if (!readLiteral("true")) return false;
        } else if (c == 'f') {
          if (!readLiteral("false")) return false;
        } else if (c == 'n') {
          if (!readLiteral("null")) return false;
        } else if (c == '-' || (c >= '0' && c <= '9')) {
          if (!readNumberText(scratch)) return false;
        } else {
          return fail(atEnd() ? "the text ends where a value should be" : "expected a value");
        }
        expectValue = false;
        if (depth == 0) return true;
        continue;
      }
      // After a value inside a container.
      const bool inObject = isObject[static_cast<std::size_t>(depth - 1)];
      const char c = peek();
      if (c == ',') {
        ++pos_;
        skipBlanks();
        if (inObject && !readMemberKey(scratch)) return false;
        expectValue = true;
      } else if (c == (inObject ? '}' : ']')) {
        ++pos_;
        if (--depth == 0) return true;
      } else {
        return fail(inObject ? "expected ',' or '}'" : "expected ',' or ']'");
      }
    }
  }

  // A member's key and its colon.
  bool readMemberKey(std::string& key) {
    skipBlanks();
    if (peek() != '"') return fail("expected a key in quotes");
    if (!readString(key)) return false;
    skipBlanks();
    if (peek() != ':') return fail("expected ':' after a key");
    ++pos_;
    return true;
  }

  // One OMM object at pos_, appended to the reading.
  bool readObject() {
    const std::size_t objectNumber = reading_.elements.size() + 1;
    if (peek() != '{') return fail("expected an object ('{')");
    ++pos_;
    ++depth_;
    std::array<std::optional<std::string>, static_cast<std::size_t>(Key::Count)> values;
    std::string key;
    skipBlanks();
    if (peek() == '}') {
      ++pos_;
    } else {
      for (;;) {
        if (!readMemberKey(key)) return false;
        skipBlanks();
        const std::optional<Key> known = keyOf(key);
        if (known) {
          std::string value;
          const std::size_t valueStart = pos_;
          if (peek() == '"') {
            if (!readString(value)) return false;
          } else if (peek() == '-' || (peek() >= '0' && peek() <= '9')) {
            if (!readNumberText(value)) return false;
          } else {
            return fail(key + " is neither a number nor a string");
          }
          if (cut_) {
            pos_ = valueStart;
            return fail(key + " is too long (more than " + std::to_string(kMaxKeptString) +
                        " bytes)");
          }
          values[static_cast<std::size_t>(*known)] = std::move(value);
        } else if (!skipValue()) {
          return false;
        }
        skipBlanks();
        if (consume(',')) {
          skipBlanks();
          continue;
        }
        if (consume('}')) break;
        return fail("expected ',' or '}' in an object");
      }
    }
    --depth_;
    return finishObject(objectNumber, values);
  }

  template <class Values>
  bool finishObject(std::size_t objectNumber, const Values& values) {
    const auto& nameValue = values[static_cast<std::size_t>(Key::ObjectName)];
    const std::string which = "object " + std::to_string(objectNumber) +
                              (nameValue ? " (" + shownText(*nameValue) + ")" : std::string()) +
                              ": ";
    for (std::size_t i = 0; i < kKeys.size(); ++i) {
      if (kKeys[i].required && !values[i]) return failObject(which + "no " + kKeys[i].text);
    }
    OrbitalElements e;
    if (nameValue) e.name = std::string(element_fields::trimmed(*nameValue));
    const auto text = [&values](Key key) -> std::string_view {
      const auto& value = values[static_cast<std::size_t>(key)];
      return value ? element_fields::trimmed(*value) : std::string_view("0");
    };
    const std::string_view catalogue = text(Key::NoradCatId);
    e.catalogueNumber = catalogueNumberOf(catalogue);
    if (e.catalogueNumber < 0) {
      return failObject(which + "NORAD_CAT_ID is not a catalogue number from 0 to " +
                        std::to_string(kLargestCatalogueNumber));
    }
    if (!readEpoch(text(Key::Epoch), e)) {
      return failObject(which + "EPOCH is not a time such as 2024-01-02T03:04:05.123456");
    }
    struct Target {
      Key key;
      double OrbitalElements::*field;
    };
    constexpr Target kTargets[] = {
        {Key::MeanMotion, &OrbitalElements::meanMotionRevPerDay},
        {Key::Eccentricity, &OrbitalElements::eccentricity},
        {Key::Inclination, &OrbitalElements::inclinationDeg},
        {Key::RaOfAscNode, &OrbitalElements::raanDeg},
        {Key::ArgOfPericenter, &OrbitalElements::argumentOfPerigeeDeg},
        {Key::MeanAnomaly, &OrbitalElements::meanAnomalyDeg},
        {Key::Bstar, &OrbitalElements::bstarPerEarthRadius},
        {Key::MeanMotionDot, &OrbitalElements::meanMotionDotRevPerDay2},
        {Key::MeanMotionDdot, &OrbitalElements::meanMotionDdotRevPerDay3},
    };
    for (const Target& target : kTargets) {
      const std::optional<double> value = element_fields::decimal(text(target.key));
      if (!value) {
        return failObject(which + kKeys[static_cast<std::size_t>(target.key)].text +
                          " is not a number");
      }
      e.*target.field = *value;
    }
    if (const auto bad = element_fields::valueOutOfRange(e)) {
      return failObject(which + std::string(*bad) + " out of range");
    }
    reading_.elements.push_back(std::move(e));
    return true;
  }

  bool failObject(std::string what) {
    if (error_.empty()) error_ = std::move(what);
    return false;
  }

  std::string_view text_;
  std::size_t pos_ = 0;
  // The last string or number read was longer than kMaxKeptString.
  bool cut_ = false;
  int depth_ = 0;
  std::string error_;
  ElementReading reading_;
};

}  // namespace

ElementReading readOmmJson(std::string_view text) {
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  return OmmParser(text).parse();
}

}  // namespace kwel
