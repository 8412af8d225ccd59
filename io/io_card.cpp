#include "io/io_card.h"

#include <span>
#include <string>

#include "config/config_text_cursor.h"
#include "config/name.h"
#include "config/trace_log.h"
#include "io/card_host.h"
#include "io/global_channel_mapper.h"
#include "io/gpo_param_writer.h"
#include "io/io_card_tables.h"
#include "io/keyword_entry.h"

namespace {

// The part every card shares: its identity, its host and its name. Face is
// the card's typed face (IIOCardAudio or IIOCardGPIO); every face of a card
// shares one count.
template <class Face>
class IOCard : public RCObjectRootEx<RCObjectSingleThreadModel>,
               public InterfaceImpl<Face, IQexEventEquipment, IIOCardNotify> {
 public:
  explicit IOCard(IOCardId id) : id_(id) {}

  // The card goes when its last reference goes; the host must then stop
  // reporting to it.
  ~IOCard() override {
    if (host_) host_->AttachCard(nullptr);
  }

  bool SetName(IName2* name) override {
    name_ = name;
    return true;
  }

  bool AttachHost(ICardHost* host) override {
    if (!host || !host->AttachCard(static_cast<IIOCardNotify*>(this))) return false;
    host_ = host;
    return true;
  }

  bool GetEventEquipment(Ref<IQexEventEquipment>* out) override {
    if (out) *out = static_cast<IQexEventEquipment*>(this);
    return true;
  }

  IOCardId GetCardId() override { return id_; }

  // Without a host no command reaches a device: 0 is what the command
  // writers read as failure.
  int32_t SendCommand(uint32_t code, uint32_t value) override {
    return host_ ? host_->SendCommand(code, value) : 0;
  }

  int32_t QueryHost() override { return host_ ? host_->Query() : 0; }

  int32_t OnCardNotify(IOCardId, uint32_t, uint32_t) override { return 0; }

  bool GetEventGenerator(const char*, int32_t, Ref<IQexEventGenerator>*) override {
    return false;
  }

 protected:
  // The typed face as the IUnknown that QueryCardInterface hands out.
  IUnknown* TypedFace() { return static_cast<IUnknown*>(static_cast<Face*>(this)); }
  ICardHost* Host() const { return host_.get(); }

 private:
  IOCardId id_;
  Ref<ICardHost> host_;
  Ref<IName2> name_;
};

class IOCard_Audio : public IOCard<IIOCardAudio> {
 public:
  using IOCard::IOCard;

  int32_t GetKind() override { return kAudioCardKind; }

  bool QueryCardInterface(int32_t kind, Ref<IUnknown>* out) override {
    if (kind != kAudioCardKind) return false;
    if (out) *out = TypedFace();
    return true;
  }

  bool GetPinWriter(int32_t, const char*, Ref<IParamWriter>*) override { return false; }

  int32_t GetSupportedChannelCounts(int32_t direction, const int32_t** counts) override {
    if (!IsDirection(direction)) return 0;
    std::span<const int32_t> list = SupportedCounts(direction);
    if (counts) *counts = list.empty() ? nullptr : list.data();
    return static_cast<int32_t>(list.size());
  }

  bool SetChannelCount(int32_t direction, int32_t count) override {
    if (!IsDirection(direction)) return false;
    std::span<const int32_t> list = SupportedCounts(direction);
    bool supported = list.empty() ? count == 0 : false;
    for (int32_t c : list) supported = supported || c == count;
    if (!supported) return false;
    (direction == kInputDirection ? inputCount_ : outputCount_) = count;
    return true;
  }

  int32_t GetChannelCount(int32_t direction) override {
    if (!IsDirection(direction)) return -1;
    return direction == kInputDirection ? inputCount_ : outputCount_;
  }

