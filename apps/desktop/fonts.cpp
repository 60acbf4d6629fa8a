#include "apps/desktop/fonts.h"

#include <algorithm>
#include <cstdio>
#include <fstream>

namespace outpost::desktop {

namespace {

struct Weight {
  const char* debian_path;
  const char* pattern;  // for fontconfig
};

constexpr Weight kWeights[2] = {
    {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "DejaVu Sans:style=Book"},
    {"/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", "DejaVu Sans:style=Bold"},
};

// A letter every Russian label has; a font without it would draw boxes.
constexpr Uint32 kCyrillicProbe = 0x0416;  // Ж

std::string AskFontconfig(const char* pattern) {
  std::string command = std::string("fc-match -f '%{file}' '") + pattern + "' 2>/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return {};
  std::string out;
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) out += buffer;
  pclose(pipe);
  return out;
}

bool ReadFile(const std::string& path, std::vector<unsigned char>& bytes) {
  // In one read: a font is most of a megabyte, and the first frame waits for it.
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return false;
  const std::streamoff size = in.tellg();
  if (size <= 0) return false;
  bytes.resize(static_cast<std::size_t>(size));
  in.seekg(0);
  return static_cast<bool>(in.read(reinterpret_cast<char*>(bytes.data()), size));
}

TTF_Font* Open(const std::vector<unsigned char>& bytes, int px) {
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  return rw == nullptr ? nullptr : TTF_OpenFontRW(rw, 1, px);
}

bool HasCyrillic(const std::vector<unsigned char>& bytes) {
  TTF_Font* font = Open(bytes, 16);
  if (font == nullptr) return false;
  const bool has = TTF_GlyphIsProvided32(font, kCyrillicProbe) != 0;
  TTF_CloseFont(font);
  return has;
}

}  // namespace

std::unique_ptr<FontSet> FontSet::Load(std::string* error) {
  std::unique_ptr<FontSet> set(new FontSet());
  for (int w = 0; w < 2; ++w) {
    const Weight& weight = kWeights[w];
    // fontconfig only where the usual place fails: asking it starts a program.
    for (int attempt = 0; attempt < 2 && set->paths_[w].empty(); ++attempt) {
      const std::string candidate =
          attempt == 0 ? std::string(weight.debian_path) : AskFontconfig(weight.pattern);
      if (!candidate.empty() && ReadFile(candidate, set->files_[w]) &&
          HasCyrillic(set->files_[w])) {
        set->paths_[w] = candidate;
      } else {
        set->files_[w].clear();
      }
    }
    if (set->paths_[w].empty()) {
      *error = std::string("the font DejaVu Sans (") + (w == 0 ? "regular" : "bold") +
               ") was not found, or it has no Cyrillic letters: looked at " + weight.debian_path +
               " and asked fontconfig for '" + weight.pattern +
               "'. On Debian it comes with the package fonts-dejavu-core.";
      return nullptr;
    }
  }
  return set;
}

TTF_Font* FontSet::Font(int px, bool bold) {
  px = std::clamp(px, 1, 2000);
  key_.assign(bold ? "b" : "r");
  key_ += std::to_string(px);
  if (TTF_Font** found = fonts_.Find(key_)) return *found;
  TTF_Font* font = Open(files_[bold ? 1 : 0], px);
  // The bytes were opened once at load, so this only fails when memory runs out.
  if (font == nullptr) font = Open(files_[bold ? 1 : 0], 16);
  return fonts_.Insert(key_, font);
}

const char* FontSet::CString(std::string_view text) {
  text_.assign(text);
  return text_.c_str();
}

float FontSet::Width(std::string_view text, int px, bool bold) {
  if (const float* known = widths_.Find(text, px, bold)) return *known;
  int w = 0, h = 0;
  TTF_Font* font = Font(px, bold);
  if (text.empty() || font == nullptr || TTF_SizeUTF8(font, CString(text), &w, &h) != 0) return 0;
  widths_.Remember(text, px, bold, static_cast<float>(w));
  return static_cast<float>(w);
}

float FontSet::LineWidth(std::string_view line, int px, bool bold) {
  if (const float* known = widths_.Find(line, px, bold)) return *known;
  TTF_Font* font = Font(px, bold);
  if (line.empty() || font == nullptr) return 0;
  SDL_Surface* drawn = TTF_RenderUTF8_Blended(font, CString(line), {255, 255, 255, 255});
  if (drawn == nullptr) return Width(line, px, bold);
  // The surface is exactly as wide as SDL_ttf measures the text.
  const auto width = static_cast<float>(drawn->w);
  widths_.Remember(line, px, bold, width);
  TextKey(drawn_key_, line, px, bold);
  drawn_.Insert(drawn_key_, drawn);
  return width;
}

SDL_Surface* FontSet::TakeDrawn(std::string_view text, int px, bool bold) {
  TextKey(drawn_key_, text, px, bold);
  SDL_Surface** kept = drawn_.Find(drawn_key_);
  if (kept == nullptr) return nullptr;
  SDL_Surface* surface = *kept;
  *kept = nullptr;
  return surface;
}

void FontSet::TextKey(std::string& key, std::string_view text, int px, bool bold) {
  key.assign(bold ? "b" : "r");
  key += std::to_string(px);
  key += '|';
  key.append(text);
}

float FontSet::LineHeight(int px, bool bold) {
  TTF_Font* font = Font(px, bold);
  return font == nullptr ? 0 : static_cast<float>(TTF_FontHeight(font));
}

}  // namespace outpost::desktop
