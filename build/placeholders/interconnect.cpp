// Stand-in until the inter-DSP links are built: no output can be bridged to
// another DSP, so a distribution that needs a cut fails instead of the
// calculator failing to link.
#include "build/terminal.h"

bool SplitOutputForInterconnect(IOutputTerminal*, IEnumInputTerminal*, const char*, const char*,
                                Ref<IReplaceTerminal>*) {
  return false;
}
