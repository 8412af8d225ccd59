#include "io/io_card.h"

#include <array>
#include <cstring>
#include <span>
#include <string>

#include "config/config_text_cursor.h"
#include "config/name.h"
#include "config/trace_log.h"
#include "io/card_event_generator.h"
#include "io/card_host.h"
#include "io/global_channel_mapper.h"
#include "io/gpo_param_writer.h"
#include "io/io_card_tables.h"
#include "io/keyword_entry.h"

namespace {

// The flags every value a card reports reaches its events with.
constexpr int32_t kNotifyFlags = 8;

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

  int32_t SendTextCommand(uint32_t code, const char* text) override {
    return host_ && text ? host_->SendTextCommand(code, text) : 0;
  }

  // Plain cards have no generators and take no notification.
  int32_t OnCardNotify(IOCardId, uint32_t, uint32_t) override { return 0; }

  bool GetEventGenerator(const char*, int32_t, Ref<IQexEventGenerator>*) override {
    return false;
  }

 protected:
  // The answer to a notification meant for a generator of this card: 0 when
  // the generator was not asked for yet, 2 when an event reported a change,
  // else 1.
  static int32_t Deliver(const Ref<IQexEventGenerator>& slot, uint32_t value, int32_t force) {
    const Ref<IQexEventGenerator> generator = slot;
    if (!generator) return 0;
    return generator->OnValue(value, force, kNotifyFlags) ? 2 : 1;
  }

  // Hands out the generator of a slot, made on first request.
  template <class Make>
  static bool Provide(Ref<IQexEventGenerator>* slot, Make make, Ref<IQexEventGenerator>* out) {
    if (!*slot && !make(slot)) return false;
    if (out) *out = *slot;
    return true;
  }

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

// The decoder reports its states as device codes in four ranges, one per
// generator; the generators receive list indexes.
bool SurroundNotifyIndex(uint32_t code, uint32_t value, SurroundGenerator* which,
                         uint32_t* index) {
  switch (code) {
    case 1:
      if (value < 10 || value > 59) return false;
      *which = SurroundGenerator::Format;
      *index = 0;
      for (const SurroundFormatCode& entry : SurroundFormatCodeMap) {
        if (entry.deviceValue == value) *index = static_cast<uint32_t>(entry.index);
      }
      return true;
    case 2:
      if (value < 60 || value > 69) return false;
      *which = SurroundGenerator::RoomType;
      *index = value <= 62 ? value - 60 : 0;
      return true;
    case 3:
      if (value < 70 || value > 79) return false;
      *which = SurroundGenerator::SampleRate;
      *index = value - 70;
      return true;
    case 4:
      if (value < 80 || value > 89) return false;
      *which = SurroundGenerator::XCurve;
      *index = value == 80 ? 1 : 0;
      return true;
    default:
      return false;
  }
}

// The four generators come together, when the card is named or first asked:
// the card keeps all of them or none.
class IOCard_AudioSurround : public IOCard_Audio {
 public:
  using IOCard_Audio::IOCard_Audio;

  bool SetName(IName2* name) override {
    CreateEventGenerators();
    return IOCard_Audio::SetName(name);
  }

  bool GetEventGenerator(const char* name, int32_t, Ref<IQexEventGenerator>* out) override {
    const int32_t index = FindKeywordIn(SurroundGeneratorKeywords, name);
    if (index < 0 || !CreateEventGenerators()) return false;
    if (out) *out = generators_[static_cast<size_t>(index)];
    return true;
  }

  int32_t OnCardNotify(IOCardId card, uint32_t code, uint32_t value) override {
    SurroundGenerator which{};
    uint32_t index = 0;
    if (card != GetCardId() || !SurroundNotifyIndex(code, value, &which, &index)) return 0;
    return Deliver(generators_[static_cast<size_t>(which)], index, 0);
  }

 protected:
  std::span<const int32_t> SupportedCounts(int32_t direction) const override {
    static constexpr int32_t kInputs[] = {8};
    if (direction == kInputDirection) return kInputs;
    return {};
  }

 private:
  bool CreateEventGenerators() {
    if (generators_[0]) return true;
    std::array<Ref<IQexEventGenerator>, kSurroundGeneratorCount> made;
    for (int32_t i = 0; i < kSurroundGeneratorCount; ++i) {
      if (!CreateSurroundEventGenerator(static_cast<SurroundGenerator>(i),
                                        &made[static_cast<size_t>(i)])) {
        return false;
      }
    }
    generators_ = std::move(made);
    return true;
  }

