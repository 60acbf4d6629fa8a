// The `dump` line: the whole state as one line of JSON, in a fixed order.
#include "apps/sim/json_writer.h"
#include "apps/sim/runner.h"
#include "apps/sim/values.h"

namespace outpost::sim {

namespace {

// A colour is an array of four integers in the order red, green, blue, alpha, so `at` reaches the
// alpha with index 3.
void WriteColor(JsonWriter& json, Rgba c) {
  json.BeginArray().Int(c.r).Int(c.g).Int(c.b).Int(c.a).EndArray();
}

}  // namespace

// The `at` form of expect parses this text and walks it by key, so the keys and the order inside
// the small arrays are what scripts depend on: renaming one breaks their lines. No newline is
// added at the end.
std::string Runner::Dump() {
  auto& engine = session_->engine();
  std::string out;
  // 64 KiB up front saves regrowing the string while it fills; it is not a limit.
  out.reserve(1 << 16);
  JsonWriter json(out);
  json.BeginObject();
  json.Key("time").Time(engine.time());
  json.Key("frame").Int(static_cast<std::int64_t>(engine.frame()));

  json.Key("components").BeginObject();
  for (const auto& entry : session_->registry().entries()) {
    json.Key(entry->type).BeginObject();
    for (const FieldInfo& field : entry->schema.fields()) {
      // References have no value to print. The skip has to come before Key, since a key without a
      // value would spoil the JSON.
      if (!KindOf(field.type)) continue;
      WriteJson(json.Key(field.name), field);
    }
    json.EndObject();
  }
  json.EndObject();

  json.Key("objects").BeginObject();
  // Only named nodes are listed, as the name is the key.
  for (const engine::Node* node : session_->scene().named()) {
    json.Key(node->name()).BeginObject();
    json.Key("active").Bool(node->active());
    json.Key("visible").Bool(node->Visible());
    if (const auto* label = node->label()) {
      json.Key("text").String(label->text());
      json.Key("color");
      WriteColor(json, label->color());
      json.Key("drawn").Bool(label->drawn());
    }
    if (const auto* image = node->image()) {
      json.Key("color");
      WriteColor(json, image->color());
      json.Key("fill").Float(image->fill());
    }
    if (const auto* button = node->button()) {
      json.Key("interactable").Bool(button->interactable());
    }
    if (const auto* animator = node->animator()) {
      json.Key("clip");
      // `last` is asked for only once something has played; until then the clip is null and
      // `clips` is an empty array.
      if (animator->history_size() == 0) {
        json.Null();
      } else {
        json.String(animator->last());
      }
      json.Key("clips").BeginArray();
      for (std::size_t i = 0; i < animator->history_size(); ++i) json.String(animator->history(i));
      json.EndArray();
    }
    if (const auto* scroll = node->scroll()) {
      json.Key("scroll").BeginObject();
      json.Key("offset").Float(scroll->motion.offset());
      json.Key("max").Float(node->ScrollMax());
      json.EndObject();
    }
    json.EndObject();
  }
  json.EndObject();

  json.Key("store").BeginObject();
  // The same committed map that `expect store` reads, so both show the same values.
  for (const auto& [key, value] : store_->committed()) {
    json.Key(key);
    WriteJson(json, Read(value));
  }
  json.EndObject();

  json.Key("scheduled").BeginArray();
  // Each entry is the target's type, the operation and the time it is due, in that order.
  for (const auto& call : engine.timed_calls().Pending()) {
    json.BeginArray().String(call.target->TypeName()).String(call.operation).Time(call.due);
    json.EndArray();
  }
  json.EndArray();

  json.Key("ads").BeginArray();
  for (const auto& call : engine.ads().calls()) {
    json.BeginArray().Time(call.time).String(call.call).EndArray();
  }
  json.EndArray();

  const engine::TestStore& shop = engine.purchases();
  json.Key("purchases").BeginArray();
  for (const auto& call : shop.calls()) {
    json.BeginArray().Time(call.time).String(call.call).EndArray();
  }
  json.EndArray();

  json.Key("purchase_sheet");
  // The product is read only while a sheet is up; otherwise the key is still there, with null.
  if (const engine::PurchaseSheet& sheet = shop.sheet(); sheet.up()) {
    static constexpr std::string_view kStates[] = {"none", "offer", "owned", "cancelled", "failed"};
    json.BeginObject();
    json.Key("product").String(sheet.product->id);
    // The state's number indexes the names above, so their order must follow the State enum; a
    // state added there needs a name in the same place.
    json.Key("state").String(kStates[static_cast<std::size_t>(sheet.state)]);
    json.EndObject();
  } else {
    json.Null();
  }

  json.Key("purchase_record").BeginObject();
  // Held in a store of its own, apart from the save, and therefore printed under its own key.
  for (const auto& [key, value] : record_->committed()) {
    json.Key(key);
    WriteJson(json, Read(value));
  }
  json.EndObject();

  json.Key("settings").BeginObject();
  for (const auto& [name, value] : settings_->values()) {
    json.Key(name);
    if (const bool* flag = std::get_if<bool>(&value)) {
      json.Bool(*flag);
    } else {
      // A setting is a flag or a double. A third type in the variant would make this std::get
      // throw.
      json.Time(std::get<double>(value));
    }
  }
  json.EndObject();

  json.Key("sounds").BeginArray();
  const auto& audio = session_->audio();
  for (std::size_t i = 0; i < audio.history_size(); ++i) {
    // Name first and time second, the reverse of the ad and purchase entries above.
    json.BeginArray()
        .String(engine::audio::SoundName(audio.history(i).sound))
        .Time(audio.history(i).time)
        .EndArray();
  }
  json.EndArray();

  // What plays over the picture now, oldest first; the pool keeps it short.
  json.Key("effects").BeginArray();
  for (const auto& [name, start] : session_->effects().Playing(session_->engine().time())) {
    json.BeginArray().String(name).Time(start).EndArray();
  }
  json.EndArray();

  json.Key("log").BeginArray();
  for (const auto& line : session_->device().log()) json.String(line);
  json.EndArray();
  json.EndObject();
  return out;
}

}  // namespace outpost::sim
