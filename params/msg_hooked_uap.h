#pragma once
// Message-hooked parameters: a wrapper that stands in for a parameter and
// replaces the display texts of its feedback messages with fixed texts a
// module family chooses ("1DelyTime", "2BypasOn"). Values, actions, change
// listeners and everything else pass through to the wrapped parameter; an
// action made through the wrapper is performed on the wrapper, so that its
// feedback comes back with the wrapper's texts.
//
// The wrapper has one feedback listener of its own. It lives while its typed
// face is held: when the last reference to that face goes, it leaves the
// wrapped parameter's feedback listeners and lets the parameter go.

#include "params/user_accessible_parameter.h"

struct IMessageFormatter;

// Value messages (kind 1) show onMessage while the parameter is on, else
// offMessage; title messages pass unchanged. False unless uap is an on/off
// parameter that accepts the wrapper as feedback listener.
bool CreateMsgHookedUapOnOff(IUserAccessibleParameter* uap, const char* onMessage,
                             const char* offMessage, Ref<IUAP_OnOff>* out);
// Title messages (kind 0) show message; the others show secondFormatter, or
// pass unchanged without one.
bool CreateMsgHookedUapAnalog(IUserAccessibleParameter* uap, const char* message,
                              IMessageFormatter* secondFormatter, Ref<IUAP_Analog>* out);
bool CreateMsgHookedUapList(IUserAccessibleParameter* uap, const char* message,
                            IMessageFormatter* secondFormatter, Ref<IUAP_List>* out);
// The analog or list wrapper by the parameter's kind; false for the others.
bool CreateMsgHookedUap(IUserAccessibleParameter* uap, const char* message,
                        IMessageFormatter* secondFormatter, Ref<IUserAccessibleParameter>* out);
