#include <algorithm>
#include <cstdint>
#include <limits>
#include <new>

#include "config/trace_log.h"
#include "control/enabled_state.h"
#include "control/message_formatter.h"
#include "control/message_list.h"
#include "control/qex_event.h"
#include "control/ref_list.h"

namespace {

// The value every text message of a group carries.
constexpr int32_t kTextMessageValue = 2;

// A group holds its events while each event reports to the group's generator
// face, so the group face has a final release that lets the events go.
// GroupFace is the group interface the object hands out.
template <class GroupFace>
class QexEventGroupBase
    : public RCObjectRootEx<RCObjectSingleThreadModel>,
      public InterfaceImplWithFinalRelease<RCObjectSingleThreadModel, GroupFace>,
      public InterfaceImpl<IFeedbackToEventGenerator> {
 public:
  QexEventGroupBase(IFeedbackToEventGenerator* generator, IMessageList* list)
      : generator_(generator), list_(list) {}

  void FinalRelease(GroupFace*) override { ReleaseAll(&events_); }

  bool Fire(int32_t a, int32_t b, int32_t origin) override {
    if (!state_.IsEnabled()) return false;
    return AnyOfCopy(events_, [&](IQexEventSource* event) { return event->Fire(a, b, origin); });
  }

  void Reserved(int32_t) override {}

  bool IsEnabled() override { return state_.IsEnabled(); }

  bool SetMessageList(IMessageList* list) override {
    if (!state_.IsEnabled()) return false;
    list_ = list;
    return SendItemText();
  }

  bool Execute(int32_t flags) override {
    if (!state_.IsEnabled()) return false;
    return AnyOfCopy(events_, [&](IQexEventSource* event) { return event->Execute(flags); });
  }

  bool Update(int32_t token) override {
    state_.Update(token);
    AnyOfCopy(events_, [&](IQexEventSource* event) { return event->Update(token); });
    return true;
  }

  bool OnFeedbackValue(int32_t value, int32_t kind, int32_t code) override {
    if (!state_.IsEnabled() || !generator_) return false;
    return generator_->OnFeedbackValue(value, kind, code);
  }

  // A title from an event becomes the name of the control's current item.
  bool OnFeedbackMessage(IFeedbackMessage* message, int32_t code) override {
    if (!state_.IsEnabled() || !generator_) return false;
    Ref<IFeedbackMessage> relayed(message);
    Ref<IMessageFormatter> item;
    if (message && message->GetFormatter(nullptr) == 0 && MakeItemFormatter(&item)) {
      Ref<IFeedbackMessage> named;
      if (CreateFeedbackMessage(0, item.get(), message->GetValue(), &named)) relayed = named;
    }
    return generator_->OnFeedbackMessage(relayed.get(), code);
  }

  bool GetSecondStageSource(Ref<IQexEventSource>* out) override {
    return generator_ && generator_->GetSecondStageSource(out);
  }

  bool RelayNumber(int32_t number) override {
    if (!state_.IsEnabled() || !generator_) return false;
    return generator_->RelayNumber(number);
  }

  bool OnKnobLimit(int32_t) override { return false; }

  bool RelaySignal() override { return generator_ && generator_->RelaySignal(); }

  // A group that is switched off clears what the control shows: an empty
  // text, a zero value and the signal, while it still relays. One that is
  // switched on shows its item.
  bool OnStateChanged(bool enabled, int32_t token) override {
    const bool wasEnabled = state_.IsEnabled();
    if (wasEnabled && !enabled) {
      Ref<IMessageFormatter> empty;
      if (CreateMessageFormatterText("", &empty)) SendText(empty.get(), kCodeGroupDisabled);
      OnFeedbackValue(0, 1, kCodeGroupDisabled);
      if (generator_) generator_->RelaySignal();
    }
    state_.Set(enabled, token);
    const bool answer = generator_ && generator_->OnStateChanged(enabled, token);
    if (!wasEnabled && enabled) SendItemText();
    return answer;
  }

  // The formatter of the item the control stands on; false without a list.
  virtual bool MakeItemFormatter(Ref<IMessageFormatter>* out) {
    if (!list_) return false;
    return CreateMessageFormatterText2(list_.get(), 0, out);
  }

 protected:
  IFeedbackToEventGenerator* FeedbackFace() { return this; }
  IFeedbackToEventGenerator* Generator() const { return generator_.get(); }
  IMessageList* List() const { return list_.get(); }

  bool AddEvent(IQexEventSource* event) { return Append(&events_, event); }

  // True whether or not there was a text to send.
  bool SendItemText() {
    if (!state_.IsEnabled()) return false;
    Ref<IMessageFormatter> item;
    if (MakeItemFormatter(&item)) SendText(item.get(), kCodeGroupItemText);
    return true;
  }

  void SendText(IMessageFormatter* formatter, int32_t code) {
    Ref<IFeedbackMessage> message;
    if (!generator_ || !CreateFeedbackMessage(0, formatter, kTextMessageValue, &message)) return;
    generator_->OnFeedbackMessage(message.get(), code);
  }

 private:
  RefList<IQexEventSource> events_;
  Ref<IFeedbackToEventGenerator> generator_;
  EnabledState state_;
  Ref<IMessageList> list_;
};

// The groups of a pin mode: each event stands for the whole pin.
template <bool kAnalog>
class PinModeEventGroup : public QexEventGroupBase<IQexEventSourceGroup> {
 public:
  using QexEventGroupBase::QexEventGroupBase;