  std::array<Ref<IQexEventGenerator>, kSurroundGeneratorCount> generators_;
};

// The network card's generators are made one by one on request: the nine
// named settings, and a transmit and a receive status per bundle (2) and
// status (8), at 8 * bundle + status.
class IOCard_AudioCobranet : public IOCard_Audio {
 public:
  static constexpr uint32_t kStatusCount = 16;

  using IOCard_Audio::IOCard_Audio;

  bool GetEventGenerator(const char* name, int32_t, Ref<IQexEventGenerator>* out) override {
    const int32_t entry = FindKeywordEntry(CobranetGeneratorTable.data(),
                                           static_cast<int32_t>(CobranetGeneratorTable.size()),
                                           name, true);
    Ref<IQexEventGenerator>* slot = nullptr;
    CobranetGenerator kind{};
    if (entry >= 0) {
      kind = CobranetGeneratorTable[static_cast<size_t>(entry)].generator;
      slot = &named_[static_cast<size_t>(kind)];
    } else if (!StatusSlot(name, &slot, &kind)) {
      return false;
    }
    return Provide(slot, [&](Ref<IQexEventGenerator>* s) {
      return CreateCobranetEventGenerator(kind, s);
    }, out);
  }

  int32_t OnCardNotify(IOCardId card, uint32_t code, uint32_t value) override {
    if (card != GetCardId()) return 0;
    for (const CobranetNotifyEntry& entry : CobranetNotifyTable) {
      if (entry.code == code) return Deliver(named_[static_cast<size_t>(entry.generator)], value, 0);
    }
    if (code >= kFirstTxStatusCode && code < kFirstTxStatusCode + kStatusCount) {
      return Deliver(txStatus_[code - kFirstTxStatusCode], value, 0);
    }
    if (code >= kFirstRxStatusCode && code < kFirstRxStatusCode + kStatusCount) {
      return Deliver(rxStatus_[code - kFirstRxStatusCode], value, 0);
    }
    return 0;
  }

 protected:
  std::span<const int32_t> SupportedCounts(int32_t) const override {
    static constexpr int32_t kCounts[] = {0, 8, 16};
    return kCounts;
  }

 private:
  static constexpr uint32_t kFirstTxStatusCode = 37;
  static constexpr uint32_t kFirstRxStatusCode = 55;

  // "Rx" or "Tx", bundle digit 0-1, "Status", status digit 0-7; whatever
  // follows is not looked at.
  bool StatusSlot(const char* name, Ref<IQexEventGenerator>** slot, CobranetGenerator* kind) {
    if (!name || std::strlen(name) < 10) return false;
    const bool rx = std::strncmp(name, "Rx", 2) == 0;
    if (!rx && std::strncmp(name, "Tx", 2) != 0) return false;
    if (name[2] < '0' || name[2] > '1' || std::strncmp(name + 3, "Status", 6) != 0) return false;
    if (name[9] < '0' || name[9] > '7') return false;
    const auto index = static_cast<size_t>(8 * (name[2] - '0') + (name[9] - '0'));
    *slot = rx ? &rxStatus_[index] : &txStatus_[index];
    *kind = rx ? CobranetGenerator::RxStatus : CobranetGenerator::TxStatus;
    return true;
  }

  std::array<Ref<IQexEventGenerator>, 9> named_;  // by CobranetGenerator
  std::array<Ref<IQexEventGenerator>, kStatusCount> txStatus_;
  std::array<Ref<IQexEventGenerator>, kStatusCount> rxStatus_;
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

  bool GetEventGenerator(const char* name, int32_t, Ref<IQexEventGenerator>* out) override {
    int32_t pin = 0;
    if (!ParseGpioPinText(name, &pin)) return false;
    return Provide(&pins_[static_cast<size_t>(pin)], CreateGpioPinGenerator, out);
  }

  // Codes 10-17 report pin 0-7, codes 20-27 the same pins forced.
  int32_t OnCardNotify(IOCardId card, uint32_t code, uint32_t value) override {
    if (card != GetCardId()) return 0;
    if (code >= 10 && code < 10 + kPinCount) return Deliver(pins_[code - 10], value, 0);
    if (code >= 20 && code < 20 + kPinCount) return Deliver(pins_[code - 20], value, 1);
    return 0;
  }

 private:
  static constexpr uint32_t kPinCount = 8;

  std::array<Ref<IQexEventGenerator>, kPinCount> pins_;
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
