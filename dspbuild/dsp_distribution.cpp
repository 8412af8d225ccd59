#include "dspbuild/dsp_distribution.h"

#include <algorithm>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "dspbuild/interdsp_link.h"
#include "dspbuild/module_interfaces.h"
#include "dspbuild/proc_obj_builder.h"
#include "dspbuild/procedure_object.h"
#include "dspbuild/terminal_walk.h"
#include "config/trace_log.h"

namespace {

constexpr int32_t kInputModuleType = 1;
constexpr int32_t kOutputModuleType = 65;
// Processing-time targets of the DSPs before the last one, tried in turn
// while the last DSP is left with more than it can run.
constexpr uint32_t kDspLoadSteps[] = {16120, 17127, 18135, 19142, 20150};
// The link routine carries at most this many signals across one cut.
constexpr size_t kMaxCrossingOutputs = 64;
// Every DSP program needs this much work memory of its own.
constexpr uint32_t kDspOverheadWork = 16;

void AddFigures(ResourceFigures* to, const ResourceFigures& figures) {
  to->time += figures.time;
  to->delay += figures.delay;
  to->work += figures.work;
}

ResourceFigures FiguresOf(IProcedureObj* object) {
  ResourceFigures figures;
  if (!object->GetResources(&figures.time, &figures.delay, &figures.work)) figures = {};
  return figures;
}

struct TotalizerSpan {
  size_t start = 0;  // the modules [start, end) of the sorted sequence
  size_t end = 0;
  Ref<IProcedureObj> object;
  ResourceFigures figures;
  // All earlier spans but those of the DSP input and output modules.
  ResourceFigures cumulative;
};

// The sequence cut into the procedure objects the builders make when each
// takes as many modules as it accepts.
class Totalizer {
 public:
  explicit Totalizer(std::span<IQuantizedModule* const> modules) : modules_(modules) {}
  virtual ~Totalizer() = default;

  bool Init(uint32_t dspCount) {
    dspCount_ = dspCount;
    ResourceFigures cumulative;
    for (size_t position = 0; position < modules_.size();) {
      IQuantizedModule* module = modules_[position];
      int32_t type = module->GetType();
      Ref<IProcObjBuilder> builder;
      if (!module->CreateProcObjBuilder(&builder) || !builder) return false;
      size_t end = position;
      while (end < modules_.size() && builder->AddModule(modules_[end])) ++end;
      // A builder that refuses the module it came from would leave the
      // module out of every span.
      if (end == position) return false;
      Ref<IProcedureObj> object;
      if (!builder->Build(&object) || !object) return false;
      TotalizerSpan& span = spans_.emplace_back();
      span.start = position;
      span.end = end;
      span.object = object;
      span.figures = FiguresOf(object.get());
      span.cumulative = cumulative;
      if (type != kInputModuleType && type != kOutputModuleType) AddFigures(&cumulative, span.figures);
      position = end;
    }
    processingTotal_ = cumulative.time;
    target_ = processingTotal_ / dspCount_;
    RaiseTarget();
    return true;
  }

  bool RaiseTarget() { return RaiseDspLoadTarget(&target_); }

  const std::vector<TotalizerSpan>& Spans() const { return spans_; }
  std::span<IQuantizedModule* const> Modules() const { return modules_; }
  uint32_t ProcessingTotal() const { return processingTotal_; }
  uint32_t DspCount() const { return dspCount_; }
  uint32_t Target() const { return target_; }

  size_t SpanOf(size_t position) const {
    auto it = std::upper_bound(spans_.begin(), spans_.end(), position,
                               [](size_t p, const TotalizerSpan& s) { return p < s.start; });
    return static_cast<size_t>(it - spans_.begin()) - 1;
  }

 private:
  std::span<IQuantizedModule* const> modules_;
  std::vector<TotalizerSpan> spans_;
  uint32_t processingTotal_ = 0;
  uint32_t dspCount_ = 1;
  uint32_t target_ = 0;
};

// A place in the sorted sequence: on a module, or at the end.
class PartitionCursor {
 public:
  explicit PartitionCursor(const Totalizer* totalizer) : t_(totalizer) {}

