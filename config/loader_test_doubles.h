#pragma once
// Doubles for the parts of the model a design load reaches that are built
// elsewhere (module families, terminals, connections, the optimizer, action
// macros), so a loader test controls what the design's modules do.
//
// A double module's type word decides its terminals: "IO" has one input A1
// and one output B1, "SRC" only B1, "SINK" only A1; "FAIL" is refused by the
// factory. Its label is the quoted text at the start of the brace body.

#include <string>
#include <vector>

#include "config/build_entry.h"
#include "config/qex_config_interfaces.h"

namespace loader_doubles {

struct Record {
  std::vector<std::string> macroActions;      // names of modules whose setup action was added
  std::vector<std::string> connections;       // "out->in" for every successful join
  std::vector<std::string> quantized;         // quantized module names, in order
  int32_t optimizerDspCount = -1;
  int32_t processorsBuilt = 0;
  uint32_t collectionsOffered = 0;            // full build: GetCollection answers true this often
  bool failOptimize = false;
  bool throwInQuantize = false;
};

Record& Last();
void Reset();

}  // namespace loader_doubles
