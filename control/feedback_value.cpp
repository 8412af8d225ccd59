/*
 * Builds the feedback objects that event sources pass around: fixed values (raw, list index or
 * analog), text messages with a kind, and a post-process step that links two objects. The three
 * value classes share FeedbackValueRoot for the kind. They differ in how GetValue turns what they
 * hold into a result: as stored, through a list mapper, or through an analog converter. Value and
 * message objects take their memory from per-class block pools sized for their RCObject2 wrappers.
 * Since the classes sit in an anonymous namespace, code outside this file can build them only
 * through the Create functions.
 */
#include "control/feedback_value.h"

#include <cstddef>

#include "config/block_pool.h"
#include "control/message_formatter.h"
#include "framework/rc_object.h"
#include "params/analog_conv.h"
#include "params/list_value_mapper.h"

namespace {

class FeedbackValueRoot : public RCObjectRootEx<RCObjectSingleThreadModel>,
                          public IFeedbackValue {
 public:
  // The kind is fixed at construction, and every subclass reports it unchanged.
  explicit FeedbackValueRoot(int32_t kind) : kind_(kind) {}
  virtual ~FeedbackValueRoot() = default;

  int32_t GetKind() override { return kind_; }

 private:
  const int32_t kind_;
};

class FeedbackValue_Raw : public FeedbackValueRoot {
 public:
  // Class-level operator new and delete send every allocation of the wrapped object to its own
  // pool; the size passed is that of the RCObject2 wrapper, which is what the pools below are
  // sized for.
  static void* operator new(std::size_t size);
  static void operator delete(void* block, std::size_t size);

  FeedbackValue_Raw(int32_t value, int32_t kind) : FeedbackValueRoot(kind), value_(value) {}

  int32_t GetValue(IUnknown*) override { return value_; }
  int32_t GetRawValue() override { return value_; }

 private:
  const int32_t value_;
};

class FeedbackValue_List : public FeedbackValueRoot {
 public:
  static void* operator new(std::size_t size);
  static void operator delete(void* block, std::size_t size);

  FeedbackValue_List(uint16_t index, int32_t kind, IListValueMapper* mapper)
      : FeedbackValueRoot(kind), index_(index), mapper_(mapper) {}

  // With a mapper, the index is mapped and the result cut to 16 bits; without one, the index
  // itself is the value. GetRawValue always gives the unmapped index.
  int32_t GetValue(IUnknown*) override {
    if (!mapper_) return index_;
    return static_cast<uint16_t>(mapper_->ToValue(index_));
  }
  int32_t GetRawValue() override { return index_; }

 private:
  const uint16_t index_;
  const Ref<IListValueMapper> mapper_;
};

class FeedbackValue_Analog : public FeedbackValueRoot {
 public:
  static void* operator new(std::size_t size);
  static void operator delete(void* block, std::size_t size);

  FeedbackValue_Analog(float value, int32_t kind, IAnalogConv* converter)
      : FeedbackValueRoot(kind), value_(value), converter_(converter) {}

  // Event sources pass their own converter as the context.
  int32_t GetValue(IUnknown* context) override {
    // The context is cast to an analog converter. If the value has its own converter, SelectHigher
    // chooses between it and the context; otherwise the context is used alone, and with neither
    // the result is 0.
    IAnalogConv* other = static_cast<IAnalogConv*>(context);
    IAnalogConv* c = converter_ ? converter_->SelectHigher(other) : other;
    if (!c) return 0;
    return c->ValueToStep(value_);
  }
  // Reports 0 as its raw value; only GetValue converts the stored float.
  int32_t GetRawValue() override { return 0; }

