/*
 * Keeps the panel's state in a few members (sound, volume, last message, held import) that the
 * operations change, and Show rewrites the texts from them. Sound and volume changes are also
 * saved to the settings and passed to the audio service at once. An import takes two taps: IMPORT
 * decodes the pasted code into pending_, and CONFIRM hands it to the host, while OPEN, CLOSE and
 * CANCEL drop it. Step calls Show again when the language has been changed elsewhere.
 */
#include "apps/common/settings_panel.h"

#include <algorithm>
#include <cmath>

#include "game/hints/fixed_amounts.h"
#include "game/hints/home_hints.h"
#include "game/shell/language.h"
#include "game/shop/catalogue.h"
#include "game/shop/item_fields.h"

namespace outpost::app {

namespace {

// Built on the first call and kept until the program ends, so the names given to the schema stay
// valid however long it holds them.
const std::array<std::string, kSettingsLabels.size()>& RussianSettingsLabels() {
  static const auto names = [] {
    std::array<std::string, kSettingsLabels.size()> twins;
    for (std::size_t i = 0; i < kSettingsLabels.size(); ++i) {
      twins[i] = std::string(kSettingsLabels[i]);
      // Searching from the end changes the suffix alone: "SOUND_LABEL_EN" becomes
      // "SOUND_LABEL_RU". A label added without "_EN" would make replace throw, as rfind would
      // give npos.
      twins[i].replace(twins[i].rfind("_EN"), 3, "_RU");
    }
    return twins;
  }();
  return names;
}

/// Researches bought, one-step and two-step alike.
int ResearchesBought(const save::SaveSnapshot& snapshot) {
  int bought = 0;
  for (std::size_t i = 0; i < shop::kCatalogue.size(); ++i) {
    // The step at which a research counts as bought: a two-step one standing at 1 is only half
    // done and is left out. Other kinds get 0 and are skipped, and a row the snapshot lacks equals
    // neither number.
    const shop::ItemKind kind = shop::kCatalogue[i].kind;
    const std::int32_t done = kind == shop::ItemKind::kResearch          ? 1
                              : kind == shop::ItemKind::kTwoStepResearch ? 2
                                                                         : 0;
    if (done != 0 && snapshot.Int(shop::FieldName(i, shop::kLocked)) == done) ++bought;
  }
  return bought;
}

/// A whole code is hundreds of characters, more than a phone shows at a readable size: the
/// screen shows how it starts and ends, in groups the eye can follow, and its length; the
/// clipboard (and the browser's file) has it whole.
std::string Shortened(std::string_view code) {
  constexpr std::size_t kGroup = 8, kShown = 2 * kGroup;
  // npos + 1 wraps round to 0, so a code without a dash has an empty prefix and is grouped from
  // its first character.
  const std::size_t body = code.find('-') + 1;  // 0 without a dash
  const auto grouped = [](std::string_view part, std::string& out) {
    for (std::size_t i = 0; i < part.size(); i += kGroup) {
      if (i > 0) out += ' ';
      out += part.substr(i, kGroup);
    }
  };
  std::string out(code.substr(0, body));
  const std::string_view rest = code.substr(body);
  // Up to 48 characters are shown whole. From 49 on, the first and last 16 are shown, so the
  // ellipsis stands for 17 characters or more and never for just a few.
  if (rest.size() <= 3 * kShown) {
    grouped(rest, out);
    return out;
  }
  grouped(rest.substr(0, kShown), out);
  out += " … ";
  grouped(rest.substr(rest.size() - kShown), out);
  return out;
}

}  // namespace

void SettingsPanel::Describe(Schema& s) {
  s.Ref(OUTPOST_FIELD(LANGUAGE));
  s.Object(OUTPOST_FIELD(SETTINGS_PANEL));
  s.Object(OUTPOST_FIELD(IMPORT_CONFIRM));
  s.Label(OUTPOST_FIELD(SOUND_TEXT));
  s.Label(OUTPOST_FIELD(VOLUME_TEXT));
  s.Image(OUTPOST_FIELD(VOLUME_BAR));
  s.Object(OUTPOST_FIELD(SETTINGS_ENGLISH_MARK));
  s.Object(OUTPOST_FIELD(SETTINGS_RUSSIAN_MARK));
  s.Label(OUTPOST_FIELD(SETTINGS_MESSAGE_TEXT));
  s.Label(OUTPOST_FIELD(IMPORT_SUMMARY_TEXT));
  // Both label arrays are filled in the order of kSettingsLabels, so one index means the same text
  // in either language.
  for (std::size_t i = 0; i < kSettingsLabels.size(); ++i)
    s.Object(kSettingsLabels[i], EN_LABELS[i]);
  const auto& russian = RussianSettingsLabels();
  for (std::size_t i = 0; i < russian.size(); ++i) s.Object(russian[i], RU_LABELS[i]);
  s.Op<&SettingsPanel::OPEN>("OPEN");
  s.Op<&SettingsPanel::CLOSE>("CLOSE");
  s.Op<&SettingsPanel::SOUND>("SOUND");
  s.Op<&SettingsPanel::VOLUME_DOWN>("VOLUME_DOWN");
  s.Op<&SettingsPanel::VOLUME_UP>("VOLUME_UP");
  s.Op<&SettingsPanel::EXPORT>("EXPORT");
  s.Op<&SettingsPanel::IMPORT>("IMPORT");
  s.Op<&SettingsPanel::CONFIRM>("CONFIRM");
  s.Op<&SettingsPanel::CANCEL>("CANCEL");
}

void SettingsPanel::Start() {
  // A player with no saved settings starts with the sound on at full volume.
  sound_on_ = Settings().GetFlag(kSoundSetting, true);
  // Kept in tenths; anything else a hand-edited file holds is brought back into range.
  volume_ = std::clamp(std::round(Settings().GetNumber(kVolumeSetting, 1) * 10) / 10, 0.0, 1.0);
  ApplySound();
  SETTINGS_PANEL->SetActive(false);
  IMPORT_CONFIRM->SetActive(false);
  // This also records the language shown, so Step stays idle until it changes.
  Show();
}

void SettingsPanel::Step() {
  // Only a change of language makes work in a frame.
  if (LANGUAGE->LANGUAGE != shown_language_) Show();
}

bool SettingsPanel::Russian() const {
  return LANGUAGE->LANGUAGE == Language::kRussian;
}

// Muting is kept apart from the volume, so turning the sound back on returns to the level set
// before.
void SettingsPanel::ApplySound() {
  audio_.SetMuted(!sound_on_);
  audio_.SetVolume(static_cast<float>(volume_));
}

void SettingsPanel::OPEN() {
  // An import left unanswered must not survive into a new visit; it goes before Show, which writes
  // a summary whenever one is held.
  pending_.reset();
  message_ = Message::kNone;
  IMPORT_CONFIRM->SetActive(false);
  SETTINGS_PANEL->SetActive(true);
  Show();
}

void SettingsPanel::CLOSE() {
  pending_.reset();
  IMPORT_CONFIRM->SetActive(false);
  SETTINGS_PANEL->SetActive(false);
}

void SettingsPanel::SOUND() {
  sound_on_ = !sound_on_;
  Settings().SetFlag(kSoundSetting, sound_on_);
  ApplySound();
  Show();
}

void SettingsPanel::VOLUME_DOWN() {
  // Rounding to whole tenths at each tap keeps errors from adding up: 0.3 gives round(2) / 10 =
  // 0.2. At 0 the result would be -0.1, which max holds at 0.
  volume_ = std::max(0.0, std::round(volume_ * 10 - 1) / 10);
  Settings().SetNumber(kVolumeSetting, volume_);
  ApplySound();
  Show();
}

void SettingsPanel::VOLUME_UP() {
  volume_ = std::min(1.0, std::round(volume_ * 10 + 1) / 10);
  Settings().SetNumber(kVolumeSetting, volume_);
  ApplySound();
  Show();
}

void SettingsPanel::EXPORT() {
  if (host_ == nullptr) return Say(Message::kNoHost);
  // The host gets the whole code; the panel keeps only the shortened form and the full length.
  // Both are set before Say, which puts them on the screen.
  const std::string code = save::EncodeSave(save::TakeSnapshot(Store()));
  host_->CopyCode(code);
  code_ = Shortened(code);
  code_length_ = code.size();
  Say(Message::kExported);
}

void SettingsPanel::IMPORT() {
  if (host_ == nullptr) return Say(Message::kNoHost);
  std::optional<std::string> code = host_->PasteCode();
  // A clipboard of blanks alone counts as empty, so the player is told to copy a code rather than
  // that the code is bad.
  if (!code || code->find_first_not_of(" \t\r\n") == std::string::npos) {
    return Say(Message::kNothingPasted);
  }
  save::DecodedSave decoded = save::DecodeSave(*code);
  if (!decoded.snapshot) {
    refusal_ = decoded.problem;
    return Say(Message::kRefused);
  }
  // Nothing is written to the save yet: the snapshot waits here for CONFIRM. The old message is
  // cleared so that it does not stand beside the question.
  pending_ = std::move(decoded.snapshot);
  message_ = Message::kNone;
  IMPORT_CONFIRM->SetActive(true);
  Show();
}

void SettingsPanel::CONFIRM() {
  // A second tap finds nothing held and does nothing.
  if (!pending_ || host_ == nullptr) return;
  const save::SaveSnapshot snapshot = std::move(*pending_);
  // Moving out of an optional leaves it engaged, so it has to be reset by hand. The local snapshot
  // stays alive through the call to the host.
  pending_.reset();
  IMPORT_CONFIRM->SetActive(false);
  host_->ReplaceSave(snapshot);
}

void SettingsPanel::CANCEL() {
  pending_.reset();
  IMPORT_CONFIRM->SetActive(false);
  Say(Message::kCancelled);
}

void SettingsPanel::Say(Message message) {
  message_ = message;
  Show();
}

void SettingsPanel::Show() {
  const std::int32_t language = LANGUAGE->LANGUAGE;
  shown_language_ = language;
  const bool russian = Russian();
  // Before the language is chosen our labels stay as the scene has them, as the rules' do.
  if (language == Language::kEnglish || language == Language::kRussian) {
    for (UiObject* label : EN_LABELS) label->SetActive(!russian);
    for (UiObject* label : RU_LABELS) label->SetActive(russian);
  }
  SETTINGS_ENGLISH_MARK->SetActive(language == Language::kEnglish);
  SETTINGS_RUSSIAN_MARK->SetActive(language == Language::kRussian);
  SOUND_TEXT->SetText(sound_on_ ? (russian ? "Вкл." : "On") : (russian ? "Выкл." : "Off"));
  // Rounded rather than cut off, since a product just under a whole number would show one percent
  // too little.
  VOLUME_TEXT->SetText(std::to_string(static_cast<int>(std::lround(volume_ * 100))) + "%");
  VOLUME_BAR->SetFill(static_cast<float>(volume_));

  std::string text;
  // The text is made anew from the message's kind, so a change of language translates a message
  // already on the screen.
  switch (message_) {
    case Message::kNone:
      break;
    case Message::kExported:
      text = russian ? "Код скопирован в буфер обмена: вставьте его на другом устройстве.\n"
                     : "Your code is on the clipboard: paste it on your other device.\n";
      text += code_;
      text += russian ? " (символов: " : " (";
      text += std::to_string(code_length_);
      text += russian ? ")" : " characters)";
      break;
    case Message::kNoHost:
      text = russian ? "Здесь перенос игры недоступен." : "Moving a game is not available here.";
      break;
    case Message::kNothingPasted:
      text = russian ? "Сначала скопируйте код: в буфере обмена его нет."
                     : "Copy a code first: the clipboard holds none.";
      break;
    // The decoder's reason goes into the English text only; the Russian one gives a general
    // reason.
    case Message::kRefused:
      text = russian ? "Этот код не подходит: он повреждён или не от этой игры. Ваша игра не "
                       "изменилась."
                     : "This code cannot be used: " + refusal_ + ". Your game is unchanged.";
      break;
    case Message::kCancelled:
      text = russian ? "Ничего не изменилось." : "Nothing was changed.";
      break;
  }
  SETTINGS_MESSAGE_TEXT->SetText(text);

  // The summary is written only while an import is held, and from the held snapshot, not from the
  // current save. A row it lacks counts as 0.
  if (!pending_) return;
  const save::SaveSnapshot& held = *pending_;
  const char decimal = Device().DecimalSeparator();
  const std::string cash =
      hints::FixedAmount(held.Float("CASH").value_or(0.0f), hints::kCashAmount, decimal);
  const std::string rp =
      hints::FixedAmount(held.Float("RP").value_or(0.0f), hints::kRpAmount, decimal);
  const std::string levels = std::to_string(held.LevelsBought());
  const std::string researches = std::to_string(ResearchesBought(held));
  const std::string events = std::to_string(EventsCompleted(held.Int("EVENT").value_or(0))) +
                             " / " + std::to_string(kTrophyCards - 1);
  if (russian) {
    text = "В этом коде: " + cash + ", " + rp + "\nКуплено уровней улучшений: " + levels +
           ", исследований: " + researches + "\nЗавершено событий: " + events +
           "\nОн заменит игру на этом устройстве.";
  } else {
    text = "This code holds: " + cash + ", " + rp + "\nUpgrade levels bought: " + levels +
           ", researches: " + researches + "\nEvents completed: " + events +
           "\nIt replaces the game on this device.";
  }
  IMPORT_SUMMARY_TEXT->SetText(text);
}

}  // namespace outpost::app
