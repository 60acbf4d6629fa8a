// The `expect` command: each form is one row of the table below; anything else names a
// component's field.
#include <charconv>
#include <nlohmann/json.hpp>

#include "apps/sim/json_writer.h"
#include "apps/sim/step.h"
#include "apps/sim/values.h"

namespace outpost::sim {

namespace {

using Step = Runner::Step;

// Returns a reference, so the forms need no null check. A missing object refuses the line as one
// that cannot be checked; Expected is kept for a check that was made and failed.
engine::Node& ObjectNamed(Step& step, std::string_view name) {
  engine::Node* node = step.session().scene().Find(name);
  if (node == nullptr) Refuse("no object '" + std::string(name) + "'");
  return *node;
}

// active OBJECT, !active OBJECT
void Active(Step& step, std::string_view form) {
  const std::string_view name = step.Word();
  const engine::Node& node = ObjectNamed(step, name);
  if (!step.rest.empty()) Refuse("unexpected text: " + std::string(step.rest));
  // One comparison serves both forms: the right-hand side is true for "active" and false for
  // "!active".
  if (node.active() != (form == "active")) {
    Expected(std::string(form) + " " + std::string(name), node.active() ? "active" : "not active");
  }
}

// text OBJECT == "TEXT" (or !=)
void Text(Step& step, std::string_view) {
  const std::string_view name = step.Word();
  const engine::Node& node = ObjectNamed(step, name);
  if (node.label() == nullptr) Refuse(std::string(name) + " has no label");
  const std::string_view op_text = step.Word();
  const auto op = ParseOp(op_text);
  // Read from `rest` and not with Word, so the quoted text may contain blanks.
  const auto want = Parse(Kind::kText, step.rest);
  // Texts are only equal or not, so the ordering operators are turned down along with a malformed
  // line.
  if (!op || Orders(*op) || !want) Refuse("expect text OBJECT == \"TEXT\" (or !=)");
  const Value got = node.label()->text();
  if (!Holds(*op, got, *want)) {
    Expected("text " + std::string(name) + " " + std::string(op_text) + " " + ToJson(*want),
             ToJson(got));
  }
}

// store KEY OP VALUE, !store KEY: what a restart would read.
void Store(Step& step, std::string_view form) {
  const std::string_view key = step.Word();
  if (key.empty()) Refuse("expect " + std::string(form) + " needs a key");
  const auto& committed = step.store().committed();
  const auto it = committed.find(key);
  // The negated form takes no operator or value; finding the key at all is what fails it.
  if (form == "!store") {
    if (!step.rest.empty()) Refuse("unexpected text: " + std::string(step.rest));
    if (it != committed.end()) Expected("no stored " + std::string(key), ToJson(Read(it->second)));
    return;
  }
  const std::string_view op_text = step.Word();
  const auto op = ParseOp(op_text);
  if (!op || step.rest.empty()) Refuse("expect store KEY OP VALUE");
  const std::string what =
      "store " + std::string(key) + " " + std::string(op_text) + " " + std::string(step.rest);
  // The missing key has to be reported before VALUE is parsed, because the kind of the stored
  // value decides how VALUE is read.
  if (it == committed.end()) Expected(what, "no such key");
  const Kind kind = KindOf(it->second);
  const auto want = Parse(kind, step.rest);
  if (!want) Refuse(BadValue(Use::kStored, kind, key, step.rest));
  const Value got = Read(it->second);
  if (!Holds(*op, got, *want)) Expected(what, ToJson(got));
}

// A token that must index an array: digits without a leading zero, within the index range.
std::size_t ArrayIndex(std::string_view pointer, const std::string& token) {
  // "0" and "12" pass; an empty token, "-1", "1a" and "01" are refused.
  const bool digits = !token.empty() && token.find_first_not_of("0123456789") == std::string::npos;
  if (!digits || (token.size() > 1 && token[0] == '0')) {
    Refuse("bad JSON pointer " + std::string(pointer) + ": '" + token + "' is not an array index");
  }
  std::size_t index = 0;
  const auto [end, error] = std::from_chars(token.data(), token.data() + token.size(), index);
  // The token is all digits by now, so what is left to fail is a number too big for size_t.
  if (error != std::errc{} || end != token.data() + token.size()) {
    Refuse("bad JSON pointer " + std::string(pointer) + ": '" + token +
           "' is too large for an array index");
  }
  return index;
}

// Where `pointer` (checked to be well formed) leads in `json`, or null when nothing is there.
// Walked here so that a token that cannot index an array refuses the line.
const nlohmann::json* Find(const nlohmann::json& json, std::string_view pointer) {
  const nlohmann::json* at = &json;
  // Drops the leading slash, so "/ads/0" is walked as "ads" and then "0". A bare "/" leaves one
  // empty token, which looks up the empty key.
  std::string_view left = pointer.substr(1);
  while (true) {
    const std::size_t slash = left.find('/');
    std::string token;
    // On the last token `slash` is npos, the largest size, so the loop runs to the end of the
    // text.
    for (std::size_t i = 0; i < left.size() && i < slash; ++i) {
      if (left[i] == '~') {
        // "~1" stands for a slash and "~0" for a tilde: "a~1b" becomes the key "a/b". Reading the
        // next character without a bounds check relies on the caller having checked the pointer's
        // form.
        token += left[++i] == '1' ? '/' : '~';
      } else {
        token += left[i];
      }
    }
    if (at->is_object()) {
      const auto it = at->find(token);
      if (it == at->end()) return nullptr;
      at = &*it;
    } else if (at->is_array()) {
      // A token that is no index refuses the line, while an index past the end only means that
      // nothing is there, which the caller reports as a failed check.
      const std::size_t index = ArrayIndex(pointer, token);
      if (index >= at->size()) return nullptr;
      at = &(*at)[index];
    } else {
      // A number, text, flag or null has nothing below it to step into.
      return nullptr;
    }
    if (slash == std::string_view::npos) return at;
    left.remove_prefix(slash + 1);
  }
}

// at /JSON/POINTER OP JSON: anything in the dump.
void At(Step& step, std::string_view) {
  // Taken as a word, so a key with a blank in it cannot be reached this way. The wanted JSON is
  // the rest of the line and may contain blanks.
  const std::string_view pointer = step.Word();
  const std::string_view op_text = step.Word();
  const auto op = ParseOp(op_text);
  if (pointer.empty() || pointer.front() != '/' || !op || step.rest.empty()) {
    Refuse("expect at /JSON/POINTER OP JSON");
  }
  nlohmann::json want;
  try {
    want = nlohmann::json::parse(step.rest);
    nlohmann::json::json_pointer{std::string(pointer)};  // only its checks of ~0 and ~1
  } catch (const nlohmann::json::exception& e) {
    Refuse(std::string("bad JSON: ") + e.what());
  }
  const nlohmann::json dump = nlohmann::json::parse(step.runner.Dump());
  const std::string what =
      "at " + std::string(pointer) + " " + std::string(op_text) + " " + std::string(step.rest);
  // Points into `dump`, which therefore has to stay alive until the comparison and the message are
  // done.
  const nlohmann::json* got = Find(dump, pointer);
  if (got == nullptr) Expected(what, "nothing there");
  bool holds;
  if (!Orders(*op)) {
    // Works for any JSON value, whole arrays and objects included. With !=, equal values give true
    // == false, so the check fails. Numbers compare by value, so 5 equals 5.0.
    holds = (*got == want) == (*op == Op::kEq);
  } else if (got->is_number() && want.is_number()) {
    holds = Holds(*op, got->get<double>(), want.get<double>());
  } else {
    Refuse("only numbers can be ordered");
  }
  if (!holds) Expected(what, got->dump());
}

// Component.FIELD OP VALUE
void Field(Step& step, std::string_view form) {
  // The fallback for a first word that is no row of the table. Without a dot it cannot name a
  // field either, and is refused as an unknown form.
  std::string_view name;
  const engine::ComponentEntry* entry = step.ComponentOf(form, name);
  if (entry == nullptr) Refuse("unknown expect form '" + std::string(form) + "'");
  const FieldInfo* field = entry->Field(name);
  if (field == nullptr) Refuse("no field " + std::string(form));
  const auto kind = KindOf(field->type);
  if (!kind) Refuse(std::string(form) + " is a reference");
  const std::string_view op_text = step.Word();
  const auto op = ParseOp(op_text);
  if (!op || step.rest.empty()) Refuse("expect " + std::string(form) + " OP VALUE");
  const std::string what =
      std::string(form) + " " + std::string(op_text) + " " + std::string(step.rest);
  const auto want = Parse(*kind, step.rest);
  const bool ordered = *kind == Kind::kInt || *kind == Kind::kFloat;
  // Flags and texts can be compared for equality only, so ordering them gets the same refusal as a
  // value that does not parse.
  if (!want || (Orders(*op) && !ordered)) Refuse(BadValue(Use::kExpect, *kind, form, step.rest));
  const Value got = Read(*field);
  if (!Holds(*op, got, *want)) Expected(what, ToJson(got));
}

// A row of the table. The handler is given the form's name because two forms can share one
// handler, which tells them apart by it.
struct Form {
  std::string_view name;
  void (*check)(Step& step, std::string_view form);
};

constexpr Form kForms[] = {
    {"active", Active}, {"!active", Active}, {"text", Text},
    {"store", Store},   {"!store", Store},   {"at", At},
};

}  // namespace

// The table is tried first. None of its names contains a dot, so it cannot hide a component's
// field.
void Expect(Step& step) {
  const std::string_view form = step.Word();
  for (const Form& row : kForms) {
    if (row.name == form) return row.check(step, form);
  }
  Field(step, form);
}

}  // namespace outpost::sim
