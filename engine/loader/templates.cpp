/*
 * Keeps named template definitions and turns an instance into a view of the stored object together
 * with an environment holding its arguments. Load fills the map, and a definition with problems
 * stays in it marked as not ok, so Enter can refuse its instances without a second message. Each
 * successful Enter pushes the name on the expansion stack, and the caller must match it with one
 * Leave once the object is loaded.
 */
#include "engine/loader/templates.h"

#include <algorithm>

namespace outpost::engine::loader {

namespace {

bool IsParamName(const std::string& s) {
  return !s.empty() && s.find_first_of(" \t\n\r${}") == std::string::npos;
}

}  // namespace

void Templates::Load(const View& definitions) {
  if (!values_.ExpectObject(definitions)) return;
  values_.ForEachMember(definitions, [&](const std::string& name, const View& def) {
    if (auto known = templates_.find(name); known != templates_.end()) {
      values_.Report(def.loc, "template " + name + " is already defined in " + known->second.file);
      return;
    }
    // The entry is made before the checks, so a broken definition still holds its name: the first
    // one wins, and its instances are not reported as unknown.
    Template& t = templates_[name];
    t.file = def.loc.file();
    if (!values_.ExpectObject(def)) {
      t.ok = false;
      return;
    }
    values_.CheckKeys(def, {"params", "object"});
    if (auto params = values_.Member(def, "params")) LoadParams(*params, t);
    auto object = values_.Member(def, "object");
    if (!object) {
      values_.Report(def.loc, "template " + name + " has no \"object\"");
      t.ok = false;
    } else if (!values_.ExpectObject(*object)) {
      t.ok = false;
    } else {
      // Only the pointer is kept, so the parsed JSON must outlive the instances made from it.
      t.object = object->json;
      substitution_.CheckPlaceholders(*t.object, object->loc, name, t.params);
    }
  });
}

void Templates::LoadParams(const View& params, Template& t) {
  if (!values_.ExpectArray(params)) {
    t.ok = false;
    return;
  }
  for (std::size_t i = 0; i < params->size(); ++i) {
    const View p = values_.Element(params, i);
    auto s = values_.ReadString(p);
    if (!s) {
      t.ok = false;
    } else if (!IsParamName(*s)) {
      values_.Report(p.loc, "a parameter name is a word without spaces, $, { or }");
      t.ok = false;
    } else if (std::find(t.params.begin(), t.params.end(), *s) != t.params.end()) {
      values_.Report(p.loc, "parameter " + *s + " is listed twice");
      t.ok = false;
    } else {
      t.params.push_back(*s);
    }
  }
}

std::optional<View> Templates::Enter(const View& v) {
  values_.CheckKeys(v, {"use", "with"});
  // Dereferenced without a test: the caller passes only objects that have "use".
  const View use = *values_.Member(v, "use");
  auto name = values_.ReadString(use);
  if (!name) return std::nullopt;
  auto found = templates_.find(*name);
  if (found == templates_.end()) {
    values_.Report(use.loc, "no template named " + *name);
    return std::nullopt;
  }
  const Template& t = found->second;
  if (!t.ok) return std::nullopt;  // its own problems are reported already
  // If A uses B and B uses A, the stack holds A, B and the message ends "A uses B uses A".
  if (std::find(expanding_.begin(), expanding_.end(), *name) != expanding_.end()) {
    std::string chain;
    for (const std::string& n : expanding_) chain += n + " uses ";
    values_.Report(use.loc, "templates use each other in a circle: " + chain + *name);
    return std::nullopt;
  }
  Env& env = envs_.emplace_back();
  env.tmpl = *name;
  auto with = values_.Member(v, "with");
  if (with && values_.ExpectObject(*with)) {
    for (auto it = with->json->begin(); it != with->json->end(); ++it) {
      const Loc at = with->loc.Key(it.key());
      if (std::find(t.params.begin(), t.params.end(), it.key()) == t.params.end()) {
        values_.Report(at, "template " + *name + " has no parameter " + it.key());
      } else {
        // The argument keeps the environment of the place that wrote it, so a "${P}" inside it
        // means the caller's P, not this template's.
        env.params.emplace(it.key(), View{&it.value(), at, with->env});
      }
    }
  }
  bool complete = true;
  for (const std::string& p : t.params) {
    if (env.params.count(p) == 0) {
      values_.Report(with ? with->loc : v.loc, "template " + *name + " needs parameter " + p);
      complete = false;
    }
  }
  if (!complete) return std::nullopt;
  // Pushed after the last refusal, so an instance that was refused needs no Leave.
  expanding_.push_back(*name);
  return View{t.object, v.loc.Into(*name, t.file), &env};
}

}  // namespace outpost::engine::loader
