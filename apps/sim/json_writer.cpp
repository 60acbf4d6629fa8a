/*
 * Appends JSON text straight to a string, building no tree first. Each value passes through
 * Separate, which puts a comma before every element of an array or object except the first; bit N
 * of a mask records whether depth N already holds one. Key writes its name as such an element and
 * makes the value after it skip the comma. Open and Close move the depth, but the kind of bracket
 * is not checked, so callers must pair their calls.
 */
#include "apps/sim/json_writer.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "engine/engine.h"
#include "platform/number_text.h"

namespace outpost::sim {

void JsonWriter::Separate() {
  if (after_key_) {
    after_key_ = false;
    return;
  }
  const std::uint64_t bit = std::uint64_t{1} << depth_;
  if (filled_ & bit) out_ += ',';
  filled_ |= bit;
}

JsonWriter& JsonWriter::Open(char bracket) {
  Separate();
  // Deeper than the mask can follow is a writer used wrongly, not a bad script.
  if (depth_ + 1 >= 64) throw engine::ProgrammingError("JSON nested too deep for the writer");
  ++depth_;
  // An earlier sibling may have left this bit set: in [[1],[2]] the second inner array would
  // otherwise begin with a comma.
  filled_ &= ~(std::uint64_t{1} << depth_);
  out_ += bracket;
  return *this;
}

JsonWriter& JsonWriter::Close(char bracket) {
  if (depth_ == 0) throw engine::ProgrammingError("JSON closed more than opened");
  --depth_;
  out_ += bracket;
  return *this;
}

JsonWriter& JsonWriter::BeginObject() {
  return Open('{');
}
JsonWriter& JsonWriter::EndObject() {
  return Close('}');
}
JsonWriter& JsonWriter::BeginArray() {
  return Open('[');
}
JsonWriter& JsonWriter::EndArray() {
  return Close(']');
}

JsonWriter& JsonWriter::Key(std::string_view name) {
  String(name);
  out_ += ':';
  after_key_ = true;
  return *this;
}

JsonWriter& JsonWriter::String(std::string_view text) {
  Separate();
  out_ += '"';
  for (char c : text) {
    switch (c) {
      case '"':
        out_ += "\\\"";
        break;
      case '\\':
        out_ += "\\\\";
        break;
      case '\n':
        out_ += "\\n";
        break;
      case '\r':
        out_ += "\\r";
        break;
      case '\t':
        out_ += "\\t";
        break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", static_cast<unsigned>(c));
          out_ += buf;
        } else {
          out_ += c;
        }
    }
  }
  out_ += '"';
  return *this;
}

JsonWriter& JsonWriter::Int(std::int64_t value) {
  Separate();
  char buf[24];
  out_.append(buf, numtext::WriteInt(value, buf));
  return *this;
}

JsonWriter& JsonWriter::Float(float value) {
  Separate();
  char buf[numtext::kMaxShortest];
  const std::size_t n = numtext::WriteShortest(value, buf);
  const bool finite = std::isfinite(value);
  // JSON has no number for infinity or NaN, so their text is written as a string.
  if (!finite) out_ += '"';
  out_.append(buf, n);
  if (!finite) out_ += '"';
  return *this;
}

JsonWriter& JsonWriter::Time(double value) {
  Separate();
  char buf[40];
  if (value == std::floor(value) && std::fabs(value) < 1e15) {
    std::snprintf(buf, sizeof buf, "%.1f", value);
    out_ += buf;
    return *this;
  }
  // Finds the fewest digits that read back as the same double: 0.1 stops at one digit, and 17 are
  // enough for any finite value.
  for (int precision = 1; precision <= 17; ++precision) {
    std::snprintf(buf, sizeof buf, "%.*g", precision, value);
    if (std::strtod(buf, nullptr) == value) break;
  }
  const std::string_view text(buf);
  out_ += text;
  // Keeps large whole numbers looking like floats: 1234567890123456 comes out of the loop without
  // a point and gets ".0".
  if (text.find_first_of(".en") == std::string_view::npos) out_ += ".0";
  return *this;
}

JsonWriter& JsonWriter::Bool(bool value) {
  Separate();
  out_ += value ? "true" : "false";
  return *this;
}

JsonWriter& JsonWriter::Null() {
  Separate();
  out_ += "null";
  return *this;
}

}  // namespace outpost::sim
