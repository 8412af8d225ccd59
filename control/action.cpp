/*
 * Keeps an action's feedback sinks as references in attach order and hands feedback to each of
 * them; also makes ActionDummy, which answers every call with a fixed result.
 */
#include "control/action.h"

#include <algorithm>
#include <new>

bool Action::AttachFeedbackSink(IFeedbackToEventSource* sink, bool attach) {
  // Null is never stored, so detaching null finds nothing and gives false.
  auto found = std::find(sinks_.begin(), sinks_.end(), sink);
  if (!attach) {
    if (found == sinks_.end()) return false;
    sinks_.erase(found);
    return true;
  }
  // Attaching null or a sink that is already attached changes nothing and gives true.
  if (!sink || found != sinks_.end()) return true;
  try {
    sinks_.emplace_back(sink);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

void Action::PassFeedbackValue(IFeedbackValue* value) {
  std::vector<Ref<IFeedbackToEventSource>> sinks = sinks_;
  for (const Ref<IFeedbackToEventSource>& sink : sinks) sink->OnFeedbackValue(value);
}

void Action::PassFeedbackMessage(IFeedbackMessage* message) {
  std::vector<Ref<IFeedbackToEventSource>> sinks = sinks_;
  for (const Ref<IFeedbackToEventSource>& sink : sinks) sink->OnFeedbackMessage(message);
}

namespace {

class ActionDummy : public RCObjectRootEx<RCObjectSingleThreadModel>, public IAction {
 public:
  virtual ~ActionDummy() = default;

  bool AttachFeedbackSink(IFeedbackToEventSource*, bool) override { return true; }
  bool Perform(IPUIValue*, int32_t) override { return true; }
  bool IsSelector() override { return false; }
  bool QueryChangeListeners(Ref<IUnknown>*) override { return false; }
  bool Execute(int32_t) override { return false; }
  bool Update(int32_t) override { return false; }
  bool QueryListenerObject(Ref<IUnknown>*) override { return false; }
};

}  // namespace

bool CreateActionDummy(Ref<IAction>* out) {
  // A fresh ActionDummy; its AttachFeedbackSink gives true without keeping the sink.
  return CreateObject<RCObject2<ActionDummy>>(NullStruct{}, out);
}
