#pragma once
// Terminal lists: a list object is an enumerator with its own position and a
// builder in one object, viewing a shared body that holds the terminals.
// Cloning makes another list object over the same body, so a traversal works
// on a clone without copying. The body counts the list objects viewing it and
// allows changes only while exactly one does; closed list objects wait on
// their body for reuse, and bodies come from a block pool per family.
//
// The input family is TerminalList<IInputTerminal>; the output family is the
// same with output terminals.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "dspbuild/terminal_interfaces.h"

template <class I>
struct ITerminalListHolder;

// The face of a list object towards its body.
template <class I>
struct ITerminalListKeeper : IUnknown {
  virtual bool OpenList(Ref<ITerminalListBuilder<I>>* out) = 0;
  virtual bool GetBuilder(Ref<ITerminalListBuilder<I>>* out) = 0;
  virtual bool SetNext(ITerminalListKeeper<I>* next) = 0;
  virtual bool TakeNext(Ref<ITerminalListKeeper<I>>* out) = 0;
};

// The body shared by the list objects over one list.
template <class I>
struct ITerminalListHolder : IUnknown {
  virtual bool OpenList(Ref<ITerminalListBuilder<I>>* out) = 0;
  virtual bool CloseList(ITerminalListKeeper<I>* keeper) = 0;
  virtual bool Add(I* terminal, Ref<ITerminalListHolder<I>>* out) = 0;
  virtual bool Remove(I* terminal, Ref<ITerminalListHolder<I>>* out) = 0;
  // S_FALSE (and nothing written) when start is not inside the list.
  virtual HRESULT Fetch(uint32_t start, uint32_t count, Ref<I>* array, uint32_t* fetched) = 0;
  virtual uint32_t GetCount() = 0;
};

using IInputTerminalListKeeper = ITerminalListKeeper<IInputTerminal>;
using IOutputTerminalListKeeper = ITerminalListKeeper<IOutputTerminal>;
using IInputTerminalListHolder = ITerminalListHolder<IInputTerminal>;
using IOutputTerminalListHolder = ITerminalListHolder<IOutputTerminal>;

template <class I>
class TerminalList
    : public RCObjectRootEx<RCObjectSingleThreadModel>,
      public InterfaceImplWithFinalRelease2<RCObjectSingleThreadModel, IEnumXXX<I>,
                                            ITerminalListBuilder<I>>,
      public InterfaceImpl<ITerminalListKeeper<I>> {
 public:
  explicit TerminalList(ITerminalListHolder<I>* body);
  ~TerminalList() override;

  HRESULT Next(uint32_t count, Ref<I>* array, uint32_t* fetched) override;
  HRESULT Reset() override;
  HRESULT Skip(uint32_t n) override;
  HRESULT Clone(Ref<IEnumXXX<I>>* out) override;

  bool GetEnum(Ref<IEnumXXX<I>>* out) override;
  bool Add(I* terminal) override;
  bool AddAll(IEnumXXX<I>* source) override;
  bool Remove(I* terminal) override;

  bool OpenList(Ref<ITerminalListBuilder<I>>* out) override;
  bool GetBuilder(Ref<ITerminalListBuilder<I>>* out) override;
  bool SetNext(ITerminalListKeeper<I>* next) override;
  bool TakeNext(Ref<ITerminalListKeeper<I>>* out) override;

  // The last reference through the enumerator and builder faces closes the
  // list on its body, where it waits to be reused.
  void FinalRelease(IEnumXXX<I>* face) override;

  // The body this list views (lists over one body answer the same one).
  ITerminalListHolder<I>* Body() const { return body_.get(); }

 private:
  Ref<ITerminalListHolder<I>> body_;
  uint32_t position_ = 0;
  Ref<ITerminalListKeeper<I>> next_;
};

template <class I>
class TerminalListHolder : public RCObjectRootEx<RCObjectSingleThreadModel>,
                           public ITerminalListHolder<I> {
 public:
  TerminalListHolder() = default;
  virtual ~TerminalListHolder();

  bool OpenList(Ref<ITerminalListBuilder<I>>* out) override;
  bool CloseList(ITerminalListKeeper<I>* keeper) override;
  bool Add(I* terminal, Ref<ITerminalListHolder<I>>* out) override;
  bool Remove(I* terminal, Ref<ITerminalListHolder<I>>* out) override;
  HRESULT Fetch(uint32_t start, uint32_t count, Ref<I>* array, uint32_t* fetched) override;
  uint32_t GetCount() override;

  static void* operator new(std::size_t size);
  static void operator delete(void* block, std::size_t size);

 private:
  std::vector<Ref<I>> terminals_;
  int32_t openCount_ = 0;
  Ref<ITerminalListKeeper<I>> open_;
  Ref<ITerminalListKeeper<I>> free_;
};

using InputTerminalList = TerminalList<IInputTerminal>;
using OutputTerminalList = TerminalList<IOutputTerminal>;
using InputTerminalListHolder = TerminalListHolder<IInputTerminal>;
using OutputTerminalListHolder = TerminalListHolder<IOutputTerminal>;

extern template class TerminalList<IInputTerminal>;
extern template class TerminalList<IOutputTerminal>;
extern template class TerminalListHolder<IInputTerminal>;
extern template class TerminalListHolder<IOutputTerminal>;