  bool CreateEvent(int32_t, IUnknown* target, Ref<IQexEventSource>* out) override {
    Ref<IQexEventSource> event;
    const bool made = kAnalog ? CreateQexAnalogEvent(FeedbackFace(), target, &event)
                              : CreateQexSimpleEvent(FeedbackFace(), target, &event);
    if (!made || !AddEvent(event.get())) return false;
    if (out) *out = std::move(event);
    return true;
  }

  bool IsAnalog() override { return kAnalog; }
};

using QexAnalogEventGroup = PinModeEventGroup<true>;
using QexSimpleEventGroup = PinModeEventGroup<false>;

// One select event per knob position. Turning selects the event of the new
// position, deselecting the previous one; a turn that cannot move (end of
// the range, no enabled event there) is reported as the knob's limit.
class KnobSelectEventGroup : public QexEventGroupBase<IKnobSelectEventGroup> {
 public:
  static constexpr int32_t kLastPosition = 127;
  // b of an absolute turn; any other b is a relative step.
  static constexpr int32_t kAbsolute = std::numeric_limits<int32_t>::min();

  using QexEventGroupBase::QexEventGroupBase;

  void FinalRelease(IKnobSelectEventGroup* face) override {
    selected_.Reset();
    ReleaseAll(&table_);
    QexEventGroupBase::FinalRelease(face);
  }

  // Positions outside 0..127 have no event.
  bool CreateEvent(int32_t index, IUnknown* target, Ref<IQexEventSource>* out) override {
    if (index < 0 || index > kLastPosition) return false;
    const auto at = static_cast<size_t>(index);
    try {
      if (table_.size() <= at) table_.resize(at + 1);
    } catch (const std::bad_alloc&) {
      return false;
    }
    if (!table_[at]) {
      Ref<IQexEventSource> event;
      if (!CreateQexSelectEvent(FeedbackFace(), index, target, &event)) return false;
      if (!AddEvent(event.get())) return false;
      table_[at] = event;
    }
    if (out) *out = table_[at];
    return true;
  }

  bool IsAnalog() override { return false; }

  bool Fire(int32_t a, int32_t b, int32_t origin) override {
    if (!IsEnabled()) return false;
    int32_t target = Clamp(b == kAbsolute ? a : static_cast<int64_t>(position_) + b);
    if (!Selectable(target)) target = position_;
    if (target == position_) {
      if (Generator()) Generator()->OnKnobLimit(position_);
      WriteLog("Knob limitation applied %u\n", static_cast<unsigned>(position_));
      return false;
    }
    const Ref<IQexEventSource> previous = selected_;
    if (previous) previous->Fire(0, 0, kOriginSelectionChange);
    position_ = target;
    selected_ = table_[static_cast<size_t>(target)];
    const Ref<IQexEventSource> now = selected_;
    return now->Fire(a, b, origin);
  }

  bool Reset() override {
    hold_ = false;
    if (position_ == -1) position_ = LastEntry();
    return Fire(position_, kAbsolute, 0);
  }

  // The name of the position the generator took.
  bool OnFeedbackValue(int32_t value, int32_t kind, int32_t code) override {
    if (!QexEventGroupBase::OnFeedbackValue(value, kind, code)) return false;
    Ref<IMessageFormatter> item;
    if (List() && CreateMessageFormatterText2(List(), value, &item)) {
      SendText(item.get(), kCodeGroupItemText);
    }
    return true;
  }

  bool OnFeedbackMessage(IFeedbackMessage* message, int32_t code) override {
    if (!IsEnabled() || !Generator()) return false;
    return Generator()->OnFeedbackMessage(message, code);
  }

  bool MakeItemFormatter(Ref<IMessageFormatter>* out) override {
    if (hold_ || !List()) return false;
    return CreateMessageFormatterText2(List(), position_, out);
  }

 private:
  int32_t LastEntry() const {
    return table_.empty() ? 0 : static_cast<int32_t>(table_.size()) - 1;
  }

  bool Selectable(int32_t position) const {
    const auto at = static_cast<size_t>(position);
    return at < table_.size() && table_[at] && table_[at]->IsEnabled();
  }

  // Into 0..127, then onto the table.
  int32_t Clamp(int64_t position) const {
    position = std::clamp<int64_t>(position, 0, kLastPosition);
    return static_cast<int32_t>(std::min<int64_t>(position, LastEntry()));
  }

  RefList<IQexEventSource> table_;
  Ref<IQexEventSource> selected_;
  int32_t position_ = -1;
  bool hold_ = false;
};

template <class Group, class Face>
bool MakeGroup(IFeedbackToEventGenerator* generator, IMessageList* list, Ref<Face>* out) {
  return CreateObject<RCObject2Ex<Group>>(NullStruct{}, out, generator, list);
}

}  // namespace

bool CreateQexAnalogEventGroup(IFeedbackToEventGenerator* generator, IMessageList* list,
                               Ref<IQexEventSourceGroup>* out) {
  return MakeGroup<QexAnalogEventGroup>(generator, list, out);
}

bool CreateQexSimpleEventGroup(IFeedbackToEventGenerator* generator, IMessageList* list,
                               Ref<IQexEventSourceGroup>* out) {
  return MakeGroup<QexSimpleEventGroup>(generator, list, out);
}

bool CreateKnobSelectEventGroup(IFeedbackToEventGenerator* generator, IMessageList* list,
                                Ref<IKnobSelectEventGroup>* out) {
  return MakeGroup<KnobSelectEventGroup>(generator, list, out);
}