 private:
  const float value_;
  const Ref<IAnalogConv> converter_;
};

class FeedbackMessage : public RCObjectRootEx<RCObjectSingleThreadModel>,
                        public IFeedbackMessage {
 public:
  static void* operator new(std::size_t size);
  static void operator delete(void* block, std::size_t size);

  FeedbackMessage(int32_t kind, IMessageFormatter* formatter, int32_t value)
      : kind_(kind), formatter_(formatter), value_(value) {}
  virtual ~FeedbackMessage() = default;

  // The out-parameter may be null when only the kind is wanted.
  int32_t GetFormatter(Ref<IMessageFormatter>* formatter) override {
    if (formatter) *formatter = formatter_;
    return kind_;
  }
  int32_t GetValue() override { return value_; }

 private:
  const int32_t kind_;
  const Ref<IMessageFormatter> formatter_;
  const int32_t value_;
};

class FeedbackLinkAction : public RCObjectRootEx<RCObjectSingleThreadModel>, public IPostProcess {
 public:
  FeedbackLinkAction(IFeedbackLinkSource* first, IUnknown* second, IFeedbackLinkTarget* third)
      : first_(first), second_(second), third_(third) {}
  virtual ~FeedbackLinkAction() = default;

  // Links first and second through a link object that third makes and then accepts. It fails
  // without doing anything if first is already bound, and each step must succeed before the link
  // is offered to third; a failure after creation leaves the link unaccepted.
  bool Run() override {
    if (!first_ || !third_) return false;
    if (first_->IsBound()) return false;
    Ref<IFeedbackLinkObject> link;
    if (!third_->CreateLinkObject(&link) || !link) return false;
    if (!link->SetFirst(first_.get())) return false;
    if (!link->SetSecond(second_.get())) return false;
    return third_->AcceptLinkObject(link.get());
  }

 private:
  Ref<IFeedbackLinkSource> first_;
  Ref<IUnknown> second_;
  Ref<IFeedbackLinkTarget> third_;
};

using RawObject = RCObject2<FeedbackValue_Raw>;
using ListObject = RCObject2<FeedbackValue_List>;
using AnalogObject = RCObject2<FeedbackValue_Analog>;
using MessageObject = RCObject2<FeedbackMessage>;

// constinit forces the pools to be initialized at compile time, so they are ready before any
// dynamic initializer creates a value. There is one pool per wrapper size.
constinit BlockPool<sizeof(RawObject)> g_rawPool;
constinit BlockPool<sizeof(ListObject)> g_listPool;
constinit BlockPool<sizeof(AnalogObject)> g_analogPool;
constinit BlockPool<sizeof(MessageObject)> g_messagePool;

}  // namespace

void* FeedbackValue_Raw::operator new(std::size_t size) { return g_rawPool.Allocate(size); }
void FeedbackValue_Raw::operator delete(void* block, std::size_t size) {
  g_rawPool.Free(block, size);
}
void* FeedbackValue_List::operator new(std::size_t size) { return g_listPool.Allocate(size); }
void FeedbackValue_List::operator delete(void* block, std::size_t size) {
  g_listPool.Free(block, size);
}
void* FeedbackValue_Analog::operator new(std::size_t size) { return g_analogPool.Allocate(size); }
void FeedbackValue_Analog::operator delete(void* block, std::size_t size) {
  g_analogPool.Free(block, size);
}
void* FeedbackMessage::operator new(std::size_t size) { return g_messagePool.Allocate(size); }
void FeedbackMessage::operator delete(void* block, std::size_t size) {
  g_messagePool.Free(block, size);
}

bool CreateFeedbackValueRaw(int32_t value, int32_t kind, Ref<IFeedbackValue>* out) {
  return CreateObject<RawObject>(NullStruct{}, out, value, kind);
}

bool CreateFeedbackValueList(uint16_t index, int32_t kind, IListValueMapper* mapper,
                             Ref<IFeedbackValue>* out) {
  return CreateObject<ListObject>(NullStruct{}, out, index, kind, mapper);
}

bool CreateFeedbackValueAnalog(float value, int32_t kind, IAnalogConv* converter,
                               Ref<IFeedbackValue>* out) {
  return CreateObject<AnalogObject>(NullStruct{}, out, value, kind, converter);
}

bool CreateFeedbackMessage(int32_t kind, IMessageFormatter* formatter, int32_t value,
                           Ref<IFeedbackMessage>* out) {
  return CreateObject<MessageObject>(NullStruct{}, out, kind, formatter, value);
}

bool CreateFeedbackLinkAction(IFeedbackLinkSource* first, IUnknown* second,
                              IFeedbackLinkTarget* third, Ref<IPostProcess>* out) {
  // The link action has no pool and uses the default allocator.
  return CreateObject<RCObject2<FeedbackLinkAction>>(NullStruct{}, out, first, second, third);
}
