// What a front-end draws in one picture, shared by the window, the screenshots and the web: the
// scene, then the ad network's screens and the app store's sheet over it.
#pragma once

#include <string>

#include "apps/common/session.h"
#include "engine/render/draw_list.h"
#include "engine/render/overlays.h"

namespace outpost::app {

/// The "+amount" a tap on the main button earns, through the game's one amount format; empty
/// when the amount has no text.
std::string TapAmountText(float cash_click, char decimal_separator);

/// Where the canvas lands on a target of that size, with room above it for the ad banner. The
/// canvas first takes the target's shape, as far as the scene's max_height lets it (a wide
/// target keeps the layout's own height, centred).
engine::render::Viewport GameViewport(app::Session& session, float target_width,
                                      float target_height);

/// Whether a target of this size shows the game as a column much narrower than itself: a phone
/// held sideways, where the player should be asked to turn it upright.
bool Sideways(const engine::render::Viewport& viewport, float target_width, float target_height);

/// The "turn your phone" hint, in the player's language, beside the column on a target held
/// sideways (nothing otherwise). `css_px` is target pixels per CSS pixel, so its text keeps a
/// readable size on any screen.
void AddTurnHint(engine::render::DrawList& list, app::Session& session,
                 const engine::render::Viewport& viewport, float target_width, float target_height,
                 float css_px, engine::render::TextMetrics& metrics);

/// The scene as the effects playing draw it, then the ad network's screens and the store's
/// sheet.
void ComposeGame(engine::render::DrawList& list, app::Session& session,
                 const engine::render::Viewport& viewport, engine::render::TextMetrics& metrics,
                 const engine::render::Look& look, engine::render::AdLayer& ad_layer);

/// The effects' own particles and texts, on top of everything the front-end has added; none
/// while an ad or the store's sheet has the screen.
void ComposeEffects(engine::render::DrawList& list, app::Session& session,
                    const engine::render::Viewport& viewport, engine::render::TextMetrics& metrics);

/// Effects are moving: the picture changes from frame to frame until this is false (once more
/// after that, to clear them away). Never while the game is paused, as its clock stands still.
bool EffectsMoving(app::Session& session);

/// How many frames of `frame_time` game seconds each from now the first one is that may change
/// the picture `list` was last built into, with no input: 1 for the next frame, more while only
/// time passes, infinity while nothing is due (Engine::NextChangeAt, DrawList::NextChangeAt). A
/// front-end may sleep through the others if it still runs them, before any input it got.
double FramesToNextChange(app::Session& session, const engine::render::DrawList& list,
                          double frame_time);

/// A tap at a canvas point while the store's sheet is up: answers it if the tap is on one of its
/// controls. True when the sheet is up, so that the tap goes no further.
bool TapSheet(app::Session& session, const engine::render::Viewport& viewport, float canvas_x,
              float canvas_y);

}  // namespace outpost::app
