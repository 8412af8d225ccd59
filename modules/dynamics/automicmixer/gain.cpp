/*
 * Writes the gain part's parameter words. Each channel's GainWriter puts its floats and its
 * nominal state word into the channel's 24-byte area. QModule writes the master gain and holds the
 * Nominal flag, which every writer reads through a pointer. Init makes the terminals and the
 * writers and advises them to the sets. During the build, AllocateBlock lays out the block, and
 * SetParamWriter hands each writer its area, or the master word when the area is null.
 */
#include "modules/dynamics/automicmixer/gain.h"

#include "config/trace_log.h"

namespace AutoMicMixerS::Gain {

namespace {

// In a channel's area.
constexpr int32_t kGainOffset = 0;
constexpr int32_t kGateDepthOffset = 4;
constexpr int32_t kDuckDepthOffset = 8;
constexpr int32_t kNominalOffset = 12;
constexpr int32_t kAttackTimeOffset = 16;
constexpr int32_t kDecayTimeOffset = 20;
// Six 4-byte words, so channel c's area starts at 4 + 24c in the table: channel 2 starts at 52.
constexpr int32_t kAreaSize = 24;

// In the parameter table, before the channels' areas.
constexpr int32_t kMasterGainOffset = 0;

// In the block.
constexpr int32_t kLinkInputOffset = 16;
// This comes right after the three link words at 16, 20 and 24. Input A(i+1) is at 28 + 4i and the
// output at 28 + 4n, which is 44 for four channels.
constexpr int32_t kFirstInputOffset = 28;
constexpr int32_t kOutputSize = 8;

}  // namespace

bool GainWriter::SetArea(IProcTableWriter* area) {
  area_ = area;
  return true;
}

bool GainWriter::WriteNominalState() {
  // The flag is read through the pointer at each call, so the word follows the part's current
  // Nominal setting.
  const uint32_t state = *nominal_ ? 1u : 0u;
  return WritePartWord(area_.get(), kNominalOffset, &state);
}

bool GainWriter::WriteFloat(int32_t offset, const void* value, uint32_t size) {
  float word = 0.0f;
  // When the value doesn't read as a float, nothing is written.
  return ReadParamWord(value, size, &word) && WritePartWord(area_.get(), offset, &word);
}

bool GainWriter::WriteTyped(PW_Gain*, const void* value, uint32_t size, int32_t) {
  return WriteFloat(kGainOffset, value, size);
}

bool GainWriter::WriteTyped(PW_GateDepth*, const void* value, uint32_t size, int32_t) {
  return WriteFloat(kGateDepthOffset, value, size);
}

bool GainWriter::WriteTyped(PW_DuckDepth*, const void* value, uint32_t size, int32_t) {
  return WriteFloat(kDuckDepthOffset, value, size);
}

bool GainWriter::WriteTyped(PW_DecayTime*, const void* value, uint32_t size, int32_t) {
  return WriteFloat(kDecayTimeOffset, value, size);
}

bool GainWriter::WriteTyped(PW_NominalStep*, const void* value, uint32_t size, int32_t) {
  // The step changes no word. The nominal word is rewritten from the part's flag, not from the
  // step.
  return ReadParamWord(value, size, &nominalStep_) && WriteNominalState();
}

bool GainWriter::WriteTyped(PW_AttackTime*, const void* value, uint32_t size, int32_t) {
  return WriteFloat(kAttackTimeOffset, value, size);
}

bool QModule::Init(const Setup& setup) {
  if (!setup.output || !InitPart(setup.params)) return false;
  const int32_t channels = params_->GetChannelCount();
  // The link inputs are made before A1 .. An so the terminals' order matches the block, where the
  // link words and the inputs form one run starting at offset 16.
  for (const char* link : kLinkTerminalNames) {
    if (!AddNewInputTerminal(link)) return false;
  }
  if (!CreateInputTerminals(channels) || !AddOutputTerminal(setup.output)) return false;
  for (int32_t c = 0; c < channels; ++c) {
    Ref<IGainWriterX> made;
    // Each writer gets its channel and the address of this part's nominal_.
    if (!CreateObject<RCObject2Ex<GainWriter>>(NullStruct{}, &made, c, &nominal_)) return false;
    auto* w = static_cast<GainWriter*>(made.get());
    if (!AddWriter(c, made, {{kGainSet, w->Face<PW_Gain>()},
                             {kGateDepthSet, w->Face<PW_GateDepth>()},
                             {kDuckDepthSet, w->Face<PW_DuckDepth>()},
                             {kDecayTimeSet, w->Face<PW_DecayTime>()},
                             {kNominalStepSet, w->Face<PW_NominalStep>()},
                             {kAttackTimeSet, w->Face<PW_AttackTime>()}})) {
      return false;
    }
  }
  // Because of the &&, Nominal is not advised when advising the master gain fails.
  return AdviseParameterSet(params_->MasterSet(kMasterGainSet), Face<PW_Gain>()) &&
         AdviseParameterSet(params_->MasterSet(kMasterNominalSet), Face<PW_NominalCtrl>());
}

bool QModule::CreateProcObjBuilder(Ref<IProcObjBuilder>* out) {
  return Gain::CreateProcObjBuilder(params_->GetChannelCount(), out);
}

bool QModule::SetParamWriter(IProcTableWriter* area, IProcTableWriter* second) {
  // A null area means second is the master gain word.
  if (!area) {
    master_ = second;
    return true;
  }
  int32_t channel = 0;
  IGainWriterX* writer = TakeNextWriter(&channel);
  // Returns false when TakeNextWriter gives no writer. channel is filled but not used here.
  return writer && writer->SetArea(area);
}

bool QModule::WriteTyped(PW_Gain*, const void* value, uint32_t size, int32_t) {
  float gain = 0.0f;
  return ReadParamWord(value, size, &gain) && WritePartWord(master_.get(), kMasterGainOffset, &gain);
}

bool QModule::WriteTyped(PW_NominalCtrl*, const void* value, uint32_t size, int32_t) {
  uint32_t on = 0;
  if (!ReadParamWord(value, size, &on)) return false;
  // Any nonzero word turns Nominal on. Each writer then rewrites its word, and their results don't
  // change the return value.
  nominal_ = on != 0;
  for (const Ref<IGainWriterX>& writer : writers_) writer->WriteNominalState();
  return true;
}

bool CreateQModule(const char* name, ParamAndMeter* params, IOutputTerminal* output, Ref<IQuantizedModule>* out) {
  return CreateObject<RCObject2Ex<QModule, QModule::Setup>>(QModule::Setup{params, output}, out, name ? name : "");
}

bool CreateProcObjBuilder(int32_t channels, Ref<IProcObjBuilder>* out) {
  return CreatePartProcObjBuilder<Part>(channels, out);
}

bool Part::AllocateBlock(IQuantizedModule* member, int32_t n, IProcTableAllocator* table,
                         IWorkMemoryAllocator* work) {
  Ref<IProcTableBuilder> block, params;
  // For n = 4 this gives a 52-byte block and a 100-byte parameter table.
  if (!AllocatePartBlock(table, BlockSizeFor(n), kRoutine, n, TableSizeFor(n), &block, &params)) return false;
  // The three link words and A1 .. An follow one another, as the terminals do.
  Ref<IProcTableBuilder> inputs, outputs;
  // The inputs view spans the link words and A1 .. An. The outputs view is the 8 bytes at 28 + 4n.
  if (!block->GetSubBuilder(kLinkInputOffset, kLinkWordsSize + 4 * n, &inputs) ||
      !block->GetSubBuilder(kFirstInputOffset + 4 * n, kOutputSize, &outputs) ||
      !member->BindTerminalMemory(work, inputs.get(), outputs.get())) {
    WriteLog("Can't allocate Terminals' memory\n");
    return false;
  }
  // Each channel gets a 24-byte area. The work area is 4n + 4 bytes, which is 20 for four
  // channels.
  return HandOverAreas(member, params.get(), n, kAreaSize) &&
         TakeWorkArea(block.get(), work, WorkAreaFor(n), "AutoMicMixerS(Gain)", "AutoMicMixerS");
}

}  // namespace AutoMicMixerS::Gain
