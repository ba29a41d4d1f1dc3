#include "model/component_lines.h"

#include <algorithm>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>

namespace quarlin {

namespace {
constexpr std::string_view kBlockStart = "  with ";
constexpr std::string_view kBlockStartEnd = " do begin";
constexpr std::string_view kBlockEnd = "    end;";

// The NAME of "  with NAME do begin", empty for any other line.
std::string_view BlockName(std::string_view line) {
  if (line.size() <= kBlockStart.size() + kBlockStartEnd.size() || !line.starts_with(kBlockStart) ||
      !line.ends_with(kBlockStartEnd))
    return {};
  const std::string_view name = line.substr(kBlockStart.size(), line.size() - kBlockStart.size() - kBlockStartEnd.size());
  // "    with Items.Add do begin" is deeper and fails the prefix; a name holds no blank.
  return name.find(' ') == std::string_view::npos ? name : std::string_view();
}
}  // namespace

LineSpan FormTextLinesOf(const FormModel& model, int component) {
  const auto& components = model.Components();
  if (component < 0 || component >= static_cast<int>(components.size())) return {};
  const Component& c = components[component];
  if (c.headerLine < 0) return {};
  return {c.headerLine, c.endLine >= 0 ? c.endLine : model.LineCount() - 1};
}

int ComponentAtFormLine(const FormModel& model, int line) {
  const auto& components = model.Components();
  if (line < 0 || line >= model.LineCount()) return -1;
  const auto later = std::upper_bound(components.begin(), components.end(), line,
                                      [](int at, const Component& c) { return at < c.headerLine; });
  for (int found = static_cast<int>(later - components.begin()) - 1; found >= 0; found = components[found].parent) {
    // The made-up form of text without a header holds every line.
    if (components[found].headerLine < 0) return found;
    if (FormTextLinesOf(model, found).last >= line) return found;
  }
  return -1;
}

WithBlockIndex::WithBlockIndex(const FormModel& model, const LineList& output) {
  const auto& components = model.Components();
  byComponent_.assign(components.size(), -1);
  // The components of each name, in their order: the blocks of that name take them in turn.
  std::unordered_map<std::string, std::deque<int>> byName;
  for (int i = 0; i < static_cast<int>(components.size()); ++i) byName[components[i].CodeName()].push_back(i);

  int line = 0;
  bool open = false;
  output.ForEach([&](std::string_view text) {
    if (open && text == kBlockEnd) {
      blocks_.back().lines.last = line;
      open = false;
    } else if (const std::string_view name = BlockName(text); !name.empty()) {
      // A block that never ended (a run stopped halfway) ends before the next one.
      if (open) blocks_.back().lines.last = line - 1;
      open = false;
      const auto named = byName.find(std::string(name));
      if (named != byName.end() && !named->second.empty()) {
        const int component = named->second.front();
        named->second.pop_front();
        byComponent_[component] = static_cast<int>(blocks_.size());
        blocks_.push_back({{line, line}, component});
        open = true;
      }
    }
    ++line;
  });
  if (open) blocks_.back().lines.last = line - 1;
}

LineSpan WithBlockIndex::BlockOf(int component) const {
  if (component < 0 || component >= static_cast<int>(byComponent_.size()) || byComponent_[component] < 0) return {};
  return blocks_[byComponent_[component]].lines;
}

int WithBlockIndex::ComponentAtLine(int line) const {
  const auto later = std::upper_bound(blocks_.begin(), blocks_.end(), line,
                                      [](int at, const Block& block) { return at < block.lines.first; });
  if (later == blocks_.begin()) return -1;
  const Block& block = *(later - 1);
  return line <= block.lines.last ? block.component : -1;
}

}  // namespace quarlin
