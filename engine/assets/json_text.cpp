/*
 * Turns JSON text into nlohmann values by recursive descent, with one pointer that moves forward
 * through the text. Value picks the parser from the first character, and containers call Value
 * again for what they hold. A false return ends the whole parse: nothing is rewound, so position,
 * depth and output stay half-way and the reader is not used again. The depth count enforces the
 * nesting limit and also selects the scratch list in which an array gathers its items, so it has
 * to stay balanced between opening and closing brackets.
 */
#include "engine/assets/json_text.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

using nlohmann::json;

namespace {

// Holds pointers into the caller's text and copies what it keeps, so the text must outlive the
// reader but not the values made. Reads are guarded by comparing with end_, as a string_view need
// not end in a zero.
class TextReader {
 public:
  TextReader(std::string_view text, int maxDepth)
      : p_(text.data()),
        end_(text.data() + text.size()),
        maxDepth_(maxDepth),
        scratch_(static_cast<std::size_t>(maxDepth) + 1) {}

  bool Document(json& out) {
    SkipSpace();
    if (!Value(out)) return false;
    SkipSpace();
    // Text left after the value fails the parse: "1 2" and "truex" are refused here, although
    // their first value was read.
    return p_ == end_;
  }

 private:
  void SkipSpace() {
    while (p_ != end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t')) ++p_;
  }

  bool Value(json& out) {
    if (p_ == end_) return false;
    switch (*p_) {
      case '{':
        return Object(out);
      case '[':
        return Array(out);
      case '"': {
        // Makes an empty string in place and lets String append to it, which spares a temporary.
        out = json::value_t::string;
        return String(out.get_ref<json::string_t&>());
      }
      case 't':
        return Word("true", out, json(true));
      case 'f':
        return Word("false", out, json(false));
      case 'n':
        return Word("null", out, json(nullptr));
      default:
        // Number refuses a character that is neither a minus nor a digit, which is also how the
        // bracket after the comma in "[1,]" fails.
        return Number(out);
    }
  }

  bool Word(std::string_view word, json& out, json value) {
    if (static_cast<std::size_t>(end_ - p_) < word.size() ||
        std::string_view(p_, word.size()) != word)
      return false;
    p_ += word.size();
    out = std::move(value);
    return true;
  }

  // Containers open on the way down; the outermost value is at depth 0.
  bool Enter() { return ++depth_ <= maxDepth_ + 1; }

  // Right after an opening bracket: whether the container is empty and closed.
  bool ClosesEmpty(char close) {
    // The space is skipped even when the container is not empty, leaving the reader on its first
    // entry. An empty container never reaches Separator, so the depth is lowered here instead.
    SkipSpace();
    if (p_ == end_ || *p_ != close) return false;
    ++p_;
    --depth_;
    return true;
  }

  // After a member or an item: a comma and more to come, or the closing bracket.
  enum class After { More, Closed, Bad };
  After Separator(char close) {
    SkipSpace();
    if (p_ == end_) return After::Bad;
    if (*p_ == ',') {
      ++p_;
      SkipSpace();
      return After::More;
    }
    if (*p_ != close) return After::Bad;
    ++p_;
    --depth_;
    return After::Closed;
  }

  bool Object(json& out) {
    // With a maxDepth of 0, an outer object brings the depth to 1 and is taken; a container inside
    // it brings 2 and fails.
    if (!Enter()) return false;
    ++p_;
    out = json::value_t::object;
    auto& members = out.get_ref<json::object_t&>();
    if (ClosesEmpty('}')) return true;
    std::string key;
    while (true) {
      if (p_ == end_ || *p_ != '"') return false;
      key.clear();
      if (!String(key)) return false;
      SkipSpace();
      if (p_ == end_ || *p_ != ':') return false;
      ++p_;
      SkipSpace();
      // A key given twice keeps its last value, as the library's parser does.
      if (!Value(members[key])) return false;
      if (const After after = Separator('}'); after != After::More) return after == After::Closed;
    }
  }

  bool Array(json& out) {
    if (!Enter()) return false;
    ++p_;
    out = json::value_t::array;
    if (ClosesEmpty(']')) return true;
    // The items gather in a scratch list of this depth, so the array is
    // allocated once at its size (most are short: points, colours).
    std::vector<json>& items = scratch_[static_cast<std::size_t>(depth_ - 1)];
    // In [[1,2],[3]] the outer array gathers in list 0 and the inner ones take turns with list 1,
    // so filling an inner array cannot move the element that Value is writing to. Clearing keeps
    // the capacity for the next array at this depth.
    items.clear();
    while (true) {
      if (!Value(items.emplace_back())) return false;
      if (const After after = Separator(']'); after != After::More) {
        if (after == After::Bad) return false;
        break;
      }
    }
    // Separator has lowered the depth by now, but items was bound before that and still names this
    // array's list.
    auto& array = out.get_ref<json::array_t&>();
    array.reserve(items.size());
    for (json& item : items) array.push_back(std::move(item));
    items.clear();
    return true;
  }

  static bool IsDigit(char c) { return c >= '0' && c <= '9'; }

  // Takes one digit or more; needing at least one is what refuses "1." and "1e+".
  bool Digits() {
    if (p_ == end_ || !IsDigit(*p_)) return false;
    while (p_ != end_ && IsDigit(*p_)) ++p_;
    return true;
  }

  // The library's number grammar and kinds: without a fraction or exponent a
  // number is an unsigned integer, or a signed one when negative; otherwise
  // a double.
  bool Number(json& out) {
    const char* start = p_;
    const bool negative = *p_ == '-';
    if (negative) ++p_;
    if (p_ == end_) return false;
    // A leading zero stands alone: in "012" the scan stops after the 0, and the 1 then fails in
    // Separator or Document.
    if (*p_ == '0') {
      ++p_;
    } else if (!Digits()) {
      return false;
    }
    bool isFloat = false;
    if (p_ != end_ && *p_ == '.') {
      ++p_;
      if (!Digits()) return false;
      isFloat = true;
    }
    if (p_ != end_ && (*p_ == 'e' || *p_ == 'E')) {
      ++p_;
      if (p_ != end_ && (*p_ == '+' || *p_ == '-')) ++p_;
      if (!Digits()) return false;
      isFloat = true;
    }
    if (isFloat) {
      double value = 0.0;
      auto [end, ec] = std::from_chars(start, p_, value);
      if (ec != std::errc() || end != p_ || !std::isfinite(value)) return false;
      out = value;
    } else if (negative) {
      // from_chars takes no minus sign for an unsigned type, so negative text needs the signed
      // one. "-0" comes here too and gives a signed 0.
      json::number_integer_t value = 0;
      auto [end, ec] = std::from_chars(start, p_, value);
      if (ec != std::errc() || end != p_) return false;
      out = value;
    } else {
      // 18446744073709551615 still fits; one more is out of range and returns false.
      json::number_unsigned_t value = 0;
      auto [end, ec] = std::from_chars(start, p_, value);
      if (ec != std::errc() || end != p_) return false;
      out = value;
    }
    return true;
  }

  static int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  }

