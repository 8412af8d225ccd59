#pragma once
// Lets a card's event generator drive a list parameter: every value the
// generator is given becomes the parameter's index. The surround module
// binds its status parameters (input format, room type, X-curve) to the
// decoder's generators this way.

#include "io/card_event_generator.h"

struct IUAP_List;

// value is taken as a 16-bit index; source and pending pass through to
// IUAP_List::SetIndex. False (and *out untouched) for a null parameter.
bool CreateExternUlongHolderBridgeToUAPList(IUAP_List* parameter, Ref<IExternIntHolder>* out);