  size_t Position() const { return position_; }
  bool AtEnd() const { return position_ >= t_->Modules().size(); }

  void SetToSpan(size_t span) {
    const auto& spans = t_->Spans();
    position_ = span < spans.size() ? spans[span].start : t_->Modules().size();
  }
  void SetToPosition(size_t position) { position_ = std::min(position, t_->Modules().size()); }
  void SetToEnd() { position_ = t_->Modules().size(); }

  // To the first module of the next span. The last span is kept for the
  // last DSP.
  bool MoveSpan(bool lastDsp) {
    if (AtEnd()) return false;
    size_t span = t_->SpanOf(position_);
    if (!lastDsp && span + 1 == t_->Spans().size()) return false;
    SetToSpan(span + 1);
    return true;
  }

  // One module back, never before start and never into the first span,
  // which always stays with the first DSP.
  bool MoveModuleBack(const PartitionCursor& start) {
    const auto& spans = t_->Spans();
    if (spans.empty() || position_ == 0) return false;
    if (position_ == spans.front().end) return false;
    if (position_ - 1 < start.position_) return false;
    --position_;
    return true;
  }

  // The processing time of everything before the cursor's span.
  uint32_t CumulativeTime() const {
    if (AtEnd()) return t_->ProcessingTotal();
    return t_->Spans()[t_->SpanOf(position_)].cumulative.time;
  }

 private:
  const Totalizer* t_;
  size_t position_ = 0;
};

// The procedure objects placed on one DSP and what they need.
struct DspLoad {
  std::vector<Ref<IProcedureObj>> objects;
  ResourceFigures figures;
  bool mayGrow = true;
  uint32_t target = 0;

  void Clear() {
    objects.clear();
    figures = {};
  }
  void Add(IProcedureObj* object) {
    objects.emplace_back(object);
    AddFigures(&figures, FiguresOf(object));
  }
};

// What one pass leaves for each DSP.
struct PlacedDsp {
  Ref<ProcedureObjCollection> collection;
  Ref<MInterconnectOutput::IProcedureObjBuilder> sending;  // null for the last DSP
  Ref<MInterconnectInput::IProcedureObjBuilder> receiving;
  ResourceFigures figures;
};

struct CrossingOutput {
  Ref<IOutputTerminal> output;
  std::vector<Ref<IInputTerminal>> inputs;  // those fed on a later DSP
};

// FillDsp's answers.
enum FillCode { kFillFailed = -1, kFillFits = 0, kFillGrow = 1, kFillShrink = 4 };

// Cuts one pass: fills the DSPs one after another from the start of the
// sequence.
class DspPartition {
 public:
  explicit DspPartition(const Totalizer* totalizer) : t_(totalizer), start_(totalizer), end_(totalizer) {
    start_.SetToSpan(0);
    end_.SetToSpan(1);
  }

  // One pass over all DSPs. over is set when a DSP needs more time than it
  // has.
  bool Run(std::vector<PlacedDsp>* placed, ResourceFigures* totals, bool* over) {
    placed->clear();
    *totals = {};
    *over = false;
    const uint32_t count = t_->DspCount();
    for (dsp_ = 0; dsp_ < count; ++dsp_) {
      last_ = dsp_ + 1 == count;
      load_ = DspLoad{};
      load_.target = t_->Target();
      sending_ = nullptr;
      receiving_ = nullptr;
      PlaceInitialCut();
      if (!FitDsp()) return false;
      PlacedDsp& done = placed->emplace_back();
      if (!FinishDsp(&done.collection)) return false;
      done.sending = sending_;
      done.receiving = receiving_;
      done.figures = load_.figures;
      if (done.figures.time > kDspLimits.time) *over = true;
      AddFigures(totals, done.figures);
      if (last_) break;
      incoming_ = nullptr;
      incomingOutputs_ = nullptr;
      if (!receiving_->GetProcedureObj(&incoming_) || !incoming_) return false;
      if (!incoming_->EnumOutputTerminals(&incomingOutputs_) || !incomingOutputs_) return false;
      start_ = end_;
    }
    return true;
  }

