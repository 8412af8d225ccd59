#pragma once
// I/O cards: what the CARDS section of a design puts into the processor's ten
// slots. Slots 0-7 hold audio cards, slots 8 and 9 GPIO cards. I/O modules
// bind to the card of their slot, set its channel counts and take global
// channel numbers through it; card commands and device notifications pass
// between the card and its host.

#include <cstdint>

#include "framework/rc_object.h"

struct ICardHost;
struct IGlobalChannelMapper;
struct IName2;
struct IParamWriter;
struct IQexEventGenerator;

// Unit number in bits 24-31, slot in bits 16-23, card type code in bits 0-15.
using IOCardId = uint32_t;

// Computed on unsigned words: the default unit 160 already reaches the sign
// bit. A unit above 255 keeps its low 8 bits.
constexpr IOCardId MakeIOCardId(uint32_t unit, uint32_t slot, uint32_t typeCode) {
  return (unit << 24) | ((slot & 0xFFu) << 16) | (typeCode & 0xFFFFu);
}

// The key a GPIO card is filed under: unit and slot cut to 16 bits. The
// card's identity is the key in the upper half and its type code below.
constexpr uint16_t MakeCardSlotKey(uint32_t unit, uint32_t slot) {
  return static_cast<uint16_t>((unit << 8) | (slot & 0xFFu));
}

// Card kinds, as CreateIOCard, IIOCard::GetKind and QueryCardInterface count
// them.
constexpr int32_t kAudioCardKind = 0;
constexpr int32_t kGpioCardKind = 1;

// Channel directions of the audio cards.
constexpr int32_t kInputDirection = 0;
constexpr int32_t kOutputDirection = 1;

// Type code in the identity of every GPIO card.
constexpr uint32_t kGpioCardTypeCode = 6;

// Slots 8 and 9 hold GPIO cards; their slot numbers come after the eight
// audio slots.
constexpr uint32_t kFirstGpioSlot = 8;

// The face through which a host reports device values to a card. Answers 0
// when the card did not take the value, 1 when it did, 2 when an event
// reported a change.
struct IIOCardNotify : IUnknown {
  virtual int32_t OnCardNotify(IOCardId card, uint32_t code, uint32_t value) = 0;
};

// The named event generators of a card.
struct IQexEventEquipment : IUnknown {
  virtual bool GetEventGenerator(const char* name, int32_t reserved,
                                 Ref<IQexEventGenerator>* out) = 0;
};

struct IIOCard : IUnknown {
  // Keeps the name provider, replacing an earlier one.
  virtual bool SetName(IName2* name) = 0;
  // Attaches the card to the host; false when the host refuses it.
  virtual bool AttachHost(ICardHost* host) = 0;
  // kAudioCardKind or kGpioCardKind.
  virtual int32_t GetKind() = 0;
  // Kind 0 on an audio card hands out its IIOCardAudio face, kind 1 on a GPIO
  // card its IIOCardGPIO face, each as that face's IUnknown (QueryAudioCard
  // and QueryGpioCard below turn it back); any other kind: false.
  virtual bool QueryCardInterface(int32_t kind, Ref<IUnknown>* out) = 0;
  virtual bool GetEventEquipment(Ref<IQexEventEquipment>* out) = 0;
  virtual IOCardId GetCardId() = 0;
  // Passes the command to the host and answers its result; 0 without a host.
  virtual int32_t SendCommand(uint32_t code, uint32_t value) = 0;
  // The writer of GPIO output pin "1" .. "8"; audio cards have none.
  virtual bool GetPinWriter(int32_t reserved, const char* pin, Ref<IParamWriter>* out) = 0;
  // The host's query result; 0 without a host.
  virtual int32_t QueryHost() = 0;
  // As SendCommand for a command that carries a text; 0 without a host.
  virtual int32_t SendTextCommand(uint32_t code, const char* text) = 0;
};

struct IIOCardAudio : IIOCard {
  // The channel counts the card supports in a direction and how many there
  // are; 0 (and a null list) where the card has no channels that way.
  virtual int32_t GetSupportedChannelCounts(int32_t direction, const int32_t** counts) = 0;
  // Accepts one of the supported counts, or 0 where the card supports none.
  virtual bool SetChannelCount(int32_t direction, int32_t count) = 0;
  // The count set, -1 before one was accepted.
  virtual int32_t GetChannelCount(int32_t direction) = 0;
  // Takes one block of global numbers per direction from the mapper.
  virtual bool AllocateGlobalChannels(int32_t inputs, int32_t outputs,
                                      IGlobalChannelMapper* mapper) = 0;
  // The global number of a local channel; false outside 0 .. count-1.
  virtual bool GetGlobalChannel(int32_t direction, int32_t local, int32_t* global) = 0;
  // Stores the first global number of a direction and answers its count.
  virtual int32_t SetFirstGlobalChannel(int32_t direction, int32_t first) = 0;
};

struct IIOCardGPIO : IIOCard {};

// The card factory of the CARDS section. kind 0 makes an audio card from its
// type keyword, kind 1 a GPIO card; text is the card text of the statement.
bool CreateIOCard(uint32_t unit, uint32_t slot, int32_t kind, const char* text,
                  Ref<IIOCard>* out);

inline bool QueryAudioCard(IIOCard* card, Ref<IIOCardAudio>* out) {
  Ref<IUnknown> face;
  if (!card || !card->QueryCardInterface(kAudioCardKind, &face)) return false;
  *out = static_cast<IIOCardAudio*>(face.get());
  return true;
}

inline bool QueryGpioCard(IIOCard* card, Ref<IIOCardGPIO>* out) {
  Ref<IUnknown> face;
  if (!card || !card->QueryCardInterface(kGpioCardKind, &face)) return false;
  *out = static_cast<IIOCardGPIO*>(face.get());
  return true;
}
