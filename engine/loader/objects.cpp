#include "engine/loader/objects.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <system_error>

namespace outpost::engine::loader {

namespace fs = std::filesystem;

namespace {

// Object and clip names are words, so that actions such as "play PANEL SHOW" can name them.
bool IsWord(std::string_view s) {
  return !s.empty() && std::none_of(s.begin(), s.end(), [](char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
  });
}

std::string_view PropertyName(Property p) {
  switch (p) {
    case Property::kX:
      return "x";
    case Property::kY:
      return "y";
    case Property::kScale:
      return "scale";
    case Property::kAlpha:
      return "alpha";
  }
  return "";
}

constexpr float kMaxFloat = std::numeric_limits<float>::max();

}  // namespace

void ObjectLoader::LoadCanvas(const View& v) {
  if (!values_.ExpectObject(v)) return;
  values_.CheckKeys(v, {"width", "height", "max_height", "background"});
  if (auto w = values_.Member(v, "width")) {
    if (auto f = values_.ReadNumberIn(*w, 1, kMaxFloat, "the width is at least 1")) {
      scene_.canvas_width = *f;
    }
  }
  if (auto h = values_.Member(v, "height")) {
    if (auto f = values_.ReadNumberIn(*h, 1, kMaxFloat, "the height is at least 1")) {
      scene_.canvas_height = *f;
    }
  }
  scene_.layout_height = scene_.canvas_height;
  scene_.max_height = scene_.canvas_height;
  if (auto h = values_.Member(v, "max_height")) {
    if (auto f = values_.ReadNumberIn(*h, scene_.layout_height, kMaxFloat,
                                      "max_height is at least the height")) {
      scene_.max_height = *f;
    }
  }
  if (auto b = values_.Member(v, "background")) {
    if (auto c = values_.ReadColor(*b)) scene_.background = *c;
  }
}

void ObjectLoader::LoadObjects(const View& list, Node* parent) {
  if (!values_.ExpectArray(list)) return;
  for (std::size_t i = 0; i < list->size(); ++i) LoadObject(values_.Element(list, i), parent);
}

void ObjectLoader::LoadObject(const View& v, Node* parent) {
  if (!values_.ExpectObject(v)) return;
  if (depth_ == kMaxObjectDepth) {
    values_.Report(v.loc, "objects are nested more than " + std::to_string(kMaxObjectDepth) +
                              " deep (template instances and parts count too)");
    return;
  }
  ++depth_;
  struct Leave {
    std::size_t& depth;
    ~Leave() { --depth; }
  } leave{depth_};
  if (v->contains("include")) return LoadPart(v, parent);
  if (v->contains("use")) return LoadInstance(v, parent);
  values_.CheckKeys(v, {"name", "active", "rect", "anchor", "scale", "alpha", "label", "image",
                        "button", "scroll", "clips", "children"});
  std::string name;
  if (auto n = values_.Member(v, "name")) {
    if (auto s = values_.ReadString(*n)) {
      auto seen = name_places_.find(*s);
      if (!IsWord(*s)) {
        values_.Report(n->loc, "an object name is a word without spaces");
      } else if (seen != name_places_.end()) {
        values_.Report(n->loc,
                       "object name " + *s + " is already used at " + seen->second.ToString());
      } else {
        name_places_.emplace(*s, n->loc);
        name = *s;
      }
    }
  }
  Node& node = scene_.CreateNode(name, parent);
  if (auto active = values_.Member(v, "active")) {
    if (auto b = values_.ReadBool(*active)) node.SetActive(*b);
  }
  if (auto rect = values_.Member(v, "rect")) LoadRect(*rect, node);
  if (auto anchor = values_.Member(v, "anchor")) LoadAnchor(*anchor, node);
  if (auto scale = values_.Member(v, "scale")) {
    if (auto f = values_.ReadNumber(*scale)) node.scale = *f;
  }
  if (auto alpha = values_.Member(v, "alpha")) {
    if (auto f = values_.ReadNumberIn(*alpha, 0, 1, "alpha is between 0 and 1")) node.alpha = *f;
  }
  auto label = values_.Member(v, "label");
  auto image = values_.Member(v, "image");
  if (label) LoadLabel(*label, node);
  if (image && label) {
    values_.Report(image->loc, "an object carries a label or an image, not both");
  } else if (image) {
    LoadImage(*image, node);
  }
  if (auto button = values_.Member(v, "button")) LoadButton(*button, node);
  if (auto scroll = values_.Member(v, "scroll")) LoadScroll(*scroll, node);
  if (auto clips = values_.Member(v, "clips")) LoadClips(*clips, node);
  if (auto children = values_.Member(v, "children")) LoadObjects(*children, &node);
}

void ObjectLoader::LoadAnchor(const View& v, Node& node) {
  auto s = values_.ReadString(v);
  if (!s) return;
  if (*s == "top") {
    node.anchor = Anchor::kTop;
  } else if (*s == "bottom") {
    node.anchor = Anchor::kBottom;
  } else if (*s == "stretch") {
    node.anchor = Anchor::kStretch;
  } else {
    values_.Report(v.loc, "unknown anchor " + json::Quote(*s) + " (known: top, bottom, stretch)");
  }
}

void ObjectLoader::LoadScroll(const View& v, Node& node) {
  if (!values_.ExpectObject(v)) return;
  values_.CheckKeys(v, {"padding"});
  ScrollBox& scroll = node.AddScroll();
  if (auto padding = values_.Member(v, "padding")) {
    if (auto f = values_.ReadNumberIn(*padding, 0, kMaxFloat, "the padding is not negative")) {
      scroll.padding = *f;
    }
  }
}

/// {"include": "parts/shop.json"} stands for the objects of that file, in its place; the file's
/// templates and components join the scene's.
void ObjectLoader::LoadPart(const View& v, Node* parent) {
  values_.CheckKeys(v, {"include"});
  const View include = *values_.Member(v, "include");
  auto relative = values_.ReadString(include);
  if (!relative) return;
  std::string name;
  const Json* root = parts_.files.Open(*relative, include.loc, name);
  if (root == nullptr) return;
  const View top{root, Loc{name}, nullptr};
  if (!values_.ExpectObject(top)) return;
  values_.CheckKeys(top, {"templates", "objects", "components", "effects"});
  parts_.files.Enter(name);
  if (auto templates = values_.Member(top, "templates")) parts_.templates.Load(*templates);
  if (auto objects = values_.Member(top, "objects")) LoadObjects(*objects, parent);
  if (auto components = values_.Member(top, "components")) {
    parts_.component_lists.push_back(*components);
  }
  if (auto effects = values_.Member(top, "effects")) parts_.effect_lists.push_back(*effects);
  parts_.files.Leave();
}

void ObjectLoader::LoadInstance(const View& v, Node* parent) {
  if (auto object = parts_.templates.Enter(v)) {
    LoadObject(*object, parent);
    parts_.templates.Leave();
  }
}

void ObjectLoader::LoadRect(const View& v, Node& node) {
  if (!v->is_array() || v->size() != 4) {
    values_.Report(v.loc, "a rect is [x, y, width, height]");
    return;
  }
  float value[4] = {};
  for (std::size_t i = 0; i < 4; ++i) {
    const View e = values_.Element(v, i);
    auto f = i < 2 ? values_.ReadNumber(e)
                   : values_.ReadNumberIn(e, 0, kMaxFloat, "width and height are not negative");
    if (!f) return;
    value[i] = *f;
  }
  node.x = value[0];
  node.y = value[1];
  node.width = value[2];
  node.height = value[3];
}

void ObjectLoader::LoadLabel(const View& v, Node& node) {
  if (!values_.ExpectObject(v)) return;
  values_.CheckKeys(v, {"text", "size", "color", "align", "bold", "drawn"});
  engine::Label& label = node.AddLabel();
  if (auto text = values_.Member(v, "text")) {
    if (auto s = values_.ReadString(*text)) label.SetText(*s);
  }
  if (auto size = values_.Member(v, "size")) {
    if (auto f = values_.ReadNumberIn(*size, 1, 10000, "a text size is between 1 and 10000")) {
      label.size = *f;
    }
  }
  if (auto color = values_.Member(v, "color")) {
    if (auto c = values_.ReadColor(*color)) label.SetColor(*c);
  }
  if (auto align = values_.Member(v, "align")) {
    if (auto s = values_.ReadString(*align)) {
      if (*s == "left") {
        label.align = Align::kLeft;
      } else if (*s == "center") {
        label.align = Align::kCenter;
      } else if (*s == "right") {
        label.align = Align::kRight;
      } else {
        values_.Report(align->loc,
                       "unknown align " + json::Quote(*s) + " (known: left, center, right)");
      }
    }
  }
  if (auto bold = values_.Member(v, "bold")) {
    if (auto b = values_.ReadBool(*bold)) label.bold = *b;
  }
  if (auto drawn = values_.Member(v, "drawn")) {
    if (auto b = values_.ReadBool(*drawn)) label.SetDrawn(*b);
  }
}

void ObjectLoader::LoadImage(const View& v, Node& node) {
  if (!values_.ExpectObject(v)) return;
  values_.CheckKeys(v, {"art", "color", "fill", "radius", "aspect"});
  engine::Image& image = node.AddImage();
  if (auto art = values_.Member(v, "art")) {
    if (auto s = values_.ReadString(*art)) {
      std::error_code error;
      if (s->empty() || !fs::is_regular_file(asset_dir_ / *s, error)) {
        values_.Report(art->loc,
                       "art file " + json::Quote(*s) + " not found in " + asset_dir_.string());
      } else {
        image.art = *s;
      }
    }
  }
  if (auto color = values_.Member(v, "color")) {
    if (auto c = values_.ReadColor(*color)) image.SetColor(*c);
  }
  if (auto fill = values_.Member(v, "fill")) {
    if (auto f = values_.ReadNumberIn(*fill, 0, 1, "fill is between 0 and 1")) image.SetFill(*f);
  }
  if (auto radius = values_.Member(v, "radius")) {
    if (auto f = values_.ReadNumberIn(*radius, 0, kMaxFloat, "the radius is not negative")) {
      image.corner_radius = *f;
    }
  }
  if (auto aspect = values_.Member(v, "aspect")) {
    if (auto f = values_.ReadNumberIn(*aspect, 0.01f, 100.0f,
                                      "the aspect is a width over a height, from 0.01 to 100")) {
      image.aspect = *f;
    }
  }
}

void ObjectLoader::LoadButton(const View& v, Node& node) {
  if (!values_.ExpectObject(v)) return;
  values_.CheckKeys(v, {"actions", "interactable"});
  engine::Button& button = node.AddButton();
  if (auto actions = values_.Member(v, "actions")) {
    if (values_.ExpectArray(*actions)) {
      std::vector<std::pair<std::string, Loc>> texts;
      for (std::size_t i = 0; i < actions->json->size(); ++i) {
        const View a = values_.Element(*actions, i);
        if (auto s = values_.ReadString(a)) texts.emplace_back(*s, a.loc);
      }
      parts_.actions.AddButton(button, std::move(texts));
    }
  }
  if (auto on = values_.Member(v, "interactable")) {
    if (auto b = values_.ReadBool(*on)) button.SetInteractable(*b);
  }
}

void ObjectLoader::LoadClips(const View& v, Node& node) {
  Animator& animator = node.AddAnimator();
  if (!values_.ExpectObject(v)) return;
  std::vector<Clip> clips;
  values_.ForEachMember(v, [&](const std::string& name, const View& def) {
    if (!IsWord(name)) values_.Report(def.loc, "a clip name is a word without spaces");
    Clip& clip = clips.emplace_back();
    clip.name = name;
    if (!values_.ExpectObject(def)) return;
    values_.CheckKeys(def, {"tracks"});
    auto tracks = values_.Member(def, "tracks");
    if (!tracks || !values_.ExpectArray(*tracks)) return;
    for (std::size_t i = 0; i < tracks->json->size(); ++i) {
      Track& track = clip.tracks.emplace_back();
      track.target = &node;
      LoadTrack(values_.Element(*tracks, i), node, clips.size() - 1, i, track);
      if (!track.keys.empty()) clip.length = std::max(clip.length, track.keys.back().time);
    }
  });
  animator.clips = std::move(clips);
}

void ObjectLoader::LoadTrack(const View& v, Node& node, std::size_t clip, std::size_t index,
                             Track& track) {
  if (!values_.ExpectObject(v)) return;
  values_.CheckKeys(v, {"target", "property", "easing", "keys"});
  if (auto target = values_.Member(v, "target")) {
    if (auto s = values_.ReadString(*target)) {
      parts_.actions.AddTarget(node, clip, index, *s, target->loc);
    }
  }
  if (auto property = values_.Member(v, "property")) {
    if (auto s = values_.ReadString(*property)) {
      bool known = false;
      for (Property p : {Property::kX, Property::kY, Property::kScale, Property::kAlpha}) {
        if (*s == PropertyName(p)) {
          track.property = p;
          known = true;
        }
      }
      if (!known) {
        values_.Report(property->loc,
                       "unknown property " + json::Quote(*s) + " (known: x, y, scale, alpha)");
      }
    }
  } else {
    values_.Report(v.loc, "a track needs a \"property\"");
  }
  if (auto easing = values_.Member(v, "easing")) {
    if (auto s = values_.ReadString(*easing)) {
      if (*s == "linear") {
        track.easing = Easing::kLinear;
      } else if (*s == "ease-in") {
        track.easing = Easing::kEaseIn;
      } else if (*s == "ease-out") {
        track.easing = Easing::kEaseOut;
      } else if (*s == "ease-in-out") {
        track.easing = Easing::kEaseInOut;
      } else {
        values_.Report(easing->loc, "unknown easing " + json::Quote(*s) +
                                        " (known: linear, ease-in, ease-out, ease-in-out)");
      }
    }
  }
  auto keys = values_.Member(v, "keys");
  if (!keys) {
    values_.Report(v.loc, "a track needs \"keys\"");
    return;
  }
  if (!values_.ExpectArray(*keys)) return;
  if (keys->json->empty()) {
    values_.Report(keys->loc, "a track needs at least one key");
    return;
  }
  std::string last_time;
  for (std::size_t i = 0; i < keys->json->size(); ++i) {
    const View key = values_.Element(*keys, i);
    if (!key->is_array() || key->size() != 2) {
      values_.Report(key.loc, "a key is [time, value]");
      continue;
    }
    const View time_view = values_.Element(key, 0);
    auto time = values_.ReadNumberIn(time_view, 0, kMaxFloat, "a key's time is not negative");
    auto value = values_.ReadNumber(values_.Element(key, 1));
    if (!time || !value) continue;
    const std::string time_text = time_view->dump();
    if (!track.keys.empty() && *time < track.keys.back().time) {
      values_.Report(key.loc, "keys go in time order, and this one at " + time_text +
                                  " s comes after one at " + last_time + " s");
      continue;
    }
    track.keys.push_back({*time, *value});
    last_time = time_text;
  }
}

}  // namespace outpost::engine::loader