  // The four hex digits after "\u".
  bool Hex4(std::uint32_t& code) {
    if (end_ - p_ < 4) return false;
    code = 0;
    for (int i = 0; i < 4; ++i) {
      const int d = HexDigit(p_[i]);
      if (d < 0) return false;
      code = code * 16 + static_cast<std::uint32_t>(d);
    }
    p_ += 4;
    return true;
  }

  // Each threshold is the first code point that no longer fits the shorter form. U+20AC takes
  // three bytes: E0|2, 80|02 and 80|2C, which is E2 82 AC.
  static void AppendUtf8(std::string& out, std::uint32_t code) {
    if (code < 0x80) {
      out += static_cast<char>(code);
    } else if (code < 0x800) {
      out += static_cast<char>(0xC0 | (code >> 6));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
      out += static_cast<char>(0xE0 | (code >> 12));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (code >> 18));
      out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    }
  }

  bool Escape(std::string& out) {
    ++p_;  // the backslash
    if (p_ == end_) return false;
    const char c = *p_++;
    switch (c) {
      case '"':
      case '\\':
      case '/':
        out += c;
        return true;
      case 'b':
        out += '\b';
        return true;
      case 'f':
        out += '\f';
        return true;
      case 'n':
        out += '\n';
        return true;
      case 'r':
        out += '\r';
        return true;
      case 't':
        out += '\t';
        return true;
      case 'u':
        break;
      default:
        return false;
    }
    std::uint32_t code = 0;
    if (!Hex4(code)) return false;
    if (code >= 0xDC00 && code <= 0xDFFF) return false;  // a low surrogate alone
    if (code >= 0xD800 && code <= 0xDBFF) {
      std::uint32_t low = 0;
      if (end_ - p_ < 2 || p_[0] != '\\' || p_[1] != 'u') return false;
      p_ += 2;
      if (!Hex4(low) || low < 0xDC00 || low > 0xDFFF) return false;
      code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
    }
    AppendUtf8(out, code);
    return true;
  }

