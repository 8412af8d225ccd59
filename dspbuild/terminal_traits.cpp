#include "dspbuild/terminal_traits.h"

#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace {

class TerminalSelectorTrait : public RCObjectRootEx<RCObjectSingleThreadModel>,
                              public InterfaceImpl2<IOutputGroupSelector, IOutputTerminalTrait> {
 public:
  // One input's face of the trait; it counts on the enclosing trait.
  class X_IInputTerminalTrait : public IInputTerminalTrait {
   public:
    X_IInputTerminalTrait(TerminalSelectorTrait* owner, int32_t index)
        : owner_(owner), index_(index) {}
    virtual ~X_IInputTerminalTrait() = default;

    HRESULT QueryInterface(const IID& iid, void** out) override {
      return static_cast<IOutputGroupSelector*>(owner_)->QueryInterface(iid, out);
    }
    uint32_t AddRef() override { return static_cast<uint32_t>(Counted()->InternalAddRef()); }
    uint32_t Release() override { return static_cast<uint32_t>(Counted()->InternalRelease()); }

    bool SetTerminal(IAssocOutputHolder* terminal) override {
      input_ = terminal;
      return true;
    }
    // A routing input has no address and takes no table word of its own.
    bool GetSourceAddress(IOutputTerminal*, int32_t*) override { return false; }
    bool SetWriter(IProcTableWriter*) override { return false; }
    // The selected input's source changed: what the routing output feeds
    // must read the new address.
    bool WriteSourceAddress(IOutputTerminal*) override {
      if (index_ != owner_->selected_) return false;
      return owner_->SolveOutput();
    }

    bool GetSource(Ref<IOutputTerminal>* out) { return input_ && input_->GetSource(out); }

   private:
    // The counting of the whole object, which frees it at zero.
    InterfaceImplBase* Counted() const { return owner_; }

    TerminalSelectorTrait* owner_;  // not counted: this face is part of it
    int32_t index_;
    Ref<IAssocOutputHolder> input_;
  };

  TerminalSelectorTrait() = default;

  bool Init(IEnumInputTerminal* const& group) {
    if (!group) return false;
    group->Reset();
    Ref<IInputTerminal> input;
    while (group->Next(1, &input, nullptr) == S_OK && input) {
      int32_t index = static_cast<int32_t>(faces_.size());
      auto* face = new (std::nothrow) X_IInputTerminalTrait(this, index);
      if (!face) return false;
      try {
        faces_.emplace_back(face);
      } catch (const std::bad_alloc&) {
        delete face;
        return false;
      }
      input->AddTrait(face);
      input = nullptr;
    }
    return true;
  }

  bool SetTerminal(IAssocInputHolder* terminal) override {
    output_ = terminal;
    return true;
  }

  bool SetAddress(IProcTableAddress*) override { return false; }

  bool GetAddress(int32_t* out) override {
    if (selected_ < 0 || faces_.empty() || addressing_) return false;
    Ref<IOutputTerminal> source;
    if (!faces_[static_cast<std::size_t>(selected_)]->GetSource(&source)) return false;
    // Routing modules fed round in a ring would ask each other forever.
    addressing_ = true;
    bool ok = source->GetAddress(out);
    addressing_ = false;
    return ok;
  }

  bool Select(int32_t index) override {
    if (index < 0 || static_cast<std::size_t>(index) >= faces_.size()) index = -1;
    if (index == selected_) return true;
    selected_ = index;
    SolveOutput();
    return true;
  }

  virtual ~TerminalSelectorTrait() = default;

 private:
  bool SolveOutput() {
    if (!output_ || solving_) return false;
    // Routing modules fed round in a ring would re-solve each other forever.
    solving_ = true;
    Ref<IAssocInputHolder> output = output_;
    bool ok = output->SolveConnectedInputs();
    solving_ = false;
    return ok;
  }

  std::vector<std::unique_ptr<X_IInputTerminalTrait>> faces_;
  Ref<IAssocInputHolder> output_;
  int32_t selected_ = 0;
  bool addressing_ = false;
  bool solving_ = false;
};

}  // namespace

bool CreateTerminalSelectorTrait(IEnumInputTerminal* group, Ref<IOutputTerminalTrait>* trait,
                                 Ref<IOutputGroupSelector>* selector) {
  Ref<IOutputGroupSelector> made;
  if (!CreateObject<RCObject2Ex<TerminalSelectorTrait, IEnumInputTerminal*>>(group, &made)) {
    return false;
  }
  if (trait) *trait = static_cast<TerminalSelectorTrait*>(made.get());
  if (selector) *selector = std::move(made);
  return true;
}
