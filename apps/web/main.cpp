// The game in a phone's browser: the same engine and scene, drawn on a canvas with the page's
// fonts, saved in localStorage, paused while the page is hidden.
#include <emscripten.h>
#include <emscripten/html5.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "apps/common/compose.h"
#include "apps/common/play_input.h"
#include "apps/common/session.h"
#include "engine/audio/audio.h"
#include "engine/render/draw_list.h"
#include "engine/render/overlays.h"
#include "engine/render/text_widths.h"
#include "engine/settings/settings_store.h"
#include "engine/store/item_store.h"
#include "game/save/transfer.h"

namespace {

using namespace outpost;
namespace render = engine::render;

// --- the page, through JavaScript ------------------------------------------------------------
// The bodies below are JavaScript, which the C++ formatter must not touch.
// clang-format off

// With its length: a NUL in a damaged item must not cut it short.
EM_JS(char*, js_storage_read, (const char* name, int* length), {
  let text = null;
  try { text = window.localStorage.getItem(UTF8ToString(name)); } catch (e) {}
  if (text === null) return 0;
  const size = lengthBytesUTF8(text) + 1;
  const out = _malloc(size);
  stringToUTF8(text, out, size);
  HEAP32[length >> 2] = size - 1;
  return out;
});

// In the page alone: the item's exact string, which bytes could not carry (a lone surrogate).
EM_JS(int, js_storage_copy, (const char* from, const char* to), {
  try {
    const text = window.localStorage.getItem(UTF8ToString(from));
    if (text === null) return 0;
    window.localStorage.setItem(UTF8ToString(to), text);
    return 1;
  } catch (e) {
    return 0;
  }
});

// Hands the player an item as a file: its UTF-16 code units as they are, after a byte-order mark.
EM_JS(void, js_storage_download, (const char* name), {
  const key = UTF8ToString(name);
  let text = null;
  try { text = window.localStorage.getItem(key); } catch (e) {}
  if (text === null) return;
  const units = new Uint16Array(text.length + 1);
  units[0] = 0xfeff;
  for (let i = 0; i < text.length; i++) units[i + 1] = text.charCodeAt(i);
  const link = document.createElement("a");
  link.href = URL.createObjectURL(new Blob([units], { type: "text/plain;charset=utf-16le" }));
  link.download = key + ".txt";
  document.body.appendChild(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(link.href), 60000);
});

EM_JS(int, js_storage_write, (const char* name, const char* text), {
  try {
    window.localStorage.setItem(UTF8ToString(name), UTF8ToString(text));
    return 1;
  } catch (e) {
    return 0;
  }
});

EM_JS(char*, js_language, (), {
  const tag = (navigator.languages && navigator.languages[0]) || navigator.language || "en";
  const size = lengthBytesUTF8(tag) + 1;
  const out = _malloc(size);
  stringToUTF8(tag, out, size);
  return out;
});

// The page works it out early (index.html).
EM_JS(int, js_decimal_separator, (), { return Module.decimalSeparator(); });

EM_JS(void, js_log, (const char* line), { console.log(UTF8ToString(line)); });

// A fresh start of the page, so that the game reads its save at start-up as always.
EM_JS(void, js_reload, (), { setTimeout(() => window.location.reload(), 0); });

// The canvas fills the page at the device's pixel ratio; returns its size in device pixels.
EM_JS(void, js_canvas_size, (int* width, int* height), {
  const canvas = Module.canvas;
  const ratio = window.devicePixelRatio || 1;
  const w = Math.max(1, Math.round(canvas.clientWidth * ratio));
  const h = Math.max(1, Math.round(canvas.clientHeight * ratio));
  if (canvas.width !== w || canvas.height !== h) { canvas.width = w; canvas.height = h; }
  HEAP32[width >> 2] = w;
  HEAP32[height >> 2] = h;
});

// A redraw of one part of the kept picture: everything drawn until js_end stays inside it, over
// the letterbox colour.
EM_JS(void, js_begin, (float x, float y, float w, float h, int r, int g, int b), {
  const ctx = Module.canvas.getContext("2d");
  ctx.save();
  ctx.setTransform(1, 0, 0, 1, 0, 0);
  ctx.globalAlpha = 1;
  ctx.beginPath();
  ctx.rect(x, y, w, h);
  ctx.clip();
  ctx.fillStyle = `rgb(${r},${g},${b})`;
  ctx.fillRect(x, y, w, h);
});

EM_JS(void, js_end, (), { Module.canvas.getContext("2d").restore(); });

// A phone or tablet, whose player can turn it: its main pointer is a finger.
EM_JS(int, js_touch_screen, (), {
  const media = (query) => window.matchMedia && window.matchMedia(query).matches;
  return media("(pointer: coarse)") || (navigator.maxTouchPoints > 0 && media("(hover: none)")) ? 1
                                                                                                : 0;
});

EM_JS(void, js_shape, (float x, float y, float w, float h, float radius, int r, int g, int b,
                       int a, float cx, float cy, float cw, float ch), {
  const ctx = Module.canvas.getContext("2d");
  ctx.save();
  ctx.beginPath();
  ctx.rect(cx, cy, cw, ch);
  ctx.clip();
  ctx.fillStyle = `rgba(${r},${g},${b},${a / 255})`;
  ctx.beginPath();
  const rr = Math.max(0, Math.min(radius, w / 2, h / 2));
  if (ctx.roundRect) ctx.roundRect(x, y, w, h, rr); else ctx.rect(x, y, w, h);
  ctx.fill();
  ctx.restore();
});

// Art is loaded once per path; until it has loaded the frame is drawn again.
EM_JS(int, js_art, (const char* path, float x, float y, float w, float h, int r, int g, int b,
                    int a, float cx, float cy, float cw, float ch), {
  const key = UTF8ToString(path);
  Module.art = Module.art || {};
  let image = Module.art[key];
  if (!image) {
    image = new Image();
    image.onload = () => { Module.redraw = true; };
    image.src = "assets/" + key;
    Module.art[key] = image;
  }
  if (!image.complete || !image.naturalWidth) return 0;
  const ctx = Module.canvas.getContext("2d");
  ctx.save();
  ctx.beginPath();
  ctx.rect(cx, cy, cw, ch);
  ctx.clip();
  ctx.globalAlpha = a / 255;
  ctx.drawImage(image, x, y, w, h);
  ctx.restore();
  return 1;
});

// An outline (oa > 0) is stroked round the letters first, so the text reads on any background.
EM_JS(void, js_text, (const char* text, float x, float y, float h, int px, int bold, float scale,
                      int r, int g, int b, int a, float cx, float cy, float cw, float ch, int or_,
                      int og, int ob, int oa), {
  const ctx = Module.canvas.getContext("2d");
  ctx.save();
  ctx.beginPath();
  ctx.rect(cx, cy, cw, ch);
  ctx.clip();
  const size = Math.round(px * scale);
  ctx.font = `${bold ? "bold " : ""}${size}px ${Module.fontFamily}`;
  ctx.textBaseline = "middle";
  const line = UTF8ToString(text);
  if (oa > 0) {
    ctx.strokeStyle = `rgba(${or_},${og},${ob},${oa / 255})`;
    ctx.lineWidth = 2 * Math.max(1, Math.round(size / 16));
    ctx.lineJoin = "round";
    ctx.strokeText(line, x, y + h / 2);
  }
  ctx.fillStyle = `rgba(${r},${g},${b},${a / 255})`;
  ctx.fillText(line, x, y + h / 2);
  ctx.restore();
});

// Measured on a canvas of its own, whose font is set again only when the size or weight changes
// (setting a font parses it).
EM_JS(float, js_text_width, (const char* text, int px, int bold), {
  let m = Module.measure;
  if (!m) m = Module.measure = { ctx: document.createElement("canvas").getContext("2d"), font: "" };
  const font = `${bold ? "bold " : ""}${px}px ${Module.fontFamily}`;
  if (m.font !== font) {
    m.ctx.font = font;
    m.font = font;
  }
  return m.ctx.measureText(UTF8ToString(text)).width;
});

// The sounds' samples, kept until the first touch lets the page make its audio context.
EM_JS(void, js_sound_load, (int index, const float* samples, int count, int rate), {
  Module.sounds = Module.sounds || { pcm: [], rate: rate, played: 0, silent: false };
  Module.sounds.pcm[index] = HEAPF32.slice(samples >> 2, (samples >> 2) + count);
});

EM_JS(void, js_sound_play, (int index, float gain), {
  const s = Module.sounds;
  const ctx = s && s.context;
  if (!ctx || s.silent || ctx.state !== "running") return;
  const source = ctx.createBufferSource();
  source.buffer = s.buffers[index];
  const level = ctx.createGain();
  level.gain.value = gain;
  source.connect(level).connect(ctx.destination);
  source.start();
  s.played++;
});

// Silent: the context stops, so nothing plays and the phone's audio sleeps.
EM_JS(void, js_sound_silent, (int silent), {
  const s = Module.sounds;
  if (!s) return;
  s.silent = !!silent;
  if (s.context) silent ? s.context.suspend() : s.context.resume();
});

// The settings panel's code: to the clipboard, and as a file the player can keep or send.
EM_JS(void, js_copy_code, (const char* code), {
  const text = UTF8ToString(code);
  try {
    if (navigator.clipboard) navigator.clipboard.writeText(text).catch(() => {});
  } catch (e) {}
  const link = document.createElement("a");
  link.href = URL.createObjectURL(new Blob([text + "\n"], { type: "text/plain" }));
  link.download = "outpost-save-code.txt";
  document.body.appendChild(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(link.href), 60000);
});

// A code the player pastes or types; null when they cancel.
EM_JS(char*, js_ask_code, (int russian), {
  let text = null;
  try {
    text = window.prompt(russian ? "Вставьте код сохранения:" : "Paste the save code:", "");
  } catch (e) {}
  if (text === null) return 0;
  const size = lengthBytesUTF8(text) + 1;
  const out = _malloc(size);
  stringToUTF8(text, out, size);
  return out;
});

EM_JS(int, js_take_redraw, (), {
  const redraw = !!Module.redraw;
  Module.redraw = false;
  return redraw;
});

// clang-format on

// --- the platform ----------------------------------------------------------------------------

class LocalStorage final : public engine::ItemMedium {
 public:
  std::optional<std::string> Read(std::string_view name) override {
    std::string key(name);
    int length = 0;
    char* text = js_storage_read(key.c_str(), &length);
    if (text == nullptr) return std::nullopt;
    std::string out(text, static_cast<std::size_t>(length));
    std::free(text);
    return out;
  }
  bool Write(std::string_view name, std::string_view text) override {
    std::string key(name), value(text);
    return js_storage_write(key.c_str(), value.c_str()) != 0;
  }
  bool Copy(std::string_view from, std::string_view to) override {
    std::string a(from), b(to);
    return js_storage_copy(a.c_str(), b.c_str()) != 0;
  }
};

class PageFonts final : public render::TextMetrics {
 public:
  float Width(std::string_view text, int px, bool bold) override {
    if (const float* known = widths_.Find(text, px, bold)) return *known;
    line_.assign(text);
    const float width = js_text_width(line_.c_str(), px, bold ? 1 : 0);
    widths_.Remember(text, px, bold, width);
    return width;
  }
  float LineHeight(int px, bool) override { return std::ceil(static_cast<float>(px) * 1.25f); }

