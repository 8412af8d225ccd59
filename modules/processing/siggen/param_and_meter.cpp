/*
 * Builds a generator's parameter sets from a record whose type its class accepts.
 */
#include "modules/processing/siggen/param_and_meter.h"

namespace SignalGenerator {

bool ParamAndMeter_Base::Init(const ParamSet& record) {
  if (!Accepts(record.type)) return false;
  return CreateParameterSets(kind_.sets, kind_.setCount, &record, &NotModify::Instance());
}

}  // namespace SignalGenerator
