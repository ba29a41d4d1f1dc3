#include "generator/ranged_body.h"

#include <algorithm>
#include <exception>
#include <set>
#include <string>
#include <vector>

#include "support/parallel.h"

namespace quarlin {

namespace {

// Up to this many ranges hand their bodies on whole; more are copied into one.
constexpr unsigned kBodiesKeptWhole = 16;

constexpr SectionName kOnce[] = {SectionName::TypeHead, SectionName::TypeEnd, SectionName::HexFunction,
                                 SectionName::VarStream};

// One range's writer with the sections and record it writes into.
struct Range {
  std::size_t begin = 0, end = 0;
  int firstConstant = 1;
  std::size_t components = 0;  // the object lines among its elements
  LineList unshown;  // what its sections would show, which nothing asks them to
  Sections sections{unshown};
  RunRecord record;
  std::unique_ptr<ProcedureWriter> writer;
  bool failed = false;

  void Write(const WriterMaker& make, bool first, const RunRecord& run) {
    try {
      record.usesNameVariants = run.usesNameVariants;
      record.usesNames = run.usesNames;
      writer = make(sections, record);
      // A line of the body for most elements, a few more for each component, as for one writer.
      sections[SectionName::Body].Reserve(end - begin + 6 * components + 64);
      sections[SectionName::Declarations].Reserve(components + 1);
      if (!first) writer->StartBetweenChildren(firstConstant);
      writer->WriteElements(begin, end);
    } catch (...) {
      failed = true;
    }
  }
};

// Where the ranges begin: at object lines of children of the form that follow an end line, the
// first at or after each of `count` equal steps through the elements.
std::vector<std::size_t> Cuts(const FormModel& model, unsigned count) {
  const auto& elements = model.Elements();
  const auto& components = model.Components();
  const auto cutsAt = [&](std::size_t k) {
    const Element& element = elements[k];
    return element.kind == ElementKind::Object && element.first >= 0 && elements[k - 1].kind == ElementKind::End &&
           components[static_cast<std::size_t>(element.first)].parent == 0;
  };
  std::vector<std::size_t> cuts{0};
  std::size_t k = 1;
  for (unsigned next = 1; next < count; ++k) {
    k = std::max(k, PieceStart(elements.size(), count, next));
    while (k < elements.size() && !cutsAt(k)) ++k;
    if (k >= elements.size()) break;
    cuts.push_back(k);
    while (next < count && PieceStart(elements.size(), count, next) <= k) ++next;
  }
  return cuts;
}

}  // namespace

bool WriteBodyInRanges(const FormModel& model, const Settings& settings, unsigned threads, const WriterMaker& make,
                       Sections& sections, RunRecord& record) {
  const auto& elements = model.Elements();
  const std::vector<std::size_t> cuts = Cuts(model, threads);
  if (cuts.size() < 2) return false;
  const auto count = static_cast<unsigned>(cuts.size());
  std::vector<std::unique_ptr<Range>> ranges;
  // Each range's constants are numbered on from those of the ranges before, as though every
  // binary value before it were written; where fewer were, the range is written again.
  std::vector<int> binaries(count, 0);
  for (unsigned r = 0; r < count; ++r) {
    auto& range = *ranges.emplace_back(std::make_unique<Range>());
    range.begin = cuts[r];
    range.end = r + 1 < count ? cuts[r + 1] : elements.size();
  }
  RunJobs(count, [&](unsigned r) {
    Range& range = *ranges[r];
    for (std::size_t k = range.begin; k < range.end; ++k) {
      range.components += elements[k].kind == ElementKind::Object;
      binaries[r] += elements[k].kind == ElementKind::BinaryEnd;
    }
  });
  int constants = 1;
  for (unsigned r = 0; r < count; ++r) {
    ranges[r]->firstConstant = constants;
    if (settings.binary != Inclusion::Omit) constants += binaries[r];
  }
  RunJobs(count, [&](unsigned r) { ranges[r]->Write(make, r == 0, record); });

  std::vector<unsigned> again;
  constants = 1;
  for (unsigned r = 0; r < count; ++r) {
    Range& range = *ranges[r];
    if (range.failed) return false;
    if (range.firstConstant != constants) again.push_back(r);
    constants += range.writer->NextConstant() - range.firstConstant;
  }
  if (!again.empty()) {
    constants = 1;
    std::vector<int> firsts;
    for (unsigned r = 0; r < count; ++r) {
      firsts.push_back(constants);
      constants += ranges[r]->writer->NextConstant() - ranges[r]->firstConstant;
    }
    for (const unsigned r : again) {
      auto fresh = std::make_unique<Range>();
      fresh->begin = ranges[r]->begin;
      fresh->end = ranges[r]->end;
      fresh->firstConstant = firsts[r];
      fresh->components = ranges[r]->components;
      ranges[r] = std::move(fresh);
    }
    RunJobs(static_cast<unsigned>(again.size()),
            [&](unsigned k) { ranges[again[k]]->Write(make, again[k] == 0, record); });
    for (const unsigned r : again)
      if (ranges[r]->failed) return false;
  }
  // Each range must have ended where the next one began.
  for (unsigned r = 0; r + 1 < count; ++r)
    if (!ranges[r]->writer->BetweenChildren()) return false;

  Range& last = *ranges.back();
  for (unsigned r = count - 1; r-- > 0;) last.writer->TakeFinalsOf(*ranges[r]->writer);
  try {
    last.writer->Finish();
  } catch (...) {
    return false;
  }
  if (last.sections.HasPending()) return false;

  // Joined in order; what is written once a run is kept from the first range that wrote it.
  for (std::size_t s = 0; s < static_cast<std::size_t>(SectionName::Count); ++s) {
    const auto name = static_cast<SectionName>(s);
    if (name == SectionName::Body && count <= kBodiesKeptWhole) continue;
    std::size_t lines = static_cast<std::size_t>(sections[name].Count());
    for (const auto& range : ranges) lines += static_cast<std::size_t>(range->sections[name].Count());
    sections[name].Reserve(lines);
  }
  bool hexType = false, reader = false;
  std::set<std::string> told;
  for (const auto& range : ranges) {
    for (std::size_t s = 0; s < static_cast<std::size_t>(SectionName::Count); ++s) {
      const auto name = static_cast<SectionName>(s);
      Section& part = range->sections[name];
      bool once = false;
      for (const SectionName o : kOnce) once = once || o == name;
      if ((once && hexType) || (name == SectionName::Reader && reader)) continue;
      // The bodies are taken over whole, each a run of the output's own (a few dozen at most,
      // which the output keeps apart without copying); "const" heads the constants of the
      // first range that writes any.
      if (name == SectionName::Body && part.Count() > 0 && count <= kBodiesKeptWhole) sections[name].Adopt(std::move(part));
      else sections[name].Append(std::move(part), name == SectionName::Const && hexType && part.Count() > 0 ? 1 : 0);
    }
    hexType = hexType || range->writer->WroteHexType();
    reader = reader || range->writer->WroteReader();

    RunRecord& part = range->record;
    record.componentCount += part.componentCount;
    record.sawAncestorParts = record.sawAncestorParts || part.sawAncestorParts;
    record.neededUnits.insert(record.neededUnits.end(), part.neededUnits.begin(), part.neededUnits.end());
    const auto& once = range->writer->OnceNotices();
    auto next = once.begin();
    for (std::size_t n = 0; n < part.notices.size(); ++n) {
      if (next != once.end() && next->first == n) {
        const bool first = told.insert(next->second).second;
        ++next;
        if (!first) continue;
      }
      record.notices.push_back(std::move(part.notices[n]));
    }
  }
  return true;
}

}  // namespace quarlin
