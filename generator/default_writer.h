// The default output: every component is created as a control of the form, placed on the
// component whose header encloses it, and every property line is assigned as the form text
// writes it.
#pragma once

#include "generator/procedure_writer.h"

namespace quarlin {

class DefaultWriter final : public ProcedureWriter {
 public:
  using ProcedureWriter::ProcedureWriter;

 private:
  void OpenComponent(int index, const std::string& name) override;
};

}  // namespace quarlin
