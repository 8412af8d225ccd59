/*
 * Builds the automatic mic mixer's gate-control DSP part and keeps each channel's gate words up to
 * date. QModule::Init creates the input terminals, the three link outputs and one
 * GateControlWriter per channel. Each writer is bound to its channel's parameter sets. At
 * allocation Part::AllocateBlock lays out the block and hands each writer its 20-byte area through
 * QModule::SetParamWriter, in channel order, then passes on the NOM word. It also registers the
 * link words as meter 1. After that, a parameter write updates the writer's cached fields and
 * rebuilds the whole mode or threshold words it touches. Until a writer has its area, its writes
 * return false, because WritePartWord needs the area.
 */
#include "modules/dynamics/automicmixer/gate_control.h"

#include "config/trace_log.h"
#include "modules/dynamics/automicmixer/meter_info_proxy.h"

namespace AutoMicMixerS::GateControl {

namespace {

// In a channel's area.
constexpr int32_t kThresholdOffset = 0;
constexpr int32_t kReleaseThresholdOffset = 4;
constexpr int32_t kRmsAverageOffset = 8;
constexpr int32_t kModeOffset = 12;
constexpr int32_t kHoldTimeOffset = 16;
// Five 4-byte words per channel. HandOverAreas steps by this size, so channel c's area starts at 4
// + 20c in the parameter table.
constexpr int32_t kAreaSize = 20;

// In the parameter table, before the channels' areas.
constexpr int32_t kNomOffset = 0;

// In the block.
constexpr int32_t kFirstInputOffset = 16;

}  // namespace

bool GateControlWriter::SetMuteWriter(IParamWriter* writer) {
  muteWriter_ = writer;
  return true;
}

bool GateControlWriter::SetArea(IProcTableWriter* area) {
  area_ = area;
  return true;
}

// The word is rebuilt from the cached fields on every call, so flags set by different parameters
// combine. For example, kPushToTalk with the switch on and priority on gives 0x1 | 0x4 = 0x5. The
// push-to-talk switch has no effect in any other detect mode.
uint32_t GateControlWriter::ModeWord() const {
  uint32_t word = 0;
  if (detectMode_ == kForced || (detectMode_ == kPushToTalk && pushToTalk_)) word |= kModeOn;
  if (detectMode_ == kThresholdWithLastOn) word |= kModeLastOn;
  if (priority_) word |= kModePriority;
  if (mute_) word |= kModeMute;
  return word;
}

bool GateControlWriter::WriteModeWord() {
  const uint32_t word = ModeWord();
  return WritePartWord(area_.get(), kModeOffset, &word);
}

// The DSP gets squared values: the open word is T x T and the release word is (T / H) x (T / H).
// For example, T = 0.1 and H = 2 give 0.01 and 0.0025. In non-threshold modes both words become
// 2^31 squared.
bool GateControlWriter::WriteThresholdWords() {
  float t = threshold_;
  // A hysteresis of 0 or less falls back to 1, so the division never uses zero or a negative
  // value.
  float h = hysterysis_ > 0.0f ? hysterysis_ : 1.0f;
  if (detectMode_ != kThreshold && detectMode_ != kThresholdWithLastOn) {
    t = kIgnoredThreshold;
    h = 1.0f;
  }
  const float q = t / h;
  const float open = t * t;
  const float release = q * q;
  // Both writes run before their results are combined, so a failed first write does not skip the
  // second.
  const bool first = WritePartWord(area_.get(), kThresholdOffset, &open);
  const bool second = WritePartWord(area_.get(), kReleaseThresholdOffset, &release);
  return first && second;
}

// Any nonzero word turns priority on. Only the mode word depends on it.
bool GateControlWriter::WriteTyped(PW_Priority*, const void* value, uint32_t size, int32_t) {
  uint32_t on = 0;
  if (!ReadParamWord(value, size, &on)) return false;
  priority_ = on != 0;
  return WriteModeWord();
}

// The detect mode decides both the mode bits and whether the real threshold or kIgnoredThreshold
// is used, so both words are rewritten.
bool GateControlWriter::WriteTyped(PW_DetectMode*, const void* value, uint32_t size, int32_t) {
  if (!ReadParamWord(value, size, &detectMode_)) return false;
  const bool mode = WriteModeWord();
  const bool thresholds = WriteThresholdWords();
  return mode && thresholds;
}

bool GateControlWriter::WriteTyped(PW_Threshold*, const void* value, uint32_t size, int32_t) {
  return ReadParamWord(value, size, &threshold_) && WriteThresholdWords();
}

// HoldTime is passed to its word as raw bits, without conversion or caching.
bool GateControlWriter::WriteTyped(PW_HoldTime*, const void* value, uint32_t size, int32_t) {
  uint32_t bits = 0;
  return ReadParamWord(value, size, &bits) && WritePartWord(area_.get(), kHoldTimeOffset, &bits);
}

// RmsAverage is read as a float and written unchanged. It is not cached, so no other write
// rewrites it.
bool GateControlWriter::WriteTyped(PW_RmsAverage*, const void* value, uint32_t size, int32_t) {
  float average = 0.0f;
  return ReadParamWord(value, size, &average) && WritePartWord(area_.get(), kRmsAverageOffset, &average);
}

bool GateControlWriter::WriteTyped(PW_Hysterysis*, const void* value, uint32_t size, int32_t) {
  return ReadParamWord(value, size, &hysterysis_) && WriteThresholdWords();
}

bool GateControlWriter::WriteTyped(PW_PushToTalk*, const void* value, uint32_t size, int32_t) {
  uint32_t on = 0;
  if (!ReadParamWord(value, size, &on)) return false;
  pushToTalk_ = on != 0;
  return WriteModeWord();
}

// Muting drives two things: the channel's mute selector and the mute bit of the mode word.
bool GateControlWriter::WriteTyped(PW_Mute*, const void* value, uint32_t size, int32_t) {
  uint32_t on = 0;
  if (!ReadParamWord(value, size, &on)) return false;
  mute_ = on != 0;
  // 0 passes the selector's connected input, 1 its unconnected one.
  const uint32_t selection = mute_ ? 1u : 0u;
  const bool selected = muteWriter_ && muteWriter_->Write(&selection, sizeof selection, 0);
  const bool mode = WriteModeWord();
  // The result is true when either write landed. So a channel without a mute writer still succeeds
  // once its area is set.
  return selected || mode;
}

// The meter setup must be present. Terminals are added before the writers, and each writer is
// created with its channel index c.
bool QModule::Init(const Setup& setup) {
  if (!setup.meterSetup || !InitPart(setup.params)) return false;
  meterSetup_ = setup.meterSetup;
  const int32_t channels = params_->GetChannelCount();
  if (!CreateInputTerminals(channels)) return false;
  for (const char* link : kLinkTerminalNames) {
    if (!AddNewOutputTerminal(link)) return false;
  }
  for (int32_t c = 0; c < channels; ++c) {
    Ref<IGateControlWriteSetup> made;
    if (!CreateObject<RCObject2Ex<GateControlWriter>>(NullStruct{}, &made, c)) return false;
    // The writer is made through its setup interface, then cast back to reach the per-parameter
    // faces that AddWriter binds to the channel's sets.
    auto* w = static_cast<GateControlWriter*>(made.get());
    if (!AddWriter(c, made, {{kPrioritySet, w->Face<PW_Priority>()},
                             {kDetectModeSet, w->Face<PW_DetectMode>()},
                             {kThresholdSet, w->Face<PW_Threshold>()},
                             {kHoldTimeSet, w->Face<PW_HoldTime>()},
                             {kRmsAverageSet, w->Face<PW_RmsAverage>()},
                             {kHysterysisSet, w->Face<PW_Hysterysis>()},
                             {kPushToTalkSet, w->Face<PW_PushToTalk>()},
                             {kMuteSet, w->Face<PW_Mute>()}})) {
      return false;
    }
  }
  // The master NOM set is advised to this module's own face, so NOM values reach
  // WriteTyped(PW_Nom*).
  return AdviseParameterSet(params_->MasterSet(kMasterNomSet), GetWriterFace());
}

bool QModule::CreateProcObjBuilder(Ref<IProcObjBuilder>* out) {
  return GateControl::CreateProcObjBuilder(params_->GetChannelCount(), out);
}

bool QModule::SetParamWriter(IProcTableWriter* area, IProcTableWriter* second) {
  // HandOverAreas passes a null area only for its last call, which carries the parameter table's
  // first word.
  if (!area) {
    nom_ = second;
    return true;
  }
  int32_t channel = 0;
  // TakeNextWriter yields the writers in creation order and reports the channel. The mute writer
  // looked up for that channel may be null.
  IGateControlWriteSetup* writer = TakeNextWriter(&channel);
  if (!writer) return false;
  writer->SetArea(area);
  writer->SetMuteWriter(params_->MuteWriterAt(channel));
  return true;
}

// Index 1 is kGateWords in the meter proxy, so the link words become the source of the gate
// states.
bool QModule::SetMeterInfo(IMeterInfo* info) { return meterSetup_->SetMeterInfo(1, info); }

bool QModule::WriteTyped(PW_Nom*, const void* value, uint32_t size, int32_t) {
  uint32_t nom = 0;
  if (!ReadParamWord(value, size, &nom)) return false;
  // The write result is ignored. The call is true whenever the value could be read.
  WritePartWord(nom_.get(), kNomOffset, &nom);
  return true;
}

void QModule::FinalRelease(IQuantizedModule* face) {
  // The writers are released before the base class finishes its own release.
  writers_.clear();
  QuantizeModule::FinalRelease(face);
}

bool CreateQModule(const char* name, ParamAndMeter* params, IMeterInfoSetup* meterSetup, Ref<IQuantizedModule>* out) {
  // A null name is replaced by an empty string.
  return CreateObject<RCObject2Ex<QModule, QModule::Setup>>(QModule::Setup{params, meterSetup}, out,
                                                            name ? name : "");
}

bool CreateProcObjBuilder(int32_t channels, Ref<IProcObjBuilder>* out) {
  return CreatePartProcObjBuilder<Part>(channels, out);
}

// Example for n = 4: the block is 60 bytes, inputs sit at 16..31 and outputs start at 32. The
// outputs run for 16 + 12 = 28 bytes and so reach the block's end. The parameter table is 84 bytes
// and the work area 44.
bool Part::AllocateBlock(IQuantizedModule* member, int32_t n, IProcTableAllocator* table,
                         IWorkMemoryAllocator* work) {
  Ref<IProcTableBuilder> block, params;
  if (!AllocatePartBlock(table, BlockSizeFor(n), kRoutine, n, TableSizeFor(n), &block, &params)) return false;
  // The outputs start right after the n input words. They cover the three link words and the n
  // words that follow.
  const int32_t outputOffset = kFirstInputOffset + 4 * n;
  Ref<IProcTableBuilder> inputs, outputs;
  if (!block->GetSubBuilder(kFirstInputOffset, 4 * n, &inputs) ||
      !block->GetSubBuilder(outputOffset, 4 * n + kLinkWordsSize, &outputs) ||
      !member->BindTerminalMemory(work, inputs.get(), outputs.get())) {
    WriteLog("Can't allocate Terminals' memory\n");
    return false;
  }
  // This runs after the terminals are bound. It gives each writer its area and then gives the NOM
  // word to nom_.
  if (!HandOverAreas(member, params.get(), n, kAreaSize)) return false;
  Ref<IMeterInfo> gateWords;
  // The meter sees only the 12 link bytes at the start of the outputs.
  if (!block->CreateMeterInfo(kMeterType, outputOffset, kLinkWordsSize, &gateWords) || !gateWords) return false;
  member->SetMeterInfo(gateWords.get());
  return TakeWorkArea(block.get(), work, WorkAreaFor(n), "AutoMicMixerS(GateControl)", "AutoMicMixerS(GateControl)");
}

}  // namespace AutoMicMixerS::GateControl
