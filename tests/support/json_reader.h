// A strict reader of one JSON document, just enough of JSON to read
// subcheck's report back: it refuses what a JSON reader must refuse,
// unescaped controls and text that isn't UTF-8 among it.
#pragma once

#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <map>
#include <string>
#include <vector>

#include "tools/common/text/utf8.h"

// A JSON value, just enough of it to read the report back.
struct Json {
  // Tells which of the fields below holds the value; the others keep their defaults.
  enum Type { kNull, kBool, kNumber, kString, kArray, kObject } type = kNull;
  bool boolean = false;
  double number = 0;
  std::string string;
  std::vector<Json> array;
  std::map<std::string, Json> object;

  // An absent key gives a shared null value, so lookups can be chained without checks. A value
  // that isn't an object has an empty map and answers the same way, and a missing member looks
  // like an explicit null.
  const Json& operator[](const char* key) const {
    static const Json missing;
    auto it = object.find(key);
    return it == object.end() ? missing : it->second;
  }
  // Unlike the lookup by key, an index past the end throws std::out_of_range.
  const Json& At(size_t i) const { return array.at(i); }
};

// A strict reader of one JSON document; false on anything malformed.
class JsonReader {
 public:
  // Only a reference is kept, so the text must outlive the reader.
  explicit JsonReader(const std::string& text) : text_(text) {}

  // Pass a fresh Json: arrays are appended to and members are added, so old contents would stay.
  // On failure the value may be partly filled.
  bool ReadDocument(Json* value) {
    if (!ReadValue(value)) return false;
    SkipSpace();
    return at_ == text_.size();
  }

 private:
  void SkipSpace() {
    while (at_ < text_.size() && strchr(" \t\r\n", text_[at_])) ++at_;
  }
  // Skips white space even when the character doesn't match, but consumes the character only on a
  // match, so callers can try another one next.
  bool Take(char c) {
    SkipSpace();
    if (at_ < text_.size() && text_[at_] == c) return ++at_, true;
    return false;
  }
  // Moves on only after a full match, which lets ReadValue try one word after another from the
  // same place.
  bool Literal(const char* word) {
    size_t n = strlen(word);
    if (text_.compare(at_, n, word) != 0) return false;
    at_ += n;
    return true;
  }
  bool ReadString(std::string* out) {
    if (!Take('"')) return false;
    while (at_ < text_.size() && text_[at_] != '"') {
      unsigned char c = static_cast<unsigned char>(text_[at_]);
      if (c < 0x20) return false;
      if (c != '\\') {
        char32_t character;
        // Takes one whole UTF-8 character at a time and copies its bytes unchanged; a length of 0
        // means they don't decode, and the document is refused.
        size_t length = zamo::DecodeUtf8At(text_, at_, &character);
        if (length == 0) return false;
        out->append(text_, at_, length);
        at_ += length;
        continue;
      }
      ++at_;
      if (at_ >= text_.size()) return false;
      char e = text_[at_++];
      const char* simple = strchr("\"\\/bfnrt", e);
      if (e == 'u') {
        if (at_ + 4 > text_.size()) return false;
        uint32_t code = static_cast<uint32_t>(strtoul(text_.substr(at_, 4).c_str(), nullptr, 16));
        at_ += 4;
        // Writes the code as one, two or three bytes of UTF-8: 0xE9 becomes C3 A9, and 0x20AC
        // becomes E2 82 AC.
        if (code < 0x80) {
          *out += static_cast<char>(code);
        } else if (code < 0x800) {
          *out += static_cast<char>(0xC0 | (code >> 6));
          *out += static_cast<char>(0x80 | (code & 0x3F));
        } else {
          *out += static_cast<char>(0xE0 | (code >> 12));
          *out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
          *out += static_cast<char>(0x80 | (code & 0x3F));
        }
      } else if (simple) {
        *out += "\"\\/\b\f\n\r\t"[simple - "\"\\/bfnrt"];
      } else {
        return false;
      }
    }
    return Take('"');
  }
  bool ReadValue(Json* value) {
    SkipSpace();
    if (at_ >= text_.size()) return false;
    char c = text_[at_];
    if (c == '{') {
      ++at_;
      value->type = Json::kObject;
      if (Take('}')) return true;
      do {
        std::string key;
        Json member;
        // A comma must be followed by another member, so a trailing comma fails here when
        // ReadString finds no quote.
        if (!ReadString(&key) || !Take(':') || !ReadValue(&member)) return false;
        // A repeated key replaces the earlier value.
        value->object[key] = member;
      } while (Take(','));
      return Take('}');
    }
    if (c == '[') {
      ++at_;
      value->type = Json::kArray;
      if (Take(']')) return true;
      do {
        Json element;
        if (!ReadValue(&element)) return false;
        value->array.push_back(element);
      } while (Take(','));
      return Take(']');
    }
    if (c == '"') {
      value->type = Json::kString;
      return ReadString(&value->string);
    }
    if (Literal("true")) return value->type = Json::kBool, value->boolean = true, true;
    if (Literal("false")) return value->type = Json::kBool, true;
    if (Literal("null")) return value->type = Json::kNull, true;
    char* end = nullptr;
    value->number = strtod(text_.c_str() + at_, &end);
    // strtod leaves `end` at the start when it finds no number, which is how a stray character
    // ends up refused.
    if (end == text_.c_str() + at_) return false;
    value->type = Json::kNumber;
    at_ = static_cast<size_t>(end - text_.c_str());
    return true;
  }

  const std::string& text_;
  size_t at_ = 0;
};