  bool AllocateGlobalChannels(int32_t inputs, int32_t outputs,
                              IGlobalChannelMapper* mapper) override {
    if (!mapper) return false;
    int32_t first = mapper->Allocate(kInputDirection, inputs);
    if (first < 0) return false;
    SetFirstGlobalChannel(kInputDirection, first);
    // A refused output block leaves the input block taken: numbers are never
    // given back.
    first = mapper->Allocate(kOutputDirection, outputs);
    if (first < 0) return false;
    SetFirstGlobalChannel(kOutputDirection, first);
    return true;
  }

  bool GetGlobalChannel(int32_t direction, int32_t local, int32_t* global) override {
    int32_t count = GetChannelCount(direction);
    if (local < 0 || local >= count || !global) return false;
    *global = (direction == kInputDirection ? firstInput_ : firstOutput_) + local;
    return true;
  }

  int32_t SetFirstGlobalChannel(int32_t direction, int32_t first) override {
    if (!IsDirection(direction)) return -1;
    (direction == kInputDirection ? firstInput_ : firstOutput_) = first;
    return GetChannelCount(direction);
  }

 protected:
  // The channel counts the card class supports in a direction; empty where
  // it has no channels that way.
  virtual std::span<const int32_t> SupportedCounts(int32_t direction) const = 0;

 private:
  static bool IsDirection(int32_t d) { return d == kInputDirection || d == kOutputDirection; }

  int32_t firstInput_ = 0;
  int32_t inputCount_ = -1;
  int32_t firstOutput_ = 0;
  int32_t outputCount_ = -1;
};

class IOCard_AudioNin : public IOCard_Audio {
 public:
  IOCard_AudioNin(IOCardId id, int32_t channels) : IOCard_Audio(id), channels_(channels) {}

 protected:
  std::span<const int32_t> SupportedCounts(int32_t direction) const override {
    if (direction == kInputDirection) return {&channels_, 1};
    return {};
  }

 private:
  int32_t channels_;
};

class IOCard_AudioNout : public IOCard_Audio {
 public:
  IOCard_AudioNout(IOCardId id, int32_t channels) : IOCard_Audio(id), channels_(channels) {}

 protected:
  std::span<const int32_t> SupportedCounts(int32_t direction) const override {
    if (direction == kOutputDirection) return {&channels_, 1};
    return {};
  }

 private:
  int32_t channels_;
};

// Each direction supports exactly its one count; the standard 4-in card thus
// accepts an output count of 0 through its list {0}, not through an empty
// list.
class IOCard_Audio4in4out : public IOCard_Audio {
 public:
  IOCard_Audio4in4out(IOCardId id, int32_t inputs, int32_t outputs)
      : IOCard_Audio(id), inputs_(inputs), outputs_(outputs) {}

 protected:
  std::span<const int32_t> SupportedCounts(int32_t direction) const override {
    return {direction == kInputDirection ? &inputs_ : &outputs_, 1};
  }

 private:
  int32_t inputs_;
  int32_t outputs_;
};

class IOCard_AudioSurround : public IOCard_Audio {
 public:
  using IOCard_Audio::IOCard_Audio;

 protected:
  std::span<const int32_t> SupportedCounts(int32_t direction) const override {
    static constexpr int32_t kInputs[] = {8};
    if (direction == kInputDirection) return kInputs;
    return {};
  }
};

class IOCard_AudioCobranet : public IOCard_Audio {
 public:
  using IOCard_Audio::IOCard_Audio;

 protected:
  std::span<const int32_t> SupportedCounts(int32_t) const override {
    static constexpr int32_t kCounts[] = {0, 8, 16};
    return kCounts;
  }
};

class IOCard_GPIO : public IOCard<IIOCardGPIO> {
 public:
  explicit IOCard_GPIO(uint16_t cardSlotKey)
      : IOCard((static_cast<IOCardId>(cardSlotKey) << 16) | kGpioCardTypeCode) {}

  int32_t GetKind() override { return kGpioCardKind; }

  bool QueryCardInterface(int32_t kind, Ref<IUnknown>* out) override {
    if (kind != kGpioCardKind) return false;
    if (out) *out = TypedFace();
    return true;
  }