 private:
  std::string line_;  // reused
  render::TextWidths widths_;
};

// Web Audio behind the page's helpers; the page starts it on the first touch.
class PageSound final : public engine::audio::AudioSink {
 public:
  explicit PageSound(const engine::audio::SoundBank& bank) {
    for (std::size_t i = 0; i < engine::audio::kSoundCount; ++i) {
      const auto& samples = bank.Get(static_cast<engine::audio::Sound>(i)).samples;
      js_sound_load(static_cast<int>(i), samples.data(), static_cast<int>(samples.size()),
                    bank.rate());
    }
  }
  void Play(engine::audio::Sound sound, float gain) override {
    js_sound_play(static_cast<int>(sound), gain);
  }
  void SetSilent(bool silent) override { js_sound_silent(silent ? 1 : 0); }
};

// The settings panel's clipboard and prompt; a confirmed import is taken once the touch that
// confirmed it is over.
class PageHost final : public app::SettingsHost {
 public:
  void CopyCode(std::string_view code) override {
    const std::string text(code);
    js_copy_code(text.c_str());
  }
  std::optional<std::string> PasteCode() override;
  void ReplaceSave(const save::SaveSnapshot& snapshot) override { replacing = snapshot; }

  std::optional<save::SaveSnapshot> replacing;
};

// --- the game --------------------------------------------------------------------------------

struct WebGame {
  LocalStorage medium;
  std::unique_ptr<engine::ItemStore> store;
  std::unique_ptr<engine::ItemStore> purchase_record;
  std::unique_ptr<engine::SettingsItem> settings_item;
  std::unique_ptr<engine::StoredSettings> settings;
  PageHost host;
  std::unique_ptr<app::Session> session;
  PageFonts fonts;
  render::DrawList list;
  render::Notice notice;
  std::unique_ptr<app::PlayInput> input;
  std::unique_ptr<PageSound> sound;
  render::AdLayer ad_layer;
  // The canvas keeps its picture; only what changed by a pixel is drawn again.
  render::Damage damage;
  engine::AdOverlay drawn_ad;
  engine::PurchaseSheet drawn_sheet;
  bool drawn_effects = false;
  render::Viewport viewport;
  std::string text;  // scratch, reused
  double last_ms = 0;
  double wall = 0;  // seconds the page has been shown, for the front-end's own effects
  std::uint64_t drawn_revision = ~0ull;
  int width = 0, height = 0;
  bool paused = false;
  bool touch_screen = false;   // held sideways, it asks to be turned upright
  bool input_changed = false;  // the player's touch changed the picture since it was drawn
  double frame_ms = 0;         // how long the last drawn frame took, for measurements
  std::uint64_t redraws = 0;
};

WebGame* game = nullptr;

std::optional<std::string> PageHost::PasteCode() {
  const bool russian = game != nullptr && game->session->components().language.LANGUAGE == 2;
  char* text = js_ask_code(russian ? 1 : 0);
  if (text == nullptr) return std::nullopt;
  std::string out(text);
  std::free(text);
  return out;
}

// Replaces the save with a code's: the game stops first, so that no save tick writes the old
// state over it, and the page starts again.
void ReplaceAndReload(const save::SaveSnapshot& snapshot) {
  emscripten_cancel_main_loop();
  game->session->engine().SetPaused(true);
  save::ReplaceSave(snapshot, *game->store);
  js_reload();
}

void Draw(const render::Rect& area) {
  // The letterbox in the scene's own background, so a tall phone shows no black bars.
  const Rgba bg = game->session->scene().background;
  js_begin(area.x, area.y, area.w, area.h, bg.r, bg.g, bg.b);
  for (const render::DrawCommand& c : game->list.commands()) {
    // On whole pixels, where the damage was worked out.
    const render::Rect k = render::OnPixels(c.clip).Intersect(area);
    const render::Rect r = render::OnPixels(c.rect);
    if (k.Empty() || r.Intersect(k).Empty()) continue;
    switch (c.kind) {
      case render::DrawCommand::Kind::kShape:
        js_shape(r.x, r.y, r.w, r.h, c.radius, c.color.r, c.color.g, c.color.b, c.color.a, k.x, k.y,
                 k.w, k.h);
        break;
      case render::DrawCommand::Kind::kArt:
        game->text.assign(c.art);
        js_art(game->text.c_str(), r.x, r.y, r.w, r.h, c.color.r, c.color.g, c.color.b, c.color.a,
               k.x, k.y, k.w, k.h);
        break;
      case render::DrawCommand::Kind::kText:
        game->text.assign(c.text);
        js_text(game->text.c_str(), r.x, r.y, r.h, c.font_px, c.bold ? 1 : 0, c.scale, c.color.r,
                c.color.g, c.color.b, c.color.a, k.x, k.y, k.w, k.h, c.outline.r, c.outline.g,
                c.outline.b, c.outline.a);
        break;
    }
  }
  js_end();
}

void Frame() {
  const double now_ms = emscripten_get_now();
  const double dt = game->last_ms == 0 ? 0 : (now_ms - game->last_ms) / 1000.0;
  game->last_ms = now_ms;
  if (game->paused) return;
  game->wall += dt;
  engine::Engine& engine = game->session->engine();
  // While a full-screen ad is up the engine passes the time to the ad network alone.
  engine.Frame(dt);

  int w = 0, h = 0;
  js_canvas_size(&w, &h);
  engine::Scene& scene = game->session->scene();
  const bool resized = w != game->width || h != game->height;
  const bool effects = app::EffectsMoving(*game->session) || game->notice.Showing(game->wall);
  const engine::AdOverlay ad = engine.ads().overlay();
  const engine::PurchaseSheet& sheet = engine.purchases().sheet();
  const bool ad_changed = render::AdLayer::Differs(ad, game->drawn_ad) ||
                          render::PurchaseLayer::Differs(sheet, game->drawn_sheet);
  // Art that has just loaded was left out of the kept picture.
  const bool art_loaded = js_take_redraw() != 0;
  // A last list after the effects are gone clears them away.
  if (!resized && !effects && !game->drawn_effects && !ad_changed && !game->input_changed &&
      !art_loaded && scene.revision() == game->drawn_revision) {
    return;
  }
  if (resized || art_loaded) game->damage.Invalidate();
  game->width = w;
  game->height = h;
  game->drawn_ad = ad;
  game->drawn_sheet = sheet;
  game->input_changed = false;
  game->drawn_effects = effects;
  game->drawn_revision = scene.revision();
  game->viewport = app::GameViewport(*game->session, static_cast<float>(w), static_cast<float>(h));
  // Touches land where the player sees the picture.
  game->input->SetViewport(game->viewport);
  app::ComposeGame(game->list, *game->session, game->viewport, game->fonts, game->input->look(),
                   game->ad_layer);
  if (game->touch_screen) {
    app::AddTurnHint(game->list, *game->session, game->viewport, static_cast<float>(w),
                     static_cast<float>(h), static_cast<float>(emscripten_get_device_pixel_ratio()),
                     game->fonts);
  }
  game->notice.AddTo(game->list, game->viewport, game->fonts, game->wall);
  app::ComposeEffects(game->list, *game->session, game->viewport, game->fonts);
  const render::Rect area =
      game->damage.Update(game->list, {0, 0, static_cast<float>(w), static_cast<float>(h)});
  if (area.Empty()) return;
  for (const render::Rect& part : game->damage.areas()) Draw(part);
  ++game->redraws;
  game->frame_ms = emscripten_get_now() - now_ms;
}

}  // namespace

