// Our settings panel, opened by the gear on the navigation bar over whatever panel is current:
// the sound (on or off, and its volume, kept in the player's settings and applied at start-up),
// the language (the rules' own two operations, bound in the scene), and moving the save to
// another machine as a code. It writes no rule's field; the save changes only when the player
// confirms an import, and then the game starts again so that the rules read it as always.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/audio/audio.h"
#include "game/save/transfer.h"
#include "platform/component.h"

namespace outpost {
class Language;
}

namespace outpost::app {

/// What the panel needs of the front-end it runs in.
class SettingsHost {
 public:
  virtual ~SettingsHost() = default;
  /// Hands the player the code: the clipboard (and, in the browser, a file too).
  virtual void CopyCode(std::string_view code) = 0;
  /// A code the player gives: the clipboard, or what the page asks for; nothing when none.
  virtual std::optional<std::string> PasteCode() = 0;
  /// The player confirmed: the save becomes the snapshot's and the game starts again over it,
  /// once the tap that asked for it is over.
  virtual void ReplaceSave(const save::SaveSnapshot& snapshot) = 0;
};

/// Our English labels of the panel; each has a Russian twin named with "_RU" in place of the
/// last "_EN".
inline constexpr std::array<std::string_view, 10> kSettingsLabels = {
    "SETTINGS_TITLE_EN", "SETTINGS_CLOSE_TEXT_EN", "SOUND_LABEL_EN", "VOLUME_LABEL_EN",
    "LANGUAGE_LABEL_EN", "MOVE_SAVE_TEXT_EN",      "EXPORT_TEXT_EN", "IMPORT_TEXT_EN",
    "CONFIRM_TEXT_EN",   "CANCEL_TEXT_EN",
};

/// The names the panel keeps in the player's settings.
inline constexpr std::string_view kSoundSetting = "sound";
inline constexpr std::string_view kVolumeSetting = "volume";

class SettingsPanel final : public Component {
 public:
  static constexpr std::string_view kTypeName = "Settings";
  /// The volume moves in tenths.
  static constexpr double kVolumeStep = 0.1;

  explicit SettingsPanel(engine::audio::AudioService& audio) : audio_(audio) {}
  /// Null: export and import say they cannot be done here.
  void SetHost(SettingsHost* host) { host_ = host; }

  std::string_view TypeName() const override { return kTypeName; }
  void Describe(Schema& schema) override;
  void Start() override;
  void Step() override;

  void OPEN();
  void CLOSE();
  void SOUND();
  void VOLUME_DOWN();
  void VOLUME_UP();
  void EXPORT();
  void IMPORT();
  void CONFIRM();
  void CANCEL();

  Language* LANGUAGE = nullptr;
  UiObject* SETTINGS_PANEL = nullptr;
  UiObject* IMPORT_CONFIRM = nullptr;
  TextLabel* SOUND_TEXT = nullptr;
  TextLabel* VOLUME_TEXT = nullptr;
  UiImage* VOLUME_BAR = nullptr;
  UiObject* SETTINGS_ENGLISH_MARK = nullptr;
  UiObject* SETTINGS_RUSSIAN_MARK = nullptr;
  TextLabel* SETTINGS_MESSAGE_TEXT = nullptr;
  TextLabel* IMPORT_SUMMARY_TEXT = nullptr;
  std::array<UiObject*, kSettingsLabels.size()> EN_LABELS{};
  std::array<UiObject*, kSettingsLabels.size()> RU_LABELS{};

 private:
  enum class Message { kNone, kExported, kNoHost, kNothingPasted, kRefused, kCancelled };
  bool Russian() const;
  void ApplySound();
  /// Writes every text of ours in the language now chosen.
  void Show();
  void Say(Message message);

  engine::audio::AudioService& audio_;
  SettingsHost* host_ = nullptr;
  bool sound_on_ = true;
  double volume_ = 1;
  Message message_ = Message::kNone;
  std::string code_;  // the last code exported, as shown
  std::size_t code_length_ = 0;
  std::string refusal_;  // why the last code was refused
  std::optional<save::SaveSnapshot> pending_;
  std::int32_t shown_language_ = -1;
};

}  // namespace outpost::app
