/*
 * Brings script text, component fields and stored values to one Value type, so that they are set,
 * compared and printed alike wherever they come from. KindOf gives the kind to Parse the text as,
 * and BadValue words the refusal when that fails. The parsed value then goes to Write, or to Holds
 * beside what Read returns. Fields are reached through an untyped address, so the casts rely on
 * the field's declared type and on the kind having been taken from it. Nothing is kept between
 * calls.
 */
#include "apps/sim/values.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "apps/sim/json_writer.h"
#include "engine/engine.h"
#include "platform/number_text.h"

namespace outpost::sim {

// The operator must be the whole text, so "=" or an operator with a space beside it gives no
// value.
std::optional<Op> ParseOp(std::string_view text) {
  if (text == "==") return Op::kEq;
  if (text == "!=") return Op::kNe;
  if (text == "<") return Op::kLt;
  if (text == "<=") return Op::kLe;
  if (text == ">") return Op::kGt;
  if (text == ">=") return Op::kGe;
  return std::nullopt;
}

// Ask this before calling Read on a field: the types that end in nullopt here are those for which
// Read throws.
std::optional<Kind> KindOf(FieldType type) {
  switch (type) {
    case FieldType::kInt:
      return Kind::kInt;
    case FieldType::kFloat:
      return Kind::kFloat;
    case FieldType::kBool:
      return Kind::kBool;
    case FieldType::kText:
      return Kind::kText;
    default:
      return std::nullopt;
  }
}

// Whatever is not an integer counts as a float, and Read for a stored value splits the two the
// same way. A new stored type would have to be added to both.
Kind KindOf(const engine::StoredValue& value) {
  return value.type == engine::StoredValue::Type::kInt ? Kind::kInt : Kind::kFloat;
}

Value Read(const FieldInfo& field) {
  switch (field.type) {
    case FieldType::kInt:
      return *static_cast<const std::int32_t*>(field.address);
    case FieldType::kFloat:
      return *static_cast<const float*>(field.address);
    case FieldType::kBool:
      return *static_cast<const bool*>(field.address);
    case FieldType::kText:
      return *static_cast<const std::string*>(field.address);
    default:
      throw engine::ProgrammingError("a reference field has no scalar value");
  }
}

Value Read(const engine::StoredValue& value) {
  if (value.type == engine::StoredValue::Type::kInt) return value.i;
  return value.f;
}

// The cast follows the alternative held in `value`, and `field.type` is not consulted. A value of
// another kind would be written over memory of the wrong type, so parse the text with the field's
// own KindOf first.
void Write(const FieldInfo& field, const Value& value) {
  std::visit(
      [&](const auto& v) {
        using T = std::decay_t<decltype(v)>;
        *static_cast<T*>(field.address) = v;
      },
      value);
}

std::optional<Value> Parse(Kind kind, std::string_view text) {
  switch (kind) {
    case Kind::kInt:
      if (auto v = numtext::ParseInt(text)) return *v;
      return std::nullopt;
    case Kind::kFloat:
      if (auto v = numtext::ParseFloat(text)) return *v;
      return std::nullopt;
    case Kind::kBool:
      if (text == "true" || text == "false") return text == "true";
      return std::nullopt;
    case Kind::kText:
      try {
        // The JSON parser decodes the escapes and demands the double quotes. A bare 5 is valid
        // JSON but no string, and a bare word throws; both end in nullopt.
        nlohmann::json value = nlohmann::json::parse(text);
        if (value.is_string()) return value.get<std::string>();
      } catch (const nlohmann::json::exception&) {
      }
      return std::nullopt;
  }
  return std::nullopt;
}

namespace {

template <class T>
bool Compare(Op op, const T& got, const T& want) {
  switch (op) {
    case Op::kEq:
      return got == want;
    case Op::kNe:
      return !(got == want);
    case Op::kLt:
      return got < want;
    case Op::kLe:
      return got <= want;
    case Op::kGt:
      return got > want;
    case Op::kGe:
      return got >= want;
  }
  return false;
}

}  // namespace

bool Holds(Op op, const Value& got, const Value& want) {
  // The kinds have to match before anything is compared, because the std::get calls below take the
  // alternative of `got` out of `want`.
  if (got.index() != want.index()) throw engine::ProgrammingError("values of two kinds compared");
  if (const float* g = std::get_if<float>(&got)) {
    const float w = std::get<float>(want);
    // Two NaNs satisfy == and fail !=; a NaN beside a number satisfies only !=. No order holds
    // with a NaN, so even <= fails between two of them.
    if (std::isnan(*g) || std::isnan(w)) {
      const bool same = std::isnan(*g) && std::isnan(w);
      return op == Op::kEq ? same : op == Op::kNe ? !same : false;
    }
    // Both sides are floats, so an expected 0.1 was rounded just as the field was and can match
    // exactly. Compared as doubles, 0.1f and 0.1 would differ.
    return Compare(op, *g, w);
  }
  // Without this, C++ would order them: true >= true and "a" < "b" would both hold.
  if (Orders(op) && (std::holds_alternative<bool>(got) || std::holds_alternative<std::string>(got)))
    return false;
  return std::visit(
      [&](const auto& g) { return Compare(op, g, std::get<std::decay_t<decltype(g)>>(want)); },
      got);
}

// Plain double comparison, without the NaN rule above: here NaN == NaN does not hold.
bool Holds(Op op, double got, double want) {
  return Compare(op, got, want);
}

// The cases are positions in the Value variant, with text as the default. If its alternatives
// change order, these numbers must follow, or std::get throws.
void WriteJson(JsonWriter& json, const Value& value) {
  switch (value.index()) {
    case 0:
      json.Int(std::get<std::int32_t>(value));
      break;
    case 1:
      json.Float(std::get<float>(value));
      break;
    case 2:
      json.Bool(std::get<bool>(value));
      break;
    default:
      json.String(std::get<std::string>(value));
  }
}

// Only a text takes the short way past Read, which would copy the string. A reference field goes
// to Read and throws there.
void WriteJson(JsonWriter& json, const FieldInfo& field) {
  if (field.type == FieldType::kText) {
    json.String(*static_cast<const std::string*>(field.address));
  } else {
    WriteJson(json, Read(field));
  }
}

std::string ToJson(const Value& value) {
  std::string out;
  JsonWriter json(out);
  WriteJson(json, value);
  return out;
}

// To expect, the messages for flags and texts name the operators instead of the text received,
// because a well-formed value with < also ends here. A bad text is quoted as it stands, since it
// may bring its own double quotes, while the other kinds get single quotes: "x is a 32-bit
// integer, got 'abc'".
std::string BadValue(Use use, Kind kind, std::string_view name, std::string_view text) {
  const std::string quoted = "'" + std::string(text) + "'";
  std::string what;
  switch (kind) {
    case Kind::kInt:
      what = use == Use::kStored ? " is stored as an integer, got " : " is a 32-bit integer, got ";
      return std::string(name) + what + quoted;
    case Kind::kFloat:
      what = use == Use::kStored ? " is stored as a float, got " : " is a 32-bit float, got ";
      return std::string(name) + what + quoted;
    case Kind::kBool:
      if (use == Use::kExpect)
        return std::string(name) + " is compared with == or != to true or false";
      return std::string(name) + " is true or false, got " + quoted;
    case Kind::kText:
      if (use == Use::kExpect)
        return std::string(name) + " is a text: == or != and a text in double quotes";
      return std::string(name) + " is a text, written in double quotes, got " + std::string(text);
  }
  return {};
}

}  // namespace outpost::sim
