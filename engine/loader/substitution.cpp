#include "engine/loader/substitution.h"

#include <algorithm>
#include <string_view>

namespace outpost::engine::loader {

View Substitution::Resolve(View v) {
  if (v.env == nullptr || !v->is_string()) return v;
  const std::string& s = v->get_ref<const std::string&>();
  if (s.find("${") == std::string::npos) return v;
  const Env& env = *v.env;
  if (s.size() > 3 && s.starts_with("${") && s.ends_with("}") && s.find('}') == s.size() - 1) {
    auto it = env.params.find(std::string_view(s).substr(2, s.size() - 3));
    if (it != env.params.end()) return Resolve(it->second);
    return v;
  }
  std::string out;
  std::size_t pos = 0;
  while (true) {
    const std::size_t open = s.find("${", pos);
    const std::size_t close = open == std::string::npos ? open : s.find('}', open + 2);
    if (close == std::string::npos) break;
    out.append(s, pos, open - pos);
    const std::string_view name = std::string_view(s).substr(open + 2, close - open - 2);
    auto it = env.params.find(name);
    if (it == env.params.end()) {
      out.append(s, open, close + 1 - open);  // already reported with the template
    } else {
      const View value = Resolve(it->second);
      if (value->is_string()) {
        out += value->get_ref<const std::string&>();
      } else if (value->is_number()) {
        out += value->dump();
      } else {
        reports_.Report(v.loc, "parameter " + std::string(name) + " of template " + env.tmpl +
                                   " is " + json::Kind(*value) + " (at " + value.loc.ToString() +
                                   "); only a string or a number can be put into text");
      }
    }
    pos = close + 1;
  }
  out.append(s, pos, std::string::npos);
  owned_.emplace_back(std::move(out));
  return View{&owned_.back(), v.loc, nullptr};
}

void Substitution::CheckPlaceholders(const Json& j, const Loc& loc, const std::string& tmpl,
                                     const std::vector<std::string>& params) {
  if (j.is_object()) {
    for (auto it = j.begin(); it != j.end(); ++it) {
      CheckPlaceholders(it.value(), loc.Key(it.key()), tmpl, params);
    }
  } else if (j.is_array()) {
    for (std::size_t i = 0; i < j.size(); ++i) CheckPlaceholders(j[i], loc.Index(i), tmpl, params);
  } else if (j.is_string()) {
    const std::string& s = j.get_ref<const std::string&>();
    for (std::size_t open = s.find("${"); open != std::string::npos;
         open = s.find("${", open + 2)) {
      const std::size_t close = s.find('}', open + 2);
      if (close == std::string::npos) {
        reports_.Report(loc, "\"${\" without a closing \"}\"");
        return;
      }
      const std::string param = s.substr(open + 2, close - open - 2);
      if (std::find(params.begin(), params.end(), param) == params.end()) {
        reports_.Report(loc, "${" + param + "} is not a parameter of template " + tmpl);
      }
    }
  }
}

}  // namespace outpost::engine::loader
