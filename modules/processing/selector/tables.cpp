#include <cstddef>

#include "modules/processing/selector/selector.h"
#include "params/custom_param_parsers.h"

namespace Selector {

//   keyword  set  uap  value type  field                          parser                                 default  flags
const SetupParamDescriptor SetupParamTable[1] = {
    {"1",     0,   0,   kValueList, offsetof(ParamSet, selection), CustomParamParserTable[kCppSelector], nullptr, 0},
};

}  // namespace Selector
