/*
 * Turns the names that point at objects, clips, components and products into pointers, in two
 * phases. While the objects load, AddTarget and AddButton only queue a name with its place.
 * Resolve then works through both queues, looking targets up directly and handing each button text
 * to Parse. A failed lookup is reported through the shared Values and leaves that target or action
 * out, so one pass can report many bad names.
 */
#include "engine/loader/actions.h"

#include <algorithm>
#include <sstream>

namespace outpost::engine::loader {

namespace {

// Splits at runs of whitespace, so extra spaces do not matter: " play  PANEL SHOW" gives three
// words. Blank text gives none, which Parse then refuses as an unknown action.
std::vector<std::string> Words(std::string_view s) {
  std::vector<std::string> out;
  std::istringstream in{std::string(s)};
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

}  // namespace

Node* FindObject(Scene& scene, Values& values, const std::string& name, const Loc& loc) {
  Node* node = scene.Find(name);
  if (node == nullptr) values.Report(loc, "no object named " + name);
  return node;
}

bool CheckClips(Values& values, Node& node, std::span<const std::string_view> clips, const Loc& loc,
                const std::string& why) {
  Animator* animator = node.animator();
  // Without an animator one problem stands for the whole list. This refuses even an empty `clips`,
  // so a caller that needs no clips has to skip the call.
  if (animator == nullptr) {
    values.Report(loc, "object " + node.name() + " has no clips, and " + why + " plays some");
    return false;
  }
  bool ok = true;
  // No early return here, so each missing clip gets its own problem.
  for (std::string_view clip : clips) {
    if (animator->Find(clip) == nullptr) {
      values.Report(loc, "object " + node.name() + " has no clip " + std::string(clip) +
                             ", which " + why + " plays");
      ok = false;
    }
  }
  return ok;
}

void Actions::AddTarget(Node& owner, std::size_t clip, std::size_t track, std::string name,
                        Loc loc) {
  // Indices are kept rather than a pointer to the track, so the clip and track lists may still
  // grow before Resolve. The owner itself must stay where it is.
  targets_.push_back({&owner, clip, track, std::move(name), std::move(loc)});
}

void Actions::AddButton(engine::Button& button, std::vector<std::pair<std::string, Loc>> actions) {
  buttons_.push_back({&button, std::move(actions)});
}

// Call it once: the queues are not emptied, so a second run would append the button actions again.
void Actions::Resolve() {
  for (const PendingTarget& t : targets_) {
    if (Node* node = FindObject(scene_, values_, t.name, t.loc)) {
      t.owner->animator()->clips[t.clip].tracks[t.track].target = node;
    }
  }
  for (PendingActions& pending : buttons_) {
    for (const auto& [text, loc] : pending.actions) {
      if (auto action = Parse(text, loc)) pending.button->actions.push_back(*action);
    }
  }
}

std::optional<Action> Actions::Parse(const std::string& text, const Loc& loc) {
  const std::vector<std::string> words = Words(text);
  Action action;
  if (words.size() == 1 && words[0].find('.') != std::string::npos) {
    // Cuts at the first dot: "Clicker.BUY" has it at 7, giving type "Clicker" and operation "BUY".
    const std::size_t dot = words[0].find('.');
    const std::string type = words[0].substr(0, dot);
    const std::string op = words[0].substr(dot + 1);
    ComponentEntry* entry = registry_.Find(type);
    if (entry == nullptr) {
      values_.Report(loc, "no component named " + type);
      return std::nullopt;
    }
    action.operation = entry->Operation(op);
    if (action.operation == nullptr) {
      values_.Report(loc, "component " + type + " has no operation " + op);
      return std::nullopt;
    }
    action.kind = Action::Kind::kOperation;
    action.component = entry->component;
    return action;
  }
  if (words.size() == 2 && (words[0] == "show" || words[0] == "hide")) {
    action.kind = words[0] == "show" ? Action::Kind::kShow : Action::Kind::kHide;
    action.node = FindObject(scene_, values_, words[1], loc);
    if (action.node == nullptr) return std::nullopt;
    return action;
  }
  if (words.size() == 3 && words[0] == "play") {
    action.kind = Action::Kind::kPlay;
    action.node = FindObject(scene_, values_, words[1], loc);
    if (action.node == nullptr) return std::nullopt;
    Animator* animator = action.node->animator();
    action.clip = animator != nullptr ? animator->Find(words[2]) : nullptr;
    if (animator == nullptr) {
      values_.Report(loc, "object " + words[1] + " has no clips");
    } else if (action.clip == nullptr) {
      values_.Report(loc, "object " + words[1] + " has no clip " + words[2]);
    }
    // Covers both problems above, since a missing animator also leaves the clip null.
    if (action.clip == nullptr) return std::nullopt;
    return action;
  }
  if (words.size() == 2 && words[0] == "buy") {
    if (std::find(products_.begin(), products_.end(), words[1]) == products_.end()) {
      std::string known;
      for (const std::string& p : products_) known += (known.empty() ? "" : ", ") + p;
      values_.Report(loc, "no product " + words[1] + " on sale (purchases.json sells: " +
                              (known.empty() ? "nothing" : known) + ")");
      return std::nullopt;
    }
    action.kind = Action::Kind::kBuy;
    action.product = words[1];
    return action;
  }
  values_.Report(loc, "unknown action " + json::Quote(text) +
                          "; an action is Component.OPERATION, show NAME, hide NAME, play NAME "
                          "CLIP or buy PRODUCT");
  return std::nullopt;
}

}  // namespace outpost::engine::loader