 private:
  void PlaceInitialCut() {
    if (last_) {
      end_.SetToEnd();
      return;
    }
    const uint32_t boundary = (dsp_ + 1) * t_->ProcessingTotal() / t_->DspCount();
    while (end_.CumulativeTime() < boundary) {
      if (!end_.MoveSpan(false)) break;
    }
  }

  bool FitDsp() {
    for (;;) {
      load_.Clear();
      int code = FillDsp();
      const bool filled = code == kFillFits;
      if (filled) code = CheckLimits();
      switch (code) {
        case kFillFits:
          return true;
        case kFillGrow:
          if (!end_.MoveSpan(last_)) {
            if (!load_.mayGrow) return Unfit(TooManyCrossing().c_str(), "move on");
            load_.mayGrow = false;
          }
          break;
        case kFillShrink:
          // A part that cannot shrink any further (the first DSP keeps at
          // least the first span) still runs when it is only above the
          // target, not above what the DSP has: keep it as filled.
          if (!end_.MoveModuleBack(start_)) {
            if (filled && WithinDspLimits(load_.figures)) return true;
            const std::string over = filled ? OverLimit() : TooManyCrossing();
            return Unfit(over.c_str(), "move back");
          }
          break;
        default:
          WriteLog("Cannot fit DSP%u: its procedure objects or links cannot be made.\n",
                   static_cast<unsigned>(dsp_ + 1));
          return false;
      }
    }
  }

  static bool WithinDspLimits(const ResourceFigures& f) {
    return f.time <= kDspLimits.time && f.delay <= kDspLimits.delay && f.work <= kDspLimits.work;
  }

  // Names the DSP that could not be filled, what it is over and the move
  // of its cut that was refused; always false.
  bool Unfit(const char* over, const char* move) {
    WriteLog("Cannot fit DSP%u: %s, and the cut after it cannot %s.\n", static_cast<unsigned>(dsp_ + 1), over, move);
    return false;
  }

  // The first limit the DSP's part is over, in the order they are checked.
  std::string OverLimit() const {
    const ResourceFigures& f = load_.figures;
    char text[96];
    if (f.work > kDspLimits.work) {
      std::snprintf(text, sizeof text, "work memory of %u bytes is over its %u", f.work, kDspLimits.work);
    } else if (f.delay > kDspLimits.delay) {
      std::snprintf(text, sizeof text, "delay memory of %u bytes is over its %u", f.delay, kDspLimits.delay);
    } else {
      std::snprintf(text, sizeof text, "processing time of %u ns is over its %u", f.time, kDspLimits.time);
    }
    return text;
  }

  std::string TooManyCrossing() const {
    char text[96];
    std::snprintf(text, sizeof text, "%zu signals would cross to the next DSP (at most %zu)", crossingCount_,
                  kMaxCrossingOutputs);
    return text;
  }

  int CheckLimits() {
    const ResourceFigures& f = load_.figures;
    if (f.work > kDspLimits.work || f.delay > kDspLimits.delay || f.time > load_.target) {
      load_.mayGrow = false;
      if (!last_) return kFillShrink;
    }
    return kFillFits;
  }

  int FillDsp() {
    if (incoming_) load_.Add(incoming_.get());
    const auto& spans = t_->Spans();
    auto modules = t_->Modules();
    size_t position = start_.Position();
    while (position < end_.Position()) {
      const TotalizerSpan& span = spans[t_->SpanOf(position)];
      const size_t endPosition = end_.Position();
      const size_t limit = endPosition >= span.start && endPosition < span.end ? endPosition : span.end;
      if (position == span.start && limit == span.end) {
        load_.Add(span.object.get());
        position = span.end;
        continue;
      }
      // The cut runs through this span: its modules up to the cut (or from
      // the cut) become an object of their own.
      const ResourceFigures room{kDspLimits.time - load_.figures.time, kDspLimits.delay - load_.figures.delay,
                                 kDspLimits.work - load_.figures.work};
      Ref<IProcObjBuilder> builder;
      if (!modules[position]->CreateProcObjBuilder(&builder) || !builder) return kFillFailed;
      const size_t first = position;
      bool cut = false;
      while (position < limit) {
        // A refused module starts the next object rather than being lost.
        if (!builder->AddModule(modules[position])) {
          if (position == first) return kFillFailed;
          break;
        }
        ++position;
        ResourceFigures so_far;
        builder->GetResources(&so_far.time, &so_far.delay, &so_far.work);
        if (!last_ && (so_far.time >= room.time || so_far.delay >= room.delay || so_far.work >= room.work)) {
          end_.SetToPosition(position);
          cut = true;
          break;
        }
      }
      Ref<IProcedureObj> object;
      if (!builder->Build(&object) || !object) return kFillFailed;
      load_.Add(object.get());
      if (cut) break;
    }
    load_.figures.work += kDspOverheadWork;
    if (last_) return kFillFits;

    std::vector<CrossingOutput> crossing;
    if (!CollectCrossingOutputs(&crossing)) return kFillFailed;
    crossingCount_ = crossing.size();
    if (crossing.size() > kMaxCrossingOutputs) return load_.mayGrow ? kFillGrow : kFillShrink;
    return CreateInterconnects(crossing);
  }