  // The pin writers that exist get the new host; later ones get it when
  // they are made.
  bool AttachHost(ICardHost* host) override {
    if (!IOCard::AttachHost(host)) return false;
    for (Ref<IParamWriterForGPO>& writer : pinWriters_) {
      if (writer) writer->SetHost(host);
    }
    return true;
  }

  bool GetPinWriter(int32_t, const char* pin, Ref<IParamWriter>* out) override {
    int32_t index = 0;
    if (!ParseGpioPinText(pin, &index)) return false;
    Ref<IParamWriterForGPO>& writer = pinWriters_[index];
    if (!writer) {
      Ref<IParamWriterForGPO> made;
      if (!CreateGPOParamWriter(index, &made)) return false;
      made->SetHost(Host());
      writer = std::move(made);
    }
    if (out) *out = writer.get();
    return true;
  }

 private:
  Ref<IParamWriterForGPO> pinWriters_[kGpioPinCount];
};

template <class Card, class... Args>
bool MakeCard(Ref<IIOCard>* out, Args... args) {
  return CreateObject<RCObject2Ex<Card>>(NullStruct{}, out, args...);
}

bool CreateAudioCard(uint32_t unit, uint32_t slot, const char* text, Ref<IIOCard>* out) {
  int32_t index = FindKeywordEntry(AudioCardKeywordTable.data(),
                                   static_cast<int32_t>(AudioCardKeywordTable.size()), text, true);
  if (index < 0) {
    WriteLog("Undefined AUDIO card type '%s'\n", text);
    return false;
  }
  const AudioCardEntry& entry = AudioCardKeywordTable[static_cast<size_t>(index)];
  IOCardId id = MakeIOCardId(unit, slot, entry.typeCode);
  switch (entry.cardClass) {
    case AudioCardClass::Nin:
      return MakeCard<IOCard_AudioNin>(out, id, entry.inputs);
    case AudioCardClass::Nout:
      return MakeCard<IOCard_AudioNout>(out, id, entry.outputs);
    case AudioCardClass::In4Out4:
      return MakeCard<IOCard_Audio4in4out>(out, id, entry.inputs, entry.outputs);
    case AudioCardClass::Surround:
      return MakeCard<IOCard_AudioSurround>(out, id);
    case AudioCardClass::Cobranet:
      return MakeCard<IOCard_AudioCobranet>(out, id);
  }
  return false;
}

// The GPIO card's keyword, written bare or inside one bracket group of any
// kind: the inside of the group when the text starts with one, else the
// text, without leading and trailing blanks. An unclosed group leaves
// nothing.
std::string GpioCardKeyword(const char* text) {
  ConfigTextCursor cursor(text, true);
  char opening = 0;
  ConfigTextCursor inner;
  if (cursor.ReadGroup(&opening, &inner)) cursor.Assign(inner);
  std::string keyword;
  cursor.GetTrimmedText(&keyword);
  return keyword;
}

bool CreateGpioCard(uint32_t unit, uint32_t slot, const char* text, Ref<IIOCard>* out) {
  std::string keyword = GpioCardKeyword(text);
  if (FindKeywordEntry(GpioCardKeywordTable.data(),
                       static_cast<int32_t>(GpioCardKeywordTable.size()), keyword.c_str(),
                       true) < 0) return false;
  return MakeCard<IOCard_GPIO>(out, MakeCardSlotKey(unit, slot));
}

}  // namespace

bool CreateIOCard(uint32_t unit, uint32_t slot, int32_t kind, const char* text,
                  Ref<IIOCard>* out) {
  if (!text) text = "";
  switch (kind) {
    case kAudioCardKind:
      return CreateAudioCard(unit, slot, text, out);
    case kGpioCardKind:
      return CreateGpioCard(unit, slot, text, out);
    default:
      WriteLog("Undefined I/O-Card type '%d'\n", kind);
      return false;
  }
}
