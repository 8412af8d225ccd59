#pragma once
// The rendering pass over a parameter update list: every entry visited writes
// its pending text into the target buffer and leaves the list.
//
//   Call_IUpdateListEntry2_FormatParamUpdate call(kind, scheme);
//   bool wrote = list->Dispatch(&call);

#include <cstdint>

#include "config/message_buffer.h"
#include "framework/update_lists.h"

class Call_IUpdateListEntry2_FormatParamUpdate : public IMethod<IUpdateListEntry2> {
 public:
  // target is not counted: it must outlive the pass.
  Call_IUpdateListEntry2_FormatParamUpdate(int32_t kind, IRenderingScheme* target)
      : scheme_(kind, target) {}

  Call_IUpdateListEntry2_FormatParamUpdate(const Call_IUpdateListEntry2_FormatParamUpdate&) = delete;
  Call_IUpdateListEntry2_FormatParamUpdate& operator=(
      const Call_IUpdateListEntry2_FormatParamUpdate&) = delete;

  // 1 when the entry wrote its text, else 0; never the keep bit.
  int32_t Call(IUpdateListEntry2* entry) override;

 private:
  // What the entries write into: the target buffer under this pass's kind.
  // It lives inside the call object, so counting does nothing.
  class Scheme final : public IRenderingScheme {
   public:
    Scheme(int32_t kind, IRenderingScheme* target) : kind_(kind), target_(target) {}

    HRESULT QueryInterface(const IID&, void**) override { return E_NOTIMPL; }
    uint32_t AddRef() override { return 0; }
    uint32_t Release() override { return 0; }
    int32_t GetWriteArea(char** where) override;
    bool Commit(int32_t n) override;
    int32_t GetKind() override { return kind_; }
    bool IsSpecial() override { return false; }

   private:
    int32_t kind_;
    IRenderingScheme* target_;
  };

  Scheme scheme_;
};
