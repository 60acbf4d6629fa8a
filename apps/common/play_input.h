// What presses and releases on the game's picture do, the same for the window, the screenshots
// and the web: the store's sheet and a full-screen ad take every touch but their own controls, a
// touch on the notice puts it away, a button looks pressed while a finger holds it and taps when
// the finger lifts on it (sliding off takes the press back, as on a phone), and a tap lands where
// the finger is, so that its effects (the "+amount" an earning tap sends rising) start there. On a
// scrolling list a finger that moves more than a little drags the list instead (and the press is no
// tap), a touch on a list that is still gliding only stops it, and the wheel scrolls the list under
// the pointer.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "apps/common/session.h"
#include "engine/render/draw_list.h"
#include "engine/render/overlays.h"

namespace outpost::app {

class PlayInput {
 public:
  /// The operation whose buttons earn the tap's cash: they give under a finger that holds them.
  static constexpr std::string_view kEarningOperation = "CLICK";
  /// Fingers (and the mouse) held down at once; a press beyond them is ignored.
  static constexpr std::size_t kMostPointers = 10;
  /// How far (canvas units, up or down) a finger on a scrolling list moves before it drags the
  /// list rather than taps.
  static constexpr float kDragThreshold = 10;

  /// `notice` is the front-end's notice to the player, or null where it shows none.
  PlayInput(Session& session, engine::render::Notice* notice);

  /// Where the picture stands on the target that pointer positions are given in.
  void SetViewport(const engine::render::Viewport& viewport) { viewport_ = viewport; }

  // Positions are in the target's pixels; `now` is the front-end's clock, the one its notice
  // and rising texts go by. Each returns whether the picture may have changed.
  bool Down(std::int64_t pointer, float x, float y, double now);
  bool Move(std::int64_t pointer, float x, float y);
  bool Up(std::int64_t pointer, float x, float y, double now);
  /// The pointer is gone without a release (the system took the touch): no tap.
  bool Cancel(std::int64_t pointer);
  /// Every press is let go without a tap: the app went to the background.
  bool CancelAll();
  /// The wheel or touchpad at target point (x, y) asks the list there for `canvas_dy` more
  /// (positive shows what is below).
  bool Wheel(float x, float y, float canvas_dy);

  /// A tap that has reached `button` (a release on it, or a script's tap) at the canvas point
  /// (x, y), by default the button's centre: its actions run, and its effects start there.
  /// False when the button ignored it.
  bool Tap(engine::Node& button, double now);
  bool Tap(engine::Node& button, float canvas_x, float canvas_y, double now);

  /// The look to draw the scene with: the button under the newest press, if it is still on it.
  const engine::render::Look& look() const { return look_; }

 private:
  // Kept from the moment a pointer goes down, so that a drag can later be told from a tap by
  // how far and how fast it went.
  struct Press {
    std::int64_t pointer = 0;
    engine::Node* button = nullptr;  // what it went down on; null where no button takes taps
    float start_x = 0, start_y = 0;  // on the canvas
    float x = 0, y = 0;              // on the canvas, now
    double since = 0;
    bool on_button = false;          // the pointer is still over its button
    engine::Node* scroll = nullptr;  // the list it went down on, if any
    bool dragging = false;           // it moves the list, and taps nothing
  };

  Press* Find(std::int64_t pointer);
  void Remove(Press& press);
  /// The press lets go of the list it drags, which glides on from there.
  void LetGo(Press& press);
  /// No later press drags the list this one drags.
  bool NewestOn(const Press& press) const;
  /// Some other press drags the list this one is on.
  bool HeldByAnother(const Press& press) const;
  /// The newest press still on its button looks pressed.
  bool UpdateLook();
  bool Earns(const engine::Node* button) const;
  /// A press on an earning button is let go of (tapped or not): it springs back.
  void Release(const Press& press);

  Session& session_;
  engine::render::Notice* notice_;
  const OperationInfo* earning_ = nullptr;
  engine::render::Viewport viewport_;
  // Oldest first, so the newest is the last.
  std::array<Press, kMostPointers> presses_{};
  std::size_t count_ = 0;
  engine::render::Look look_;
};

}  // namespace outpost::app
