// The card-setting writers of the network module: a parameter set hands
// them its value, and while the module's master switch is on they send it
// to the card as one command or as one command per code of a run.

#include <cstring>
#include <string>

#include "io/cobranet/cobranet.h"
#include "io/io_card.h"
#include "params/user_accessible_parameter.h"

namespace Cobranet {

namespace {

constexpr uint32_t kThreeWayTable[] = {0, 1, 2};

// The command value of a numeric form; false for a value too short to hold
// a word or an index outside the table.
bool CommandValue(CommandForm form, const void* value, uint32_t size, uint32_t* out) {
  uint32_t word = 0;
  if (!ReadParamWord(value, size, &word)) return false;
  switch (form) {
    case CommandForm::kPlain:
      *out = word;
      return true;
    case CommandForm::kThreeWay:
      if (word >= std::size(kThreeWayTable)) return false;
      *out = kThreeWayTable[word];
      return true;
    case CommandForm::kText:
      return false;
  }
  return false;
}

// The characters of a text value: up to its NUL, never past size bytes.
std::string TextValue(const void* value, uint32_t size) {
  if (!value) return {};
  const char* text = static_cast<const char*>(value);
  const void* nul = std::memchr(text, '\0', size);
  return std::string(text, nul ? static_cast<const char*>(nul) : text + size);
}

// What both writers share: the card, the form of the value and the master
// switch that gates them.
class CardSettingWriter : public RCObjectRootEx<RCObjectSingleThreadModel>, public ParamWriterRoot<PW_Dummy> {
 public:
  struct Setup {
    IIOCard* card;
    uint32_t first;
    uint32_t last;
    CommandForm form;
    IUAP_OnOff* gate;
  };
  bool Init(const Setup& setup) {
    if (!setup.card || !setup.gate || setup.last < setup.first) return false;
    // A text goes out as one command: a run takes numbers only.
    if (setup.form == CommandForm::kText && setup.first != setup.last) return false;
    card_ = setup.card;
    first_ = setup.first;
    last_ = setup.last;
    form_ = setup.form;
    gate_ = setup.gate;
    return true;
  }

  // A value that arrives while the switch is off is taken and dropped: it
  // is not sent when the switch comes on.
  bool WriteTyped(PW_Dummy*, const void* value, uint32_t size, int32_t) override {
    if (!gate_->GetValue(0)) return true;
    if (form_ == CommandForm::kText) return card_->SendTextCommand(first_, TextValue(value, size).c_str()) != 0;
    uint32_t command = 0;
    if (!CommandValue(form_, value, size, &command)) return false;
    // Every code of a run is sent, also after one failed.
    bool all = true;
    for (uint32_t code = first_;; ++code) {
      all = card_->SendCommand(code, command) != 0 && all;
      if (code == last_) break;
    }
    return all;
  }

  virtual ~CardSettingWriter() = default;

 private:
  Ref<IIOCard> card_;
  uint32_t first_ = 0;
  uint32_t last_ = 0;
  CommandForm form_ = CommandForm::kPlain;
  Ref<IUAP_OnOff> gate_;
};

// The module's two writers: one code, or a run of codes.
class ParamWriterForIOCardCmd2 : public CardSettingWriter {};
class ParamWriterForIOCardCmdRange : public CardSettingWriter {};

template <class Writer>
bool MakeWriter(const CardSettingWriter::Setup& setup, Ref<IParamWriter>* out) {
  Ref<IParamWriterEx<PW_Dummy>> made;
  if (!CreateObject<RCObject2Ex<Writer, CardSettingWriter::Setup>>(setup, &made)) return false;
  if (out) *out = made.get();
  return true;
}

}  // namespace

bool CreateParamWriterForIOCardCmd2(IIOCard* card, uint32_t code, CommandForm form, IUAP_OnOff* gate,
                                    Ref<IParamWriter>* out) {
  return MakeWriter<ParamWriterForIOCardCmd2>({card, code, code, form, gate}, out);
}

bool CreateParamWriterForIOCardCmdRange(IIOCard* card, const CommandRun& run, CommandForm form, IUAP_OnOff* gate,
                                        Ref<IParamWriter>* out) {
  if (form == CommandForm::kText) return false;
  return MakeWriter<ParamWriterForIOCardCmdRange>({card, run.first, run.last, form, gate}, out);
}

}  // namespace Cobranet
