/*
 * Draws a text dump of the running session over the window, one page at a time. AddTo has Lines
 * rebuild the whole list, works out from the target's size how many lines fit, then draws a status
 * line and the current page's slice. The line strings are reused between calls through Line and
 * used_. NextPage goes by the page count that the last AddTo left in pages_, and a page_ of -1
 * means the overlay is hidden.
 */
#include "apps/desktop/dev_overlay.h"

#include <algorithm>
#include <cmath>

#include "platform/number_text.h"

namespace outpost::desktop {

namespace {

constexpr Rgba kShade{0, 0, 0, 215};
constexpr Rgba kTextColor{190, 255, 190, 255};
constexpr Rgba kHeadingColor{255, 220, 120, 255};

void AppendFloat(std::string& out, double value) {
  char buf[numtext::kMaxShortest];
  out.append(buf, numtext::WriteShortest(static_cast<float>(value), buf));
}

void AppendInt(std::string& out, std::int64_t value) {
  // The longest 64-bit value, with its sign, takes 20 characters.
  char buf[24];
  out.append(buf, numtext::WriteInt(value, buf));
}

void AppendTime(std::string& out, double seconds) {
  char buf[numtext::kMaxRounded];
  out.append(buf, numtext::WriteRounded(seconds, 3, '.', buf));
}

// The type tag decides how the address is read, so the two must agree. On false nothing has been
// appended, and the caller drops the line.
bool AppendValue(std::string& out, const FieldInfo& field) {
  switch (field.type) {
    case FieldType::kInt:
      AppendInt(out, *static_cast<const std::int32_t*>(field.address));
      return true;
    case FieldType::kFloat:
      AppendFloat(out, *static_cast<const float*>(field.address));
      return true;
    case FieldType::kBool:
      out += *static_cast<const bool*>(field.address) ? "true" : "false";
      return true;
    case FieldType::kText:
      out += '"';
      out += *static_cast<const std::string*>(field.address);
      out += '"';
      return true;
    default:
      return false;  // references do not change while the game runs
  }
}

}  // namespace

void DevOverlay::NextPage() {
  ++page_;
  // With three pages the presses give 0, 1, 2 and then -1, which hides the overlay.
  if (page_ >= pages_) page_ = -1;
}

// The reference holds only until the next call, as growing the vector may move the strings.
// Clearing a reused string generally keeps its memory.
std::string& DevOverlay::Line() {
  if (used_ == lines_.size()) lines_.emplace_back();
  std::string& line = lines_[used_++];
  line.clear();
  return line;
}

const std::vector<std::string>& DevOverlay::Lines(app::Session& session,
                                                  const engine::StagedStore& store) {
  used_ = 0;
  for (const auto& entry : session.registry().entries()) {
    Line() += "[" + std::string(entry->type) + "]";
    for (const FieldInfo& field : entry->schema.fields()) {
      std::string& line = Line();
      line.append(field.name);
      line += " = ";
      // Gives the slot back: the next Line call takes the same string and clears the name already
      // written in it.
      if (!AppendValue(line, field)) --used_;
    }
  }
  Line() += "[timed calls]";
  for (const engine::PendingCall& call : session.engine().timed_calls().Pending()) {
    std::string& line = Line();
    line.append(call.target->TypeName());
    line += '.';
    line.append(call.operation);
    line += " at ";
    AppendTime(line, call.due);
  }
  Line() += "[saved keys]";
  for (const auto& [key, value] : store.committed()) {
    std::string& line = Line();
    line += key;
    line += " = ";
    if (value.type == engine::StoredValue::Type::kInt) {
      AppendInt(line, value.i);
    } else {
      AppendFloat(line, value.f);
    }
  }
  // Cuts off lines left over from an earlier, longer list.
  lines_.resize(used_);
  return lines_;
}

void DevOverlay::AddTo(engine::render::DrawList& list, float target_width, float target_height,
                       float pixel_ratio, engine::render::TextMetrics& metrics,
                       app::Session& session, const engine::StagedStore& store, int time_scale) {
  if (!shown()) return;
  const std::vector<std::string>& lines = Lines(session, store);
  engine::render::Viewport pixels;
  pixels.canvas_width = target_width;
  pixels.canvas_height = target_height;
  list.AddShape(pixels, {0, 0, target_width, target_height}, kShade, 0, "DEV");

  const float size = std::round(12 * pixel_ratio);
  const float line_height = std::round(size * 1.35f);
  const float margin = 8 * pixel_ratio;
  const float column_width = 290 * pixel_ratio;
  const auto rows = static_cast<std::size_t>(
      std::max(1.0f, std::floor((target_height - 2 * margin) / line_height) - 1));
  const auto columns =
      static_cast<std::size_t>(std::max(1.0f, std::floor((target_width - margin) / column_width)));
  const std::size_t per_page = rows * columns;
  // Rounds up: with 172 to a page, 173 lines make 2 pages.
  pages_ = static_cast<int>(std::max<std::size_t>(1, (lines.size() + per_page - 1) / per_page));
  // The list may have shrunk or the window grown since the last frame; the last page is shown
  // then, not an empty one.
  page_ = std::min(page_, pages_ - 1);

  status_ = "time ";
  AppendTime(status_, session.engine().time());
  status_ += " s   frame ";
  AppendInt(status_, static_cast<std::int64_t>(session.engine().frame()));
  status_ += "   x";
  AppendInt(status_, time_scale);
  status_ += "   page ";
  AppendInt(status_, page_ + 1);
  status_ += "/";
  AppendInt(status_, pages_);
  status_ += " (F1)";
  list.AddText(pixels, {margin, margin, 0, line_height}, status_, size, true, engine::Align::kLeft,
               kHeadingColor, metrics, "DEV");

  const std::size_t first = static_cast<std::size_t>(page_) * per_page;
  for (std::size_t i = first; i < std::min(lines.size(), first + per_page); ++i) {
    const std::size_t at = i - first;
    const float x = margin + static_cast<float>(at / rows) * column_width;
    const float y = margin + static_cast<float>(at % rows + 1) * line_height;
    const bool heading = !lines[i].empty() && lines[i][0] == '[';
    // No width: a long line runs on rather than wrapping into the next one.
    list.AddText(pixels, {x, y, 0, line_height}, lines[i], size, heading, engine::Align::kLeft,
                 heading ? kHeadingColor : kTextColor, metrics, "DEV");
  }
}

}  // namespace outpost::desktop
