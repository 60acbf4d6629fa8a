// The scalars a script sets and checks: a component's field or a stored value, read from the
// script's text, compared and printed one way for `set`, `expect Component.FIELD` and
// `expect store`.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "engine/store/staged_store.h"
#include "platform/component.h"

namespace outpost::sim {

class JsonWriter;

enum class Op { kEq, kNe, kLt, kLe, kGt, kGe };

/// == != < <= > >=
std::optional<Op> ParseOp(std::string_view text);
inline bool Orders(Op op) {
  return op != Op::kEq && op != Op::kNe;
}

/// The alternatives in the order of the kinds below.
using Value = std::variant<std::int32_t, float, bool, std::string>;
enum class Kind { kInt, kFloat, kBool, kText };

/// Null for a reference field (an object or a component), which has no scalar value.
std::optional<Kind> KindOf(FieldType type);
Kind KindOf(const engine::StoredValue& value);

Value Read(const FieldInfo& field);
Value Read(const engine::StoredValue& value);
/// `field` is of the value's kind.
void Write(const FieldInfo& field, const Value& value);

/// The whole text as a value of `kind`: a 32-bit integer, a float (NaN and infinities too),
/// true or false, or a text in double quotes with JSON escapes.
std::optional<Value> Parse(Kind kind, std::string_view text);

/// Exact comparison of two values of one kind, with NaN equal to NaN so that an expected "NaN"
/// can be checked. Flags and texts are only equal or not: an order on them does not hold.
bool Holds(Op op, const Value& got, const Value& want);
/// Numbers of the dump, as JSON reads them.
bool Holds(Op op, double got, double want);

/// As the dump prints it.
void WriteJson(JsonWriter& json, const Value& value);
/// A scalar field, without copying its text.
void WriteJson(JsonWriter& json, const FieldInfo& field);
std::string ToJson(const Value& value);

/// Where a value is read: each says in its own words what the text should have been.
enum class Use { kSet, kExpect, kStored };
/// The message for `text` that is not a value of `kind` for `name` (or, to expect, a flag or
/// a text with an order).
std::string BadValue(Use use, Kind kind, std::string_view name, std::string_view text);

}  // namespace outpost::sim