extern "C" {

// The page's pointer events, at points of the canvas in device pixels; `kind` is 0 down, 1 move,
// 2 up and 3 cancel.
EMSCRIPTEN_KEEPALIVE void outpost_pointer(int kind, int pointer, float x, float y) {
  if (game == nullptr || game->input == nullptr || game->paused) return;
  app::PlayInput& input = *game->input;
  bool changed = false;
  switch (kind) {
    case 0:
      changed = input.Down(pointer, x, y, game->wall);
      break;
    case 1:
      changed = input.Move(pointer, x, y);
      break;
    case 2:
      changed = input.Up(pointer, x, y, game->wall);
      break;
    default:
      changed = input.Cancel(pointer);
  }
  if (changed) game->input_changed = true;
  if (game->host.replacing) {
    const save::SaveSnapshot snapshot = std::move(*game->host.replacing);
    game->host.replacing.reset();
    ReplaceAndReload(snapshot);
  }
}

// The wheel or touchpad over a point of the canvas, in device pixels: `dy` device pixels more
// (positive shows what is below).
EMSCRIPTEN_KEEPALIVE void outpost_wheel(float x, float y, float dy) {
  if (game == nullptr || game->input == nullptr || game->paused) return;
  if (!(game->viewport.scale > 0)) return;
  if (game->input->Wheel(x, y, dy / game->viewport.scale)) game->input_changed = true;
}

EMSCRIPTEN_KEEPALIVE void outpost_set_paused(int paused) {
  if (game == nullptr || game->session == nullptr) return;
  game->paused = paused != 0;
  game->last_ms = 0;
  // A finger still down as the page went away lifts where the game never sees it.
  if (game->paused && game->input->CancelAll()) game->input_changed = true;
  game->session->engine().SetPaused(game->paused);
}

// The save as a code to move to another machine.
EMSCRIPTEN_KEEPALIVE const char* outpost_export() {
  static std::string out;
  out = game && game->store ? save::EncodeSave(save::TakeSnapshot(*game->store)) : "";
  return out.c_str();
}

// Replaces the save with a code's, once the player has confirmed it, and starts the page again.
// Returns why a code was refused ("" when it was taken); a refused code changes nothing.
EMSCRIPTEN_KEEPALIVE const char* outpost_import(const char* code) {
  static std::string out;
  if (game == nullptr || game->store == nullptr) return "";
  save::DecodedSave decoded = save::DecodeSave(code);
  out = decoded.problem;
  if (!decoded.snapshot) return out.c_str();
  ReplaceAndReload(*decoded.snapshot);
  return out.c_str();
}

// Test hooks: what a label shows, and a component's scalar field as text.
EMSCRIPTEN_KEEPALIVE const char* outpost_text(const char* object) {
  static std::string out;
  engine::Node* node = game ? game->session->scene().Find(object) : nullptr;
  out = node && node->label() ? node->label()->text() : "";
  return out.c_str();
}

// Where an object's centre is on the page, in CSS pixels, as "x,y" ("" when it is not drawn); a
// name that is no scene object's is looked for among the overlays' controls, and "notice" is the
// notice to the player, while it shows.
EMSCRIPTEN_KEEPALIVE const char* outpost_locate(const char* object) {
  static std::string out;
  out.clear();
  if (game == nullptr) return out.c_str();
  const double ratio = emscripten_get_device_pixel_ratio();
  render::Rect r;
  if (std::string_view(object) == "notice") {
    if (!game->notice.Showing(game->wall)) return out.c_str();
    r = render::Notice::Box(game->viewport);
  } else {
    engine::Node* node = game->session->scene().Find(object);
    if (node == nullptr) {
      // An overlay's control (the store's sheet): its shape in the last picture drawn.
      for (const render::DrawCommand& c : game->list.commands()) {
        if (c.kind != render::DrawCommand::Kind::kShape || c.tag != object) continue;
        out = std::to_string((c.rect.x + c.rect.w / 2) / ratio) + "," +
              std::to_string((c.rect.y + c.rect.h / 2) / ratio);
        break;
      }
      return out.c_str();
    }
    if (!node->Visible()) return out.c_str();
    r = render::CanvasRect(*node);
  }
  const auto& v = game->viewport;
  out = std::to_string((v.x + v.scale * (r.x + r.w / 2)) / ratio) + "," +
        std::to_string((v.y + v.scale * (r.y + r.h / 2)) / ratio);
  return out.c_str();
}

// What the last frame drew, for the browser tests: one JSON array of the draw commands in CSS
// pixels, each with its kind, tag, rect, clip and alpha, whether it takes taps, and for a text its
// line, its font size and the label's box.
EMSCRIPTEN_KEEPALIVE const char* outpost_draw_list() {
  static std::string out;
  out = "[";
  if (game != nullptr) {
    const double ratio = emscripten_get_device_pixel_ratio();
    const auto rect = [&](const render::Rect& r) {
      out += "[" + std::to_string(r.x / ratio) + "," + std::to_string(r.y / ratio) + "," +
             std::to_string(r.w / ratio) + "," + std::to_string(r.h / ratio) + "]";
    };
    const auto quoted = [&](std::string_view text) {
      out += '"';
      for (const char ch : text) {
        if (ch == '"' || ch == '\\') out += '\\';
        if (static_cast<unsigned char>(ch) >= 0x20) out += ch;
      }
      out += '"';
    };
    bool first = true;
    for (const render::DrawCommand& c : game->list.commands()) {
      if (!first) out += ",";
      first = false;
      out += "{\"kind\":";
      out += c.kind == render::DrawCommand::Kind::kText  ? "\"text\""
             : c.kind == render::DrawCommand::Kind::kArt ? "\"art\""
                                                         : "\"shape\"";
      out += ",\"tag\":";
      quoted(c.tag);
      out += ",\"rect\":";
      rect(c.rect);
      out += ",\"clip\":";
      rect(c.clip);
      out += ",\"alpha\":" + std::to_string(c.color.a);
      out += c.interactive ? ",\"interactive\":true" : ",\"interactive\":false";
      if (c.kind == render::DrawCommand::Kind::kText) {
        out += ",\"text\":";
        quoted(c.text);
        out += ",\"px\":" + std::to_string(static_cast<double>(c.font_px) * c.scale / ratio);
        out += ",\"box\":";
        rect(c.box);
      }
      out += "}";
    }
  }
  out += "]";
  return out.c_str();
}

// How many commands of the last picture carry `tag` (an object's name, or an overlay's).
EMSCRIPTEN_KEEPALIVE int outpost_drawn(const char* tag) {
  if (game == nullptr) return 0;
  int count = 0;
  for (const render::DrawCommand& c : game->list.commands()) {
    if (c.tag == tag) ++count;
  }
  return count;
}

// The lines of text of the last picture that carry `tag`, one after another with spaces.
EMSCRIPTEN_KEEPALIVE const char* outpost_drawn_text(const char* tag) {
  static std::string out;
  out.clear();
  if (game == nullptr) return out.c_str();
  for (const render::DrawCommand& c : game->list.commands()) {
    if (c.tag != tag || c.kind != render::DrawCommand::Kind::kText) continue;
    if (!out.empty()) out += ' ';
    out += c.text;
  }
  return out.c_str();
}

EMSCRIPTEN_KEEPALIVE double outpost_game_time() {
  return game ? game->session->engine().time() : 0;
}

EMSCRIPTEN_KEEPALIVE double outpost_frame_ms() {
  return game ? game->frame_ms : 0;
}

// How many times the canvas has been drawn on, for measurements.
EMSCRIPTEN_KEEPALIVE double outpost_redraws() {
  return game ? static_cast<double>(game->redraws) : 0;
}

}  // extern "C"