  // The outputs placed up to this DSP that feed inputs placed after it.
  bool CollectCrossingOutputs(std::vector<CrossingOutput>* crossing) {
    dspInputs_ = cumulativeInputs_;
    for (const Ref<IProcedureObj>& object : load_.objects) {
      Ref<IEnumInputTerminal> inputs;
      if (!object->EnumInputTerminals(&inputs) || !inputs) continue;
      ForEachTerminal(inputs.get(), [&](IInputTerminal* input) {
        dspInputs_.insert(input);
        return true;
      });
    }
    for (const Ref<IProcedureObj>& object : load_.objects) {
      Ref<IEnumOutputTerminal> outputs;
      if (!object->EnumOutputTerminals(&outputs) || !outputs) continue;
      ForEachTerminal(outputs.get(), [&](IOutputTerminal* output) {
        Ref<IEnumInputTerminal> connected;
        if (!output->EnumConnectedInputs(&connected) || !connected) return true;
        CrossingOutput record;
        ForEachTerminal(connected.get(), [&](IInputTerminal* input) {
          if (!dspInputs_.count(input)) record.inputs.emplace_back(input);
          return true;
        });
        if (!record.inputs.empty()) {
          record.output = output;
          crossing->push_back(std::move(record));
        }
        return true;
      });
    }
    return true;
  }

  int CreateInterconnects(const std::vector<CrossingOutput>& crossing) {
    std::vector<Ref<IReplaceTerminal>> reroutes;
    unsigned link = 0;
    for (const CrossingOutput& record : crossing) {
      ++link;
      char inputName[48];
      char proxyName[48];
      std::snprintf(inputName, sizeof inputName, "Interconnect%u%%OUT%u", dsp_ + 1, link);
      std::snprintf(proxyName, sizeof proxyName, "Interconnect%u%%IN%u", dsp_ + 2, link);
      Ref<IEnumInputTerminal> inputs;
      if (!CreateEnumerator<IInputTerminal>(record.inputs.begin(), record.inputs.end(), &inputs)) {
        return kFillFailed;
      }
      Ref<IReplaceTerminal> reroute;
      if (!record.output->SplitForInterconnect(inputs.get(), inputName, proxyName, &reroute) || !reroute) {
        return kFillFailed;
      }
      reroutes.push_back(std::move(reroute));
    }
    Ref<MInterconnectOutput::IProcedureObjBuilder> sending;
    Ref<MInterconnectInput::IProcedureObjBuilder> receiving;
    if (!CreateInterconnectOutput(reroutes, &sending) || !CreateInterconnectInput(reroutes, &receiving)) {
      return kFillFailed;
    }
    Ref<IProcedureObj> sendingObject;
    if (!sending->GetProcedureObj(&sendingObject) || !sendingObject) return kFillFailed;
    load_.Add(sendingObject.get());
    sending_ = std::move(sending);
    receiving_ = std::move(receiving);
    return kFillFits;
  }

