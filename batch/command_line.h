// What a run of the command line is to do: its arguments read into one value (cli/arguments.h
// reads them), and the error of a command line that cannot be carried out.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "generator/component_classes.h"
#include "generator/settings.h"

namespace quarlin::cli {

// A command line that cannot be carried out as given; exit code 2.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct CommandLine {
  std::string command;              // "convert", "text" or "preview"
  std::vector<std::string> inputs;  // files and folders, those of @LIST files included
  std::optional<std::string> output;  // -o
  std::optional<std::string> outDir;  // -d
  bool recursive = false;             // -r
  int jobs = 0;                       // -j; 0 for the number of cores
  bool keepGoing = false;
  bool quiet = false;
  std::optional<std::string> report;  // --report FILE.json
  std::vector<std::string> lists;     // the @LIST files read for inputs
  // --force: a batch replaces files at its outputs' places that it did not write itself.
  bool force = false;
  // --max-size: the largest input read, in bytes.
  std::size_t maxSize = std::size_t{1} << 30;
  bool help = false;

  // convert only
  // --preview: a batch writes a picture of each form, NAME.svg, beside its result.
  bool preview = false;
  // --classes: the user's own table of component classes, added to the one compiled in
  // (settings.classes, read by LoadComponentClasses).
  std::optional<std::string> classes;

  // What each form's run makes: the options of --strings to --compilable, --unit, --label,
  // --uses and --codepage. The work on each form completes it (the form file, the unit's file,
  // the threads).
  Settings settings;
};

}  // namespace quarlin::cli
