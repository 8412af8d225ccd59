#pragma once
// The bridge from a channel's LowFreq or HighFreq set to the frequency of a
// band of the channel's pre-filter: what the set writes becomes the band
// parameter's value, so the band follows the channel's setting.

#include <cstdint>

#include "io/param_writer_root.h"
#include "params/processing_parameter_set.h"
#include "params/user_accessible_parameter.h"

namespace AutoMicMixerS {

// A marker face: the bridge has no operation of its own.
struct IBypassPPS2UAP : IUnknown {
 protected:
  ~IBypassPPS2UAP() = default;
};

class BypassPPS2UAP_Class : public RCObjectRootEx<RCObjectSingleThreadModel>,
                            public InterfaceImpl<IBypassPPS2UAP>,
                            public ParamWriterRoot<PW_Freq> {
 public:
  struct Setup {
    IUserAccessibleParameter* target;  // an analog parameter
  };

  // False when target is not analog.
  bool Init(const Setup& setup);
  // The value to the target, committed, with its own converter.
  bool WriteTyped(PW_Freq*, const void* value, uint32_t size, int32_t flag) override;

  IParamWriter* Face() { return GetWriterFace(); }

  virtual ~BypassPPS2UAP_Class() = default;

 private:
  Ref<IUAP_Analog> target_;
};

bool CreateBypassPPS2UAP(IUserAccessibleParameter* target, Ref<IBypassPPS2UAP>* out);

// Makes set drive target through a new bridge; writer receives the bridge's
// face as the set's listener. False when target is not analog.
bool LinkFrequency(IProcessingParameterSet* set, IUserAccessibleParameter* target, Ref<IParamWriter>* writer);

}  // namespace AutoMicMixerS
