// Scene objects as the game sees them. The engine implements these; the game only holds
// non-owning pointers that the scene wires before start-up.
#pragma once

#include <cstdint>
#include <string_view>

namespace outpost {

/// RGBA colour, 8 bits a channel.
struct Rgba {
  std::uint8_t r = 255, g = 255, b = 255, a = 255;
  friend bool operator==(Rgba, Rgba) = default;
};

/// Marks something finished: a bought research, a collected event, fast mode on.
inline constexpr Rgba kDoneColor{0, 210, 40, 255};

/// A text label whose text and colour can be set and whose drawing can be switched off.
class TextLabel {
 public:
  virtual void SetText(std::string_view text) = 0;
  virtual void SetColor(Rgba color) = 0;
  virtual void SetDrawn(bool drawn) = 0;
  /// Whether the screen shows it as last drawn: false while it is hidden, switched off or on a
  /// panel moved off the screen, where a new text shows nothing until something brings it back.
  virtual bool Seen() const { return true; }

 protected:
  ~TextLabel() = default;
};

/// The button on a UiObject; its response to taps can be switched off and on.
class UiButton {
 public:
  virtual void SetInteractable(bool on) = 0;

 protected:
  ~UiButton() = default;
};

/// The image on a UiObject; its colour and its fill amount (clamped to 0..1) can be set.
class UiImage {
 public:
  virtual void SetColor(Rgba color) = 0;
  virtual void SetFill(float amount) = 0;

 protected:
  ~UiImage() = default;
};

/// The animation player on a UiObject; plays a clip by its name at once and returns.
class PanelAnimation {
 public:
  virtual void Play(std::string_view clip) = 0;

 protected:
  ~PanelAnimation() = default;
};

/// A scene object that can be shown or hidden, and may carry a button, an image and a player.
/// The parts a component needs are checked when the scene is loaded, so they are never null
/// where a component's field declares them.
class UiObject {
 public:
  virtual void SetActive(bool active) = 0;
  virtual UiButton* Button() = 0;
  virtual UiImage* Image() = 0;
  virtual PanelAnimation* Animation() = 0;

 protected:
  ~UiObject() = default;
};

}  // namespace outpost
