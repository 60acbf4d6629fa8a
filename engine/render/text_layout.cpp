#include "engine/render/text_layout.h"

namespace outpost::engine::render {

namespace {

std::string_view TrimSpaces(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

void WrapParagraph(std::string_view paragraph, float max_width, int px, bool bold,
                   TextMetrics& metrics, std::vector<std::string_view>& lines) {
  paragraph = TrimSpaces(paragraph);
  // Most paragraphs fit, and are then drawn as they are.
  if (max_width <= 0 || metrics.LineWidth(paragraph, px, bold) <= max_width) {
    lines.push_back(paragraph);
    return;
  }
  // Greedy: each line takes words while the words so far still fit.
  std::size_t start = 0;
  std::size_t fitted_end = std::string_view::npos;
  std::size_t pos = 0;
  while (pos <= paragraph.size()) {
    std::size_t word_end = paragraph.find(' ', pos);
    if (word_end == std::string_view::npos) word_end = paragraph.size();
    const std::string_view candidate = paragraph.substr(start, word_end - start);
    if (fitted_end != std::string_view::npos && metrics.Width(candidate, px, bold) > max_width) {
      lines.push_back(paragraph.substr(start, fitted_end - start));
      start = paragraph.find_first_not_of(' ', fitted_end);
      fitted_end = std::string_view::npos;
      pos = start;
      continue;
    }
    fitted_end = word_end;
    if (word_end == paragraph.size()) break;
    pos = paragraph.find_first_not_of(' ', word_end);
    if (pos == std::string_view::npos) break;
  }
  lines.push_back(TrimSpaces(paragraph.substr(start)));
}

}  // namespace

void WrapText(std::string_view text, float max_width, int px, bool bold, TextMetrics& metrics,
              std::vector<std::string_view>& lines) {
  lines.clear();
  while (true) {
    const std::size_t end = text.find('\n');
    WrapParagraph(text.substr(0, end), max_width, px, bold, metrics, lines);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
}

}  // namespace outpost::engine::render
