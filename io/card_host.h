#pragma once
// The host through which a card reaches its device. The calculator itself
// never attaches one: cards only rely on what passes through this face.

#include <cstdint>

#include "framework/rc_object.h"

struct IIOCardNotify;

struct ICardHost : IUnknown {
  // A card attaches its notification face; null detaches it (a card does so
  // when it goes away). False refuses the card, which then keeps no host.
  virtual bool AttachCard(IIOCardNotify* card) = 0;
  // One card command; the answer goes back to the sender unchanged.
  virtual int32_t SendCommand(uint32_t code, uint32_t value) = 0;
  virtual int32_t Query() = 0;
  // A command whose value is a text (the network card's system name): the
  // characters themselves, NUL-terminated; the answer goes back unchanged.
  virtual int32_t SendTextCommand(uint32_t code, const char* text) = 0;
};
