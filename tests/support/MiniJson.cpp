/*
 * A recursive descent over one string: the next character picks the method for a value, and arrays
 * and objects call back for their parts. All methods share one cursor and do not wind it back
 * after a failed value, so the first failure ends the whole parse. Values are filled in place and
 * rely on starting out fresh, and the caller gets the result only if the text was used up to its
 * end.
 */
#include "MiniJson.h"

#include <cctype>
#include <cstdlib>

namespace velunor::test {

namespace {

class Reader {
 public:
  explicit Reader(const std::string& text) : s_(text) {}

  bool Document(JsonValue& value) {
    if (!Value(value)) return false;
    Blanks();
    return at_ == s_.size();
  }

 private:
  void Blanks() {
    while (at_ < s_.size() && (s_[at_] == ' ' || s_[at_] == '\t' || s_[at_] == '\n' || s_[at_] == '\r')) ++at_;
  }
  // Moves the cursor only on a match, which lets Value try one word after another. Near the end of
  // the text compare sees a shorter piece, which simply differs.
  bool Literal(const char* word) {
    const std::string w(word);
    if (s_.compare(at_, w.size(), w) != 0) return false;
    at_ += w.size();
    return true;
  }

  bool Value(JsonValue& v) {
    Blanks();
    if (at_ >= s_.size()) return false;
    const char c = s_[at_];
    if (c == '{') return Object(v);
    if (c == '[') return Array(v);
    if (c == '"') {
      v.kind = JsonValue::Kind::String;
      return String(v.text);
    }
    if (Literal("true")) { v.kind = JsonValue::Kind::Bool; v.boolean = true; return true; }
    // The flag and, for null, the kind keep their defaults, so v must be newly made.
    if (Literal("false")) { v.kind = JsonValue::Kind::Bool; return true; }
    if (Literal("null")) return true;
    return Number(v);
  }

  bool Number(JsonValue& v) {
    const std::size_t start = at_;
    if (at_ < s_.size() && s_[at_] == '-') ++at_;
    while (at_ < s_.size() && (std::isdigit(static_cast<unsigned char>(s_[at_])) || s_[at_] == '.' ||
                               s_[at_] == 'e' || s_[at_] == 'E' || s_[at_] == '+' || s_[at_] == '-')) {
      ++at_;
    }
    // The first test also keeps the index from going below zero. The last character must be a
    // digit, so "-", "1." and "2e" fail while "1.5e3" gives 1500.
    if (at_ == start || !std::isdigit(static_cast<unsigned char>(s_[at_ - 1]))) return false;
    v.kind = JsonValue::Kind::Number;
    v.number = std::strtod(s_.substr(start, at_ - start).c_str(), nullptr);
    return true;
  }

  // Four hex digits reach 0xFFFF at most, so three bytes are enough: 0x20AC becomes E2 82 AC.
  static void PutUtf8(std::string& out, unsigned code) {
    if (code < 0x80) {
      out += static_cast<char>(code);
    } else if (code < 0x800) {
      out += static_cast<char>(0xC0 | (code >> 6));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
      out += static_cast<char>(0xE0 | (code >> 12));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    }
  }

  // Appends to out, which must be empty, and expects the cursor on the opening quote. Running out
  // of text before the closing quote is a failure.
  bool String(std::string& out) {
    ++at_;   // the opening quote
    while (at_ < s_.size()) {
      const auto c = static_cast<unsigned char>(s_[at_++]);
      if (c == '"') return true;
      // Control characters must be escaped. Because c is unsigned, UTF-8 bytes from 0x80 up are
      // not taken for negative values and pass through unchanged.
      if (c < 0x20) return false;
      if (c != '\\') {
        out += static_cast<char>(c);
        continue;
      }
      if (at_ >= s_.size()) return false;
      const char e = s_[at_++];
      switch (e) {
        case '"': case '\\': case '/': out += e; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'u': {
          if (at_ + 4 > s_.size()) return false;
          char* end = nullptr;
          const std::string hex = s_.substr(at_, 4);
          const unsigned code = static_cast<unsigned>(std::strtoul(hex.c_str(), &end, 16));
          // strtoul stops at the first character that is not a hex digit: "12G4" leaves end after
          // two characters and is refused.
          if (end != hex.c_str() + 4) return false;
          at_ += 4;
          PutUtf8(out, code);
          break;
        }
        default: return false;
      }
    }
    return false;
  }

  bool Array(JsonValue& v) {
    v.kind = JsonValue::Kind::Array;
    ++at_;
    Blanks();
    // The empty array is settled before the loop, so a comma must be followed by an item and
    // "[1,]" fails.
    if (at_ < s_.size() && s_[at_] == ']') { ++at_; return true; }
    for (;;) {
      JsonValue item;
      if (!Value(item)) return false;
      v.items.push_back(std::move(item));
      Blanks();
      if (at_ >= s_.size()) return false;
      if (s_[at_] == ']') { ++at_; return true; }
      if (s_[at_++] != ',') return false;
    }
  }

  bool Object(JsonValue& v) {
    v.kind = JsonValue::Kind::Object;
    ++at_;
    Blanks();
    if (at_ < s_.size() && s_[at_] == '}') { ++at_; return true; }
    for (;;) {
      Blanks();
      std::string name;
      if (at_ >= s_.size() || s_[at_] != '"' || !String(name)) return false;
      Blanks();
      if (at_ >= s_.size() || s_[at_++] != ':') return false;
      JsonValue member;
      if (!Value(member)) return false;
      // emplace keeps the first member of a name and reports false for the second.
      if (!v.members.emplace(name, std::move(member)).second) return false;   // no duplicates
      Blanks();
      if (at_ >= s_.size()) return false;
      if (s_[at_] == '}') { ++at_; return true; }
      if (s_[at_++] != ',') return false;
    }
  }

  const std::string& s_;
  std::size_t at_ = 0;
};

}  // namespace

// The text "null" gives a value of kind Null, whereas a failed parse gives no value at all.
std::optional<JsonValue> ParseJson(const std::string& text) {
  JsonValue value;
  if (!Reader(text).Document(value)) return std::nullopt;
  return value;
}

}  // namespace velunor::test