  // One well-formed UTF-8 sequence (no overlong forms, no surrogates, at most
  // U+10FFFF), copied as it stands.
  bool Utf8(std::string& out) {
    const auto byte = [this](std::ptrdiff_t i) { return static_cast<unsigned char>(p_[i]); };
    // String has checked that this byte exists; the following ones are read after the length check
    // below.
    const unsigned char lead = byte(0);
    int length = 0;
    unsigned char low = 0x80, high = 0xBF;  // the second byte's range
    if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      // The narrowed second byte refuses what the lead alone cannot: E0 9F would encode below
      // U+0800, ED A0 a surrogate, F0 8F a value below U+10000 and F4 90 one above U+10FFFF.
      if (lead == 0xE0) low = 0xA0;
      if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      if (lead == 0xF0) low = 0x90;
      if (lead == 0xF4) high = 0x8F;
    } else {
      return false;
    }
    if (end_ - p_ < length) return false;
    if (byte(1) < low || byte(1) > high) return false;
    for (int i = 2; i < length; ++i)
      if (byte(i) < 0x80 || byte(i) > 0xBF) return false;
    out.append(p_, static_cast<std::size_t>(length));
    p_ += length;
    return true;
  }

  // Appends without clearing, so callers pass an empty string.
  bool String(std::string& out) {
    ++p_;  // the opening quote
    const char* run = p_;
    while (true) {
      // Plain printable ASCII is copied in runs.
      while (p_ != end_ && *p_ != '"' && *p_ != '\\' && static_cast<unsigned char>(*p_) >= 0x20 &&
             static_cast<unsigned char>(*p_) < 0x80)
        ++p_;
      out.append(run, p_);
      if (p_ == end_) return false;
      const unsigned char c = static_cast<unsigned char>(*p_);
      if (c == '"') {
        ++p_;
        return true;
      }
      if (c == '\\') {
        if (!Escape(out)) return false;
      } else if (c < 0x20) {
        return false;  // control characters must be escaped
      } else if (!Utf8(out)) {
        return false;
      }
      // Escape and Utf8 have appended their own output; without moving the start, the next append
      // would copy the raw bytes again.
      run = p_;
    }
  }

  const char* p_;
  const char* end_;
  int depth_ = 0;
  int maxDepth_;
  std::vector<std::vector<json>> scratch_;  // one list per depth, never resized
};

}  // namespace

bool ParseJsonText(std::string_view text, json& out, int maxDepth) {
  if (text.size() >= 3 && text.substr(0, 3) == "\xEF\xBB\xBF") return false;
  // maxDepth also fixes how many scratch lists are made up front, whatever the text holds.
  TextReader reader(text, maxDepth);
  return reader.Document(out);
}

}  // namespace engine
