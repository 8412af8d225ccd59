// Reading the rest of an I/O module's MODULE statement: the slot group, one
// punctuation character and one bracket group per channel record.
//
//   4IN4OUT (2): {Mic, 40 (dB), 0, OFF, ON}, ... ; {0, OFF, OFF}, ...
//   IN (3, 8): {0, OFF}, {-3, OFF}, ...

#include "config/keyword_readers.h"
#include "io/inout_common/inout_common.h"
#include "io/io_card.h"
#include "io/keyword_entry.h"

namespace InOutCommon {

namespace {

constexpr const char* kInputTypes[] = {"Line", "Mic"};
constexpr int32_t kMicrophone = 1;

bool IsOpening(char c) { return c == '(' || c == '{' || c == '['; }

// A bracket group of any of the three kinds; nothing is consumed otherwise.
bool ReadBracketGroup(ConfigTextCursor* text, ConfigTextCursor* inner) {
  text->SkipBlanks();
  if (!IsOpening(text->PeekChar())) return false;
  char opening = 0;
  return text->ReadGroup(&opening, inner);
}

// A value may be followed by one bracket group that annotates it ("(dB)").
void SkipAnnotation(ConfigTextCursor* record) {
  ConfigTextCursor ignored;
  ReadBracketGroup(record, &ignored);
}

// Walks the fields of one record: the first present field has no comma
// before it, every further one has.
class RecordReader {
 public:
  explicit RecordReader(ConfigTextCursor* record) : record_(record) {}

  bool Next() {
    if (!first_ && !ExpectComma(record_)) return false;
    first_ = false;
    return true;
  }
  bool AnyRead() const { return !first_; }
  ConfigTextCursor* Text() { return record_; }

 private:
  ConfigTextCursor* record_;
  bool first_ = true;
};

bool ReadFloatField(RecordReader* r, float* value) {
  if (!r->Next() || !r->Text()->ReadFloat(value)) return false;
  SkipAnnotation(r->Text());
  return true;
}

bool ReadOnOffField(RecordReader* r, uint8_t* value, bool annotated) {
  bool on = false;
  if (!r->Next() || !ReadOnOff(r->Text(), &on)) return false;
  *value = on ? 1 : 0;
  if (annotated) SkipAnnotation(r->Text());
  return true;
}

bool ReadInputRecord(ConfigTextCursor* record, int32_t mask, InputChannelSetup* in) {
  *in = InputChannelSetup{};
  in->level = -120.0f;
  RecordReader r(record);
  if (mask & kFieldInputType) {
    int32_t code = -1;
    if (!r.Next() || !ReadKeyword(record, &code, kInputTypes, 2)) return false;
    in->microphone = code == kMicrophone ? 1 : 0;
    SkipAnnotation(record);
  }
  if ((mask & kFieldInputGain) && !ReadFloatField(&r, &in->gain)) return false;
  if ((mask & kFieldInputLevel) && !ReadFloatField(&r, &in->level)) return false;
  if ((mask & kFieldInputMute) && !ReadOnOffField(&r, &in->mute, true)) return false;
  if ((mask & kFieldInputPhantom) && !ReadOnOffField(&r, &in->phantom, false)) return false;
  // Polarity is optional: a record may end after its phantom-power word,
  // and polarity stays off then.
  if ((mask & kFieldInputPolarity) && r.AnyRead()) {
    ConfigTextCursor probe = *record;
    char punct = 0;
    if (probe.ReadPunct(&punct) && punct == ',' && !ReadOnOffField(&r, &in->polarity, false)) return false;
  }
  in->fieldMask = mask & 0xFF;
  return true;
}

bool ReadOutputRecord(ConfigTextCursor* record, int32_t mask, OutputChannelSetup* out) {
  *out = OutputChannelSetup{};
  out->gain = 4.0f;
  out->level = -120.0f;
  RecordReader r(record);
  if ((mask & kFieldOutputGain) && !ReadFloatField(&r, &out->gain)) return false;
  if ((mask & kFieldOutputLevel) && !ReadFloatField(&r, &out->level)) return false;
  if ((mask & kFieldOutputMute) && !ReadOnOffField(&r, &out->mute, true)) return false;
  if ((mask & kFieldOutputPolarity) && !ReadOnOffField(&r, &out->polarity, false)) return false;
  out->fieldMask = mask & ~0xFF;
  return true;
}

}  // namespace

bool ParseIOChannelRecords(ConfigTextCursor* text, int32_t fieldMask, ParamSet* params) {
  char punct = 0;
  for (int32_t i = 0; i < params->inputs; ++i) {
    ConfigTextCursor record;
    if (!ReadBracketGroup(text, &record) || !ReadInputRecord(&record, fieldMask, &params->in[i])) return false;
    const bool lastOfAll = i + 1 == params->inputs && params->outputs == 0;
    if (!lastOfAll && !text->ReadPunct(&punct)) return false;
  }
  for (int32_t j = 0; j < params->outputs; ++j) {
    ConfigTextCursor record;
    if (!ReadBracketGroup(text, &record) || !ReadOutputRecord(&record, fieldMask, &params->out[j])) return false;
    if (j + 1 < params->outputs && !text->ReadPunct(&punct)) return false;
  }
  return true;
}

bool ParseIOModuleText(ConfigTextCursor* text, const FamilyShape& shape, ParamSet* params) {
  ConfigTextCursor group;
  int32_t slot = 0;
  if (!ReadBracketGroup(text, &group) || !ReadIntInRange(&group, &slot, 1, 8)) return false;
  params->slot = slot - 1;
  params->inputs = shape.inputs;
  params->outputs = shape.outputs;
  if (shape.countInSlotGroup) {
    int32_t count = 0;
    if (!ExpectComma(&group) || !ReadIntInRange(&group, &count, 1, kMaxChannels)) return false;
    params->inputs = shape.inputs ? count : 0;
    params->outputs = shape.outputs ? count : 0;
  }
  char punct = 0;
  if (!text->ReadPunct(&punct)) return false;
  return ParseIOChannelRecords(text, shape.fieldMask, params);
}

int32_t FindChannelEntry(const ChannelNameEntry* entries, int32_t count, const char* name, bool plain) {
  return FindKeywordEntry(entries, count, name, plain);
}

}  // namespace InOutCommon
