#include "model/form_model.h"

#include <algorithm>

#include "model/line_readers.h"
#include "support/form_parts.h"
#include "support/large_pages.h"
#include "support/letter_case.h"
#include "support/parallel.h"

namespace quarlin {

namespace {
// A hash of a name in any letter case.
std::uint64_t CaseHash(std::string_view text) {
  std::uint64_t hash = 14695981039346656037ull;
  for (const char c : text) hash = (hash ^ static_cast<unsigned char>(c | 0x20)) * 1099511628211ull;
  // Mixed, so that names that differ only in their last digits spread over the table.
  hash ^= hash >> 33;
  hash *= 0xff51afd7ed558ccdull;
  hash ^= hash >> 33;
  return hash;
}
}  // namespace

FormModel::FormModel(const FormText& text, const Reading& reading, unsigned threads)
    : FormModel(text.lines, reading, threads) {
  page_ = text.page;
}

FormModel::FormModel(const LineList& lines, const Reading& reading, unsigned threads)
    : lines_((lines.Get(0), lines)), page_(&Windows1252()) {
  // Text without lines failed there, as reading the form's header does.
  Read(reading, threads);
}

FormModel::FormModel(FormModel&&) noexcept = default;
FormModel& FormModel::operator=(FormModel&&) noexcept = default;
FormModel::~FormModel() = default;

void FormModel::Read(const Reading& reading, unsigned threads) {
  const int count = LineCount();
  // Most lines give one element, at most one in a few a component; untouched room costs nothing.
  const auto lines = static_cast<std::size_t>(count);
  elements_.reserve(lines + lines / 2 + 4);
  AdviseLargePages(elements_.data(), elements_.capacity() * sizeof(Element));
  components_.reserve(lines / 2 + 2);
  AdviseLargePages(components_.data(), components_.capacity() * sizeof(Component));
  int unnamedCounter = 0;

  Component form;
  form_reading::ParseHeader(lines_[0], form, unnamedCounter);
  if (form.word == HeaderWord::None) {
    // Text that does not start with a header: the whole of it is the block of a form with a
    // made-up name.
    form = Component();
    form.word = HeaderWord::None;
    form.unnamed = ++unnamedCounter;
    start_ = 0;
  } else {
    form.headerLine = 0;
    start_ = 1;
  }
  form.surveyed = 0;
  components_.push_back(form);
  SurveyedComponent formSurvey;
  if (start_ > 0) {
    const std::string_view header = lines_[0];
    const std::size_t lead = std::min(header.find_first_not_of(' '), header.size());
    formSurvey.className = form_reading::HeaderClass(header, lead + HeaderWordLength(header, lead));
  }
  surveyed_.push_back(formSurvey);
  headerNames_.clear();

  const auto whole = [&] {
    // All the lines at once, straight into the model.
    form_reading::Found found;
    found.elements = std::move(elements_);
    found.components = std::move(components_);
    found.surveyed = std::move(surveyed_);
    found.properties = std::move(properties_);
    found.headers = std::move(headerNames_);
    found.unnamed = unnamedCounter;
    form_reading::LineReader(lines_, start_, reading, found).ReadLines(0, count);
    elements_ = std::move(found.elements);
    components_ = std::move(found.components);
    surveyed_ = std::move(found.surveyed);
    properties_ = std::move(found.properties);
    headerNames_ = std::move(found.headers);
    listRuleCandidates_ = found.listRuleCandidates;
    valueOpenAtEnd_ = found.valueOpen;
    candidates_ = std::move(found.candidates);
  };
  if (threads <= 1 || start_ == 0 || !ReadInParts(reading, threads)) whole();
  IndexHeaders(threads);
}

bool FormModel::ReadInParts(const Reading& reading, unsigned threads) {
  // In parts that begin at the headers of children of the form; each must end where the next
  // begins, between two children of the form, in the translation's reading and the survey's.
  const auto lines = static_cast<std::size_t>(LineCount());
  const std::vector<std::size_t> starts = CutAtChildren(lines, threads, [&](std::size_t at) {
    while (at < lines && !BeginsChildOfForm(lines_[static_cast<int>(at)])) ++at;
    return at;
  });
  std::vector<form_reading::Found> parts(starts.size());
  return InParts(
      starts, lines,
        [&](unsigned k, std::size_t first, std::size_t last) {
          form_reading::Found& part = parts[k];
          part.elements.reserve(last - first + (last - first) / 2 + 4);
          part.components.reserve((last - first) / 2 + 2);
          // Entry 0 stands for the form, in the components and in the survey.
          part.components.push_back(Component{});
          part.surveyed.push_back(SurveyedComponent{});
          form_reading::LineReader(lines_, start_, reading, part).ReadLines(static_cast<int>(first), static_cast<int>(last));
          return part.betweenChildren;
        },
        [&] {
          TakeParts(parts);
          return true;
        });
}

void FormModel::TakeParts(std::vector<form_reading::Found>& found) {
  const auto count = static_cast<unsigned>(found.size());
  // Where each part's elements, components, survey entries, property lines and headers go:
  // after those of the parts before it, each part taken over on a thread of its own.
  std::vector<Offsets> at(count);
  Offsets total{elements_.size(), components_.size() - 1, surveyed_.size() - 1, properties_.size(),
                headerNames_.size(), components_.front().unnamed};
  for (unsigned k = 0; k < count; ++k) {
    at[k] = total;
    total.elements += found[k].elements.size();
    total.components += found[k].components.size() - 1;
    total.surveyed += found[k].surveyed.size() - 1;
    total.properties += found[k].properties.size();
    total.headers += found[k].headers.size();
    total.unnamed += found[k].unnamed;
  }
  elements_.resize(total.elements);
  components_.resize(total.components + 1);
  surveyed_.resize(total.surveyed + 1);
  properties_.resize(total.properties);
  headerNames_.resize(total.headers);
  RunJobs(count, [&](unsigned k) { TakePart(found[k], at[k]); });
  // The form's own property lines of each part go on the form's chain, in order.
  SurveyedComponent& form = surveyed_.front();
  for (unsigned k = 0; k < count; ++k) {
    const SurveyedComponent& ofForm = found[k].surveyed.front();
    form.givesText = form.givesText || ofForm.givesText;
    form.givesWidth = form.givesWidth || ofForm.givesWidth;
    form.givesHeight = form.givesHeight || ofForm.givesHeight;
    form.constrained = form.constrained || ofForm.constrained;
    form.left = form.left || ofForm.left;
    form.top = form.top || ofForm.top;
    if (ofForm.firstProperty >= 0) {
      const auto first = static_cast<int>(at[k].properties) + ofForm.firstProperty;
      if (form.lastProperty >= 0) properties_[static_cast<std::size_t>(form.lastProperty)].next = first;
      else form.firstProperty = first;
      form.lastProperty = static_cast<int>(at[k].properties) + ofForm.lastProperty;
    }
    listRuleCandidates_ = listRuleCandidates_ || found[k].listRuleCandidates;
    for (form_reading::Candidate& candidate : found[k].candidates) candidates_.push_back(std::move(candidate));
  }
  valueOpenAtEnd_ = found.back().valueOpen;
}

void FormModel::TakePart(form_reading::Found& part, const Offsets& at) {
  // The part's own indexes, 1 on, follow those of the parts before it; its 0 is the form's.
  const auto component = [&](int index) { return index > 0 ? index + static_cast<int>(at.components) : index; };
  const auto survey = [&](int index) { return index > 0 ? index + static_cast<int>(at.surveyed) : index; };
  const auto property = [&](int index) { return index >= 0 ? index + static_cast<int>(at.properties) : index; };
  Element* element = elements_.data() + at.elements;
  for (const Element& found : part.elements) {
    *element = found;
    if (found.kind == ElementKind::Object) element->first = component(found.first);
    ++element;
  }
  for (std::size_t c = 1; c < part.components.size(); ++c) {
    Component& taken = components_[at.components + c] = part.components[c];
    taken.parent = component(taken.parent);
    taken.surveyed = survey(taken.surveyed);
    if (taken.unnamed > 0) taken.unnamed += at.unnamed;
  }
  for (std::size_t p = 0; p < part.properties.size(); ++p)
    properties_[at.properties + p] = {part.properties[p].line, property(part.properties[p].next)};
  for (std::size_t s = 1; s < part.surveyed.size(); ++s) {
    SurveyedComponent& taken = surveyed_[at.surveyed + s] = part.surveyed[s];
    taken.parent = survey(taken.parent);
    taken.firstProperty = property(taken.firstProperty);
    taken.lastProperty = property(taken.lastProperty);
  }
  std::copy(part.headers.begin(), part.headers.end(), headerNames_.begin() + static_cast<std::ptrdiff_t>(at.headers));
  // Where the reading stood before each candidate, in the whole text's numbers.
  for (form_reading::Candidate& candidate : part.candidates) {
    candidate.surveyed = survey(candidate.surveyed);
    candidate.elements += at.elements;
    candidate.components += at.components;
    candidate.unnamed += at.unnamed;
    for (int& open : candidate.translation.open) open = component(open);
    candidate.texts.Shift(static_cast<int>(at.components));
  }
  FillLaterVector<Element>().swap(part.elements);
  FillLaterVector<Component>().swap(part.components);
}

void FormModel::ApplyListRule(const ListRule& rule) {
  const auto taken = std::find_if(candidates_.begin(), candidates_.end(), [&](const form_reading::Candidate& candidate) {
    return rule.OpensNoList(candidate.surveyed, PropertyAt(candidate.line));
  });
  if (taken == candidates_.end()) return;
  // From its line on, what the lines are is read anew: the components open there end where the
  // new reading finds their ends.
  elements_.resize(taken->elements);
  components_.resize(taken->components);
  for (const int open : taken->translation.open)
    if (open > 0) components_[static_cast<std::size_t>(open)].endLine = -1;
  form_reading::Found found;
  found.elements = std::move(elements_);
  found.components = std::move(components_);
  found.unnamed = taken->unnamed;
  form_reading::ReadAgainFrom(lines_, *taken, rule, surveyed_, found);
  elements_ = std::move(found.elements);
  components_ = std::move(found.components);
  valueOpenAtEnd_ = found.valueOpen;
  candidates_.clear();
}

namespace {
// The shard of the header table a hash belongs to, of 2^bits.
std::size_t ShardOf(std::uint64_t hash, unsigned bits) { return bits == 0 ? 0 : hash >> (64 - bits); }
}  // namespace

void FormModel::IndexHeaders(unsigned threads) {
  const std::size_t count = headerNames_.size();
  threads = std::max(1u, threads);
  FillLaterVector<std::uint64_t> hashes(count);
  RunJobs(threads, [&](unsigned k) {
    for (std::size_t h = PieceStart(count, threads, k), end = PieceStart(count, threads, k + 1); h < end; ++h)
      hashes[h] = CaseHash(headerNames_[h].name);
  });
  std::size_t bits = 1024;
  while (bits < 16 * count) bits *= 2;
  headerFilter_.assign(bits / 64, 0);
  // Each thread sets the filter's words of its own part and fills the tables of its own shards,
  // looking at the headers in order, so that the first of equal names is the one kept.
  shardBits_ = 0;
  while ((1u << shardBits_) < threads) ++shardBits_;
  const unsigned shardBits = shardBits_;
  const std::size_t shards = std::size_t{1} << shardBits;
  std::vector<std::size_t> inShard(shards, 0);
  for (const std::uint64_t hash : hashes) ++inShard[ShardOf(hash, shardBits)];
  shardStarts_.assign(shards + 1, 0);
  for (std::size_t shard = 0; shard < shards; ++shard) {
    std::size_t slots = 16;
    while (slots < 2 * inShard[shard]) slots *= 2;
    shardStarts_[shard + 1] = shardStarts_[shard] + slots;
  }
  headerSlots_.assign(shardStarts_.back(), -1);
  const std::size_t words = headerFilter_.size();
  RunJobs(threads, [&](unsigned k) {
    const std::size_t firstWord = PieceStart(words, threads, k), endWord = PieceStart(words, threads, k + 1);
    for (const std::uint64_t hash : hashes) {
      const std::size_t bit = hash & (bits - 1);
      if (bit / 64 >= firstWord && bit / 64 < endWord) headerFilter_[bit / 64] |= std::uint64_t{1} << (bit % 64);
    }
    for (std::size_t shard = k; shard < shards; shard += threads) {
      int* const table = headerSlots_.data() + shardStarts_[shard];
      const std::size_t mask = shardStarts_[shard + 1] - shardStarts_[shard] - 1;
      for (std::size_t h = 0; h < count; ++h) {
        if (ShardOf(hashes[h], shardBits) != shard) continue;
        for (std::size_t slot = (hashes[h] >> 20) & mask;; slot = (slot + 1) & mask) {
          int& entry = table[slot];
          if (entry < 0) {
            entry = static_cast<int>(h);
            break;
          }
          if (SameText(headerNames_[static_cast<std::size_t>(entry)].name, headerNames_[h].name)) break;
        }
      }
    }
  });
}

int FormModel::HeaderLineOf(std::string_view name) const {
  const std::uint64_t hash = CaseHash(name);
  const std::size_t bit = hash & (headerFilter_.size() * 64 - 1);
  if (!(headerFilter_[bit / 64] >> (bit % 64) & 1)) return -1;
  const std::size_t shard = ShardOf(hash, shardBits_);
  const int* const table = headerSlots_.data() + shardStarts_[shard];
  const std::size_t mask = shardStarts_[shard + 1] - shardStarts_[shard] - 1;
  for (std::size_t slot = (hash >> 20) & mask;; slot = (slot + 1) & mask) {
    const int entry = table[slot];
    if (entry < 0) return -1;
    if (SameText(headerNames_[static_cast<std::size_t>(entry)].name, name))
      return headerNames_[static_cast<std::size_t>(entry)].line;
  }
}

PropertyLine FormModel::PropertyOf(const Element& element) const {
  PropertyLine property;
  property.line = Line(element.line);
  property.lead = element.lead < Element::kFarLead ? element.lead : property.line.find_first_not_of(' ');
  property.equals = static_cast<std::size_t>(element.equals);
  return property;
}

bool FormModel::Gives(int surveyed, std::string_view path) const {
  if (surveyed < 0) return false;
  for (int p = surveyed_[static_cast<std::size_t>(surveyed)].firstProperty; p >= 0;
       p = properties_[static_cast<std::size_t>(p)].next)
    if (SameText(PropertyAt(properties_[static_cast<std::size_t>(p)].line).Path(), path)) return true;
  return false;
}

std::string_view FormModel::GivenValue(int surveyed, std::string_view path) const {
  if (surveyed < 0) return {};
  for (int p = surveyed_[static_cast<std::size_t>(surveyed)].firstProperty; p >= 0;
       p = properties_[static_cast<std::size_t>(p)].next)
    if (const PropertyLine property = PropertyAt(properties_[static_cast<std::size_t>(p)].line);
        SameText(property.Path(), path))
      return property.Value();
  return {};
}

}  // namespace quarlin
