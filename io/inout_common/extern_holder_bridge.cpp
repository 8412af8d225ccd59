/*
 * Wraps a list parameter as an IExternIntHolder. Init keeps a reference to the parameter and fails
 * on null. SetValue cuts the value to 16 bits, so 65537 becomes index 1, and passes it with source
 * and pending to SetIndex, always reporting true.
 */
#include "io/inout_common/extern_holder_bridge.h"

#include "params/user_accessible_parameter.h"

namespace {

class ExternUlongHolderBridgeToUAPList : public RCObjectRootEx<RCObjectSingleThreadModel>,
                                         public IExternIntHolder {
 public:
  bool Init(IUAP_List* parameter) {
    parameter_ = parameter;
    return parameter_ != nullptr;
  }

  bool SetValue(int32_t value, int32_t source, bool pending) override {
    parameter_->SetIndex(static_cast<uint16_t>(value), source, pending);
    return true;
  }

  virtual ~ExternUlongHolderBridgeToUAPList() = default;

 private:
  Ref<IUAP_List> parameter_;
};

}  // namespace

bool CreateExternUlongHolderBridgeToUAPList(IUAP_List* parameter, Ref<IExternIntHolder>* out) {
  return CreateObject<RCObject2<ExternUlongHolderBridgeToUAPList, IUAP_List*>>(parameter, out);
}
