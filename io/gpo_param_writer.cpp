#include "io/gpo_param_writer.h"

#include <cctype>
#include <cstring>

#include "config/config_text_cursor.h"
#include "io/card_host.h"

namespace {

class GPOParamWriter : public RCObjectRootEx<RCObjectSingleThreadModel>,
                       public InterfaceImpl<IParamWriterForGPO> {
 public:
  explicit GPOParamWriter(int32_t pin) : pin_(pin) {}
  virtual ~GPOParamWriter() = default;

  // Without a host there is no device to drive: nothing is sent and the
  // write fails. A value shorter than the word it stands for is refused.
  bool Write(const void* value, uint32_t size, int32_t) override {
    uint32_t word = 0;
    if (!host_ || !ReadParamWord(value, size, &word)) return false;
    return host_->SendCommand(kGpioPinCommandBase + static_cast<uint32_t>(pin_), word) != 0;
  }
  bool GetMergeKeyOnOff(bool, Ref<IUnknown>*) override { return false; }
  bool GetMergeKeyAnalog(float, Ref<IUnknown>*) override { return false; }
  bool GetMergeKeyList(uint16_t, Ref<IUnknown>*) override { return false; }

  bool SetHost(ICardHost* host) override {
    host_ = host;
    return true;
  }

 private:
  int32_t pin_;
  Ref<ICardHost> host_;
};

}  // namespace

bool CreateGPOParamWriter(int32_t pin, Ref<IParamWriterForGPO>* out) {
  if (pin < 0 || pin >= kGpioPinCount) return false;
  return CreateObject<RCObject2Ex<GPOParamWriter>>(NullStruct{}, out, pin);
}

bool ParseGpioPinText(const char* text, int32_t* pin) {
  if (!text || !pin) return false;
  // Read as atoi reads a number: blanks and a sign may come first. A minus
  // sign leaves no number that names a pin.
  while (std::isspace(static_cast<unsigned char>(*text))) ++text;
  if (*text == '-') return false;
  if (*text == '+') ++text;
  int32_t number = 0;
  if (!ParseLeadingNumber(text, kGpioPinCount, &number) || number < 1) return false;
  *pin = number - 1;
  return true;
}
