// The class facts file (facts/class-facts.txt): made by a Free Pascal program over the LCL and
// every package the round trip uses (facts/class_facts.pas, with a main program made here that
// calls the packages' registering units), run once for what RTTI tells of every class and once
// per registered class for what its instances measure, each such run in a process of its own
// that is started again after a crash, going on after the step that crashed. The pieces are
// joined into one file, sorted, so that the same library gives the same file.
#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "roundtrip/toolchain.h"

namespace quarlin::roundtrip {

// Makes the facts with the program unit `factsUnit` (class_facts.pas) in the folder `work`,
// `jobs` classes at a time; returns the file's text. Throws std::runtime_error when the program
// does not compile or does not list its classes.
std::string MakeClassFacts(const Toolchain& tools, const std::filesystem::path& factsUnit,
                           const std::filesystem::path& work, unsigned jobs);

// The file from the program's static facts and each measured class's journal (its name and the
// journal's text): the header, the packages with how many classes each registered, the types,
// the constants and the classes in the order of their names, each class's measured lines after
// the properties RTTI tells. Classes and types a journal brings (its "+ " lines) join the rest,
// once.
std::string JoinClassFacts(const std::string& staticFacts,
                           const std::vector<std::pair<std::string, std::string>>& journals);

// "the class facts hold N classes, M of them registered by the packages (LCL 174, SynEdit 35)",
// with its line end; empty for no facts.
std::string ClassFactsSummary(const std::string& facts);

// The first lines where two facts texts differ, "line N: made ..., recorded ...", for at most
// `count` differences; empty when they are the same. A step that crashed in either (a setter
// some widgets crash on now and then) is compared in neither.
std::string FactsDifference(const std::string& made, const std::string& recorded, int count = 5);

}  // namespace quarlin::roundtrip
