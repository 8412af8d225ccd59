#pragma once
// Event generators of the cards: a card turns the values its device reports
// into events of the control model. Each generator offers event sources for
// the values or modes it knows; the surround decoder card has four (input
// format, room type, sample rate, X-curve), the network card one per status
// or setting, the GPIO card one per input pin.

#include <cstdint>

#include "control/qex_event.h"

// Receives every value a generator is given, before any event fires; the
// surround module binds its list parameters to the decoder's states this way.
struct IExternIntHolder : IUnknown {
  virtual bool SetValue(int32_t value, int32_t source, bool pending) = 0;

 protected:
  ~IExternIntHolder() = default;
};

// Gives the context object of a new pin event (analog true for the analog
// mode); false refuses the event.
struct IFeedbackTargetProvider : IUnknown {
  virtual bool GetFeedbackTarget(bool analog, Ref<IUnknown>* out) = 0;

 protected:
  ~IFeedbackTargetProvider() = default;
};

struct IQexEventGenerator : IUnknown {
  // The source for what (a value, a status part or a pin mode), made on
  // first request; false when the text names nothing this generator has.
  virtual bool GetEventSource(const char* what, IFeedbackTargetProvider* provider,
                              Ref<IQexEventSource>* out) = 0;
  virtual bool IsPinGenerator() = 0;
  // A value the device reported; true when an event reported a change.
  virtual bool OnValue(uint32_t value, int32_t force, int32_t flags) = 0;
  virtual bool IsEnabled() = 0;
  virtual bool ReservedA(int32_t) = 0;
  virtual bool ReservedB(int32_t) = 0;
  virtual bool ReservedC(int32_t) = 0;
  virtual bool SetListener(IExternIntHolder* listener) = 0;

 protected:
  ~IQexEventGenerator() = default;
};

// The four generators of the surround decoder card, in card order.
enum class SurroundGenerator : int32_t { Format = 0, RoomType = 1, SampleRate = 2, XCurve = 3 };
constexpr int32_t kSurroundGeneratorCount = 4;
bool CreateSurroundEventGenerator(SurroundGenerator which, Ref<IQexEventGenerator>* out);

// The generators of the network card.
enum class CobranetGenerator : int32_t {
  SysDesc,
  MacAddr,
  IpAddr,
  SysName,
  ModeRateCtrl,
  TxBundle1,
  TxBundle2,
  RxBundle1,
  RxBundle2,
  TxStatus,
  RxStatus,
};
bool CreateCobranetEventGenerator(CobranetGenerator which, Ref<IQexEventGenerator>* out);

// An action that connects itself to the source and switches it on with
// token 0: the network card's values reach the source's actions from the
// start, with no owner to switch them.
bool CreateAutoActivator(IQexEventSource* source, Ref<IAction>* out);

// One input pin of a GPIO card; off until an event of one of its mode
// groups is switched on.
bool CreateGpioPinGenerator(Ref<IQexEventGenerator>* out);
