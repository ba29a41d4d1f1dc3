#include "generator/body_parts.h"

#include <algorithm>
#include <exception>
#include <set>
#include <string>
#include <vector>

#include "support/form_parts.h"
#include "support/parallel.h"

namespace quarlin {

namespace {

// Up to this many parts hand their bodies on whole; more are copied into one.
constexpr unsigned kBodiesKeptWhole = 16;

constexpr SectionName kOnce[] = {SectionName::TypeHead, SectionName::TypeEnd, SectionName::HexFunction,
                                 SectionName::VarStream};

// One part's writer with the sections and record it writes into.
struct Part {
  std::size_t begin = 0, end = 0;
  int firstConstant = 1;
  std::size_t components = 0;  // the object lines among its elements
  LineList unshown;  // what its sections would show, which nothing asks them to
  Sections sections{unshown};
  RunRecord record;
  std::unique_ptr<ProcedureWriter> writer;

  // Whether it ended where the next part begins; `run` tells what the unit's own uses clause
  // names.
  bool Write(const WriterMaker& make, bool first, const RunRecord& run) {
    record.usesNameVariants = run.usesNameVariants;
    record.usesNames = run.usesNames;
    writer = make(sections, record);
    // A line of the body for most elements, a few more for each component, as for one writer.
    sections[SectionName::Body].Reserve(end - begin + 6 * components + 64);
    sections[SectionName::Declarations].Reserve(components + 1);
    writer->WritePart(begin, end, first, firstConstant);
    return writer->EndOfPart().betweenChildren;
  }
};

// The parts, written, put together in order into `sections` and `record`: those whose constants
// were numbered wrongly written again, the last one finishing the body.
bool Join(std::vector<std::unique_ptr<Part>>& parts, const WriterMaker& make, Sections& sections,
          RunRecord& record) {
  const auto count = static_cast<unsigned>(parts.size());
  std::vector<unsigned> again;
  int constants = 1;
  std::vector<int> firsts;
  for (unsigned r = 0; r < count; ++r) {
    const Part& part = *parts[r];
    if (part.firstConstant != constants) again.push_back(r);
    firsts.push_back(constants);
    constants += part.writer->EndOfPart().nextConstant - part.firstConstant;
  }
  std::vector<char> fits(again.size(), 0);
  for (const unsigned r : again) {
    auto fresh = std::make_unique<Part>();
    fresh->begin = parts[r]->begin;
    fresh->end = parts[r]->end;
    fresh->firstConstant = firsts[r];
    fresh->components = parts[r]->components;
    parts[r] = std::move(fresh);
  }
  RunJobs(static_cast<unsigned>(again.size()), [&](unsigned k) {
    try {
      fits[k] = parts[again[k]]->Write(make, again[k] == 0, record) || again[k] + 1 == count;
    } catch (...) {
    }
  });
  if (std::find(fits.begin(), fits.end(), 0) != fits.end()) return false;

  Part& last = *parts.back();
  for (unsigned r = count - 1; r-- > 0;) last.writer->TakeFinalsOf(*parts[r]->writer);
  try {
    last.writer->Finish();
  } catch (...) {
    return false;
  }
  if (last.sections.HasPending()) return false;

  // Joined in order; what is written once a run is kept from the first part that wrote it.
  for (std::size_t s = 0; s < static_cast<std::size_t>(SectionName::Count); ++s) {
    const auto name = static_cast<SectionName>(s);
    if (name == SectionName::Body && count <= kBodiesKeptWhole) continue;
    std::size_t lines = static_cast<std::size_t>(sections[name].Count());
    for (const auto& part : parts) lines += static_cast<std::size_t>(part->sections[name].Count());
    sections[name].Reserve(lines);
  }
  bool hexType = false, reader = false;
  std::set<std::string> toldOnce;
  for (const auto& part : parts) {
    for (std::size_t s = 0; s < static_cast<std::size_t>(SectionName::Count); ++s) {
      const auto name = static_cast<SectionName>(s);
      Section& section = part->sections[name];
      bool once = false;
      for (const SectionName o : kOnce) once = once || o == name;
      if ((once && hexType) || (name == SectionName::Reader && reader)) continue;
      // The bodies are taken over whole, each a run of the output's own (a few dozen at most,
      // which the output keeps apart without copying); "const" heads the constants of the
      // first part that writes any.
      if (name == SectionName::Body && section.Count() > 0 && count <= kBodiesKeptWhole)
        sections[name].Adopt(std::move(section));
      else
        sections[name].Append(std::move(section), name == SectionName::Const && hexType && section.Count() > 0 ? 1 : 0);
    }
    const ProcedureWriter::PartEnd end = part->writer->EndOfPart();
    hexType = hexType || end.wroteHexType;
    reader = reader || end.wroteReader;

    RunRecord& told = part->record;
    record.componentCount += told.componentCount;
    record.sawAncestorParts = record.sawAncestorParts || told.sawAncestorParts;
    record.neededUnits.insert(record.neededUnits.end(), told.neededUnits.begin(), told.neededUnits.end());
    auto next = end.onceNotices->begin();
    for (std::size_t n = 0; n < told.notices.size(); ++n) {
      if (next != end.onceNotices->end() && next->first == n) {
        const bool first = toldOnce.insert(next->second).second;
        ++next;
        if (!first) continue;
      }
      record.notices.push_back(std::move(told.notices[n]));
    }
  }
  return true;
}

}  // namespace

bool WriteBodyInParts(const FormModel& model, const Settings& settings, unsigned threads, const WriterMaker& make,
                      Sections& sections, RunRecord& record) {
  const auto& elements = model.Elements();
  // The parts begin at object lines of children of the form that follow an end line.
  const std::vector<std::size_t> starts = CutAtChildren(elements.size(), threads, [&](std::size_t k) {
    while (k < elements.size() && !(elements[k].kind == ElementKind::Object && elements[k].first >= 0 &&
                                    elements[k - 1].kind == ElementKind::End &&
                                    BeginsChildOfForm(model.Line(elements[k].line))))
      ++k;
    return k;
  });
  if (starts.size() < 2) return false;
  const auto count = static_cast<unsigned>(starts.size());
  std::vector<std::unique_ptr<Part>> parts;
  // Each part's constants are numbered on from those of the parts before, as though every binary
  // value before it were written; where fewer were, the part is written again.
  std::vector<int> binaries(count, 0);
  for (unsigned r = 0; r < count; ++r) {
    auto& part = *parts.emplace_back(std::make_unique<Part>());
    part.begin = starts[r];
    part.end = r + 1 < count ? starts[r + 1] : elements.size();
  }
  RunJobs(count, [&](unsigned r) {
    Part& part = *parts[r];
    for (std::size_t k = part.begin; k < part.end; ++k) {
      part.components += elements[k].kind == ElementKind::Object;
      binaries[r] += elements[k].kind == ElementKind::BinaryEnd;
    }
  });
  int constants = 1;
  for (unsigned r = 0; r < count; ++r) {
    parts[r]->firstConstant = constants;
    if (settings.binary != Inclusion::Omit) constants += binaries[r];
  }
  return InParts(
      starts, elements.size(),
      [&](unsigned r, std::size_t, std::size_t) { return parts[r]->Write(make, r == 0, record); },
      [&] { return Join(parts, make, sections, record); });
}

}  // namespace quarlin