int main() {
  game = new WebGame();
  char* language = js_language();
  engine::LocaleInfo locale{language, static_cast<char>(js_decimal_separator())};
  std::free(language);
  static std::string told;  // the store's last message, while it is being opened
  game->store = std::make_unique<engine::ItemStore>(
      game->medium, "outpost.save",
      [](const std::string& message) {
        js_log(message.c_str());
        told = message;
        game->notice.Show(message, game->wall);
      },
      app::SavedRowCheck());
  if (!game->store->unkept().empty()) {
    // The only copy of the player's old game: theirs to take away.
    game->notice.Show(told + " Tap here to download it.", game->wall,
                      [name = game->store->unkept()] { js_storage_download(name.c_str()); });
  }
  // The app store's own record of purchases: an item of its own, never in the save.
  game->purchase_record = std::make_unique<engine::ItemStore>(
      game->medium, "outpost.purchases", [](const std::string& message) {
        js_log(message.c_str());
        if (game != nullptr) game->notice.Show(message, game->wall);
      });
  // The player's settings: an item of their own, never in the save.
  game->settings_item = std::make_unique<engine::SettingsItem>(game->medium, "outpost.settings");
  game->settings = std::make_unique<engine::StoredSettings>(
      *game->settings_item, [](const std::string& message) {
        js_log(message.c_str());
        if (game != nullptr) game->notice.Show(message, game->wall);
      });
  app::SessionOptions options;
  options.scene = "/assets/scene.json";
  options.purchase_record = game->purchase_record.get();
  options.settings = game->settings.get();
  options.locale = locale;
  options.engine.strict = false;
  std::vector<engine::Problem> problems;
  game->session = app::Session::Create(options, *game->store, &problems);
  if (!game->session) {
    for (const auto& p : problems) js_log(p.ToString().c_str());
    return 1;
  }
  game->session->device().echo = [](std::string_view line) {
    std::string text(line);
    js_log(text.c_str());
  };
  game->session->settings_panel().SetHost(&game->host);
  game->input = std::make_unique<app::PlayInput>(*game->session, &game->notice);
  game->touch_screen = js_touch_screen() != 0;
  game->session->engine().Start();
  emscripten_set_main_loop(Frame, 0, false);
  // The first picture at once, not a display refresh later; the sounds are made after it is
  // shown (none can play before the first touch).
  Frame();
  emscripten_async_call(
      [](void*) {
        game->sound = std::make_unique<PageSound>(game->session->audio().bank());
        game->session->audio().SetSink(game->sound.get());
      },
      nullptr, 0);
  return 0;
}