  bool FinishDsp(Ref<ProcedureObjCollection>* out) {
    WriteLog("For DSP%d", static_cast<int>(dsp_ + 1));
    Ref<ProcedureObjCollection> collection;
    if (!CreateProcedureObjCollection(incomingOutputs_.get(), &collection)) return false;
    WriteLog(" [");
    bool first = true;
    for (const Ref<IProcedureObj>& object : load_.objects) {
      WriteLog(first ? " %s(%d)" : " : %s(%d)", object->GetName(), static_cast<int>(object->GetModuleCount()));
      first = false;
      if (!collection->Add(object.get())) return false;
    }
    WriteLog(" ]\n  processing time(estimate) : %.2f[us]\n", load_.figures.time / 1000.0);
    cumulativeInputs_ = dspInputs_;
    *out = std::move(collection);
    return true;
  }

  const Totalizer* t_;
  uint32_t dsp_ = 0;
  bool last_ = false;
  PartitionCursor start_;
  PartitionCursor end_;
  std::set<IInputTerminal*> cumulativeInputs_;  // inputs placed on the DSPs before this one
  std::set<IInputTerminal*> dspInputs_;         // the same with this DSP's
  Ref<IProcedureObj> incoming_;                 // the receiving link of the cut before this DSP
  Ref<IEnumOutputTerminal> incomingOutputs_;
  DspLoad load_;
  size_t crossingCount_ = 0;  // the signals the last fill found crossing the cut
  Ref<MInterconnectOutput::IProcedureObjBuilder> sending_;
  Ref<MInterconnectInput::IProcedureObjBuilder> receiving_;
};

}  // namespace

bool DistributeOverDsps(int32_t dspCount, std::span<IQuantizedModule* const> sorted, DspDistribution* out) {
  if (dspCount < 1 || static_cast<uint32_t>(dspCount) > kMaxDspCount) return false;
  const uint32_t count = static_cast<uint32_t>(dspCount);
  Totalizer totalizer(sorted);
  if (!totalizer.Init(count)) {
    WriteLog("Error @ Totalizer::Init()\n");
    return false;
  }

  std::vector<PlacedDsp> placed;
  ResourceFigures totals;
  for (;;) {
    bool over = false;
    DspPartition partition(&totalizer);
    if (!partition.Run(&placed, &totals, &over)) return false;
    if (!over || !totalizer.RaiseTarget()) break;
  }

  // Only now is any join touched: the passes before only prepared reroutes.
  for (uint32_t dsp = 0; dsp < count; ++dsp) {
    WriteLog("Replacing proxy terminals for inter-connection [DSP=%u]\n", static_cast<unsigned>(dsp + 1));
    if (dsp + 1 == count) break;
    if (!placed[dsp].sending->ApplyReroutes() || !placed[dsp].receiving->ApplyReroutes()) return false;
  }

  const ResourceFigures capacity{count * kDspLimits.time, count * kDspLimits.delay, count * kDspLimits.work};
  // A design that does not fit has its excess on the last DSP; reporting
  // that DSP's figure on top of the others' capacity shows the overflow.
  const ResourceFigures& lastDsp = placed.back().figures;
  auto exceeds = [&](uint32_t ResourceFigures::*figure) {
    return std::any_of(placed.begin(), placed.end(),
                       [&](const PlacedDsp& d) { return d.figures.*figure > kDspLimits.*figure; });
  };
  if (exceeds(&ResourceFigures::time)) totals.time = lastDsp.time + capacity.time - kDspLimits.time;
  if (exceeds(&ResourceFigures::delay)) totals.delay = lastDsp.delay + capacity.delay - kDspLimits.delay;
  if (exceeds(&ResourceFigures::work)) totals.work = lastDsp.work + capacity.work - kDspLimits.work;

  for (uint32_t dsp = 0; dsp < kMaxDspCount; ++dsp) {
    out->collections[dsp] = dsp < placed.size() ? Ref<IProcedureObjCollection>(placed[dsp].collection.get())
                                                : Ref<IProcedureObjCollection>();
  }
  out->totals = totals;
  out->capacity = capacity;
  return true;
}

bool RaiseDspLoadTarget(uint32_t* target) {
  for (uint32_t step : kDspLoadSteps) {
    if (step > *target) {
      *target = step;
      return true;
    }
  }
  *target = kDspLimits.time;
  return false;
}
