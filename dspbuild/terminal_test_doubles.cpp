#include "dspbuild/terminal_test_doubles.h"

#include <cstring>

namespace terminal_doubles {

int32_t Word::Write(int32_t offset, const void* data, int32_t size) {
  // Any offset or size other than one word at 0 is ignored: it returns 0 and is not counted.
  if (offset != 0 || size != 4) return 0;
  uint32_t value = 0;
  std::memcpy(&value, data, sizeof value);
  bank[0] = bank[1] = value;
  ++writes;
  return answer;
}

int32_t Word::WriteAddress(int32_t offset, int32_t relative) {
  if (offset != 0) return 0;
  // Each bank receives the relative offset plus its own base, e.g. 0x1C becomes 0x2A01C and
  // 0x2C01C.
  for (int i = 0; i < 2; ++i) bank[i] = static_cast<uint32_t>(relative) + kBankBase[i];
  ++writes;
  return answer;
}

bool InputTrait::SetTerminal(IAssocOutputHolder* terminal) {
  // A null terminal logs "unset"; the trait keeps its own reference to whatever it is given.
  log_->push_back(name_ + (terminal ? " set" : " unset"));
  terminal_ = terminal;
  return true;
}

bool InputTrait::SetWriter(IProcTableWriter*) {
  log_->push_back(name_ + " writer");
  // Logs every offer and answers with acceptWriter.
  return acceptWriter;
}

bool InputTrait::WriteSourceAddress(IOutputTerminal* source) {
  log_->push_back(name_ + " write " + (source ? source->GetName() : "-"));
  return true;
}

bool OutputTrait::SetTerminal(IAssocInputHolder* face) {
  log_->push_back(name_ + (face ? " set" : " unset"));
  terminal = face;
  return true;
}

std::vector<std::string> ConnectedNames(IOutputTerminal* output) {
  Ref<IEnumInputTerminal> connected;
  if (!output->EnumConnectedInputs(&connected)) return {"<none>"};
  return Names(connected.get());
}

std::string SourceName(IInputTerminal* input) {
  Ref<IOutputTerminal> source;
  if (!input->GetSource(&source)) return "-";
  return source->GetName();
}

}  // namespace terminal_doubles
