#include "control/link_table.h"

#include <cstdint>

#include "control/connected_actions.h"

namespace {

// The node's event source holds its action face and the linked actions hold
// its feedback face; the node lets its linked actions go when the table and
// the source have let it go.
class LinkTableNode
    : public RCObjectRootEx<RCObjectSingleThreadModel>,
      public InterfaceImplWithFinalRelease<RCObjectSingleThreadModel, ILinkTableNode, IAction>,
      public InterfaceImpl<IFeedbackToEventSource> {
 public:
  explicit LinkTableNode(int32_t ownerToken) : ownerToken_(ownerToken) {}

  void FinalRelease(ILinkTableNode*) override { linked_.ReleaseAll(); }

  bool ConnectTo(IQexEventSource* source) override {
    return source && source->Connect(static_cast<IAction*>(this));
  }

  bool AddLinkedAction(IAction* action) override {
    return linked_.Connect(action, static_cast<IFeedbackToEventSource*>(this));
  }

  bool SetEnabled(bool enabled) override {
    enabled_ = enabled;
    return sourceSink_ && sourceSink_->OnStateChanged(enabled, ownerToken_);
  }

  // The face the source holds.
  bool AttachFeedbackSink(IFeedbackToEventSource* sink, bool attach) override {
    sourceSink_ = attach ? sink : nullptr;
    return true;
  }
  bool Perform(IPUIValue*, int32_t) override { return true; }
  bool IsSelector() override { return false; }
  bool QueryChangeListeners(Ref<IUnknown>*) override { return false; }
  bool QueryListenerObject(Ref<IUnknown>*) override { return false; }

  bool Execute(int32_t flags) override {
    if (!enabled_) return false;
    return linked_.ExecuteAll(flags);
  }

  // Another owner took the source over.
  bool Update(int32_t token) override {
    if (!enabled_ || token == ownerToken_) return false;
    SetEnabled(false);
    return true;
  }

  // The face the linked actions hold.
  bool OnFeedbackValue(IFeedbackValue* value) override {
    return enabled_ && sourceSink_ && sourceSink_->OnFeedbackValue(value);
  }
  bool OnFeedbackMessage(IFeedbackMessage* message) override {
    return enabled_ && sourceSink_ && sourceSink_->OnFeedbackMessage(message);
  }
  bool OnStateChanged(bool, int32_t) override { return false; }

 private:
  Ref<IFeedbackToEventSource> sourceSink_;
  ConnectedActions linked_;
  bool enabled_ = false;
  const int32_t ownerToken_;
};

// Sources compare tokens, so a table's token must not be one that another
// table or owner uses: 0 belongs to the network card's activators.
int32_t NextTableToken() {
  static uint32_t last = 0;
  if (++last > static_cast<uint32_t>(INT32_MAX)) last = 1;
  return static_cast<int32_t>(last);
}

class LinkTableImpl : public RCObjectRootEx<RCObjectSingleThreadModel>, public ILinkTable {
 public:
  explicit LinkTableImpl(bool initialState)
      : initialState_(initialState), token_(NextTableToken()) {}
  virtual ~LinkTableImpl() = default;

  bool CreateNode(Ref<ILinkTableNode>* out) override { return CreateLinkTableNode(token_, out); }

  bool AddNode(ILinkTableNode* node) override { return node && Append(&nodes_, node); }

  bool SetEnabledAll(bool enabled) override {
    AnyOfCopy(nodes_, [&](ILinkTableNode* node) { return node->SetEnabled(enabled); });
    return true;
  }

  bool Reapply() override { return SetEnabledAll(initialState_); }

 private:
  const bool initialState_;
  const int32_t token_;
  RefList<ILinkTableNode> nodes_;
};

}  // namespace

bool CreateLinkTable(bool initialState, Ref<ILinkTable>* out) {
  return CreateObject<RCObject2<LinkTableImpl>>(NullStruct{}, out, initialState);
}

bool CreateLinkTableNode(int32_t ownerToken, Ref<ILinkTableNode>* out) {
  return CreateObject<RCObject2Ex<LinkTableNode>>(NullStruct{}, out, ownerToken);
}
