#pragma once
// Message buffers: a writer asks for the free area, writes at most that many
// bytes and commits exactly what it wrote, so it never allocates and never
// overruns. The rendering kind tells the writer which text to produce.

#include <cstddef>
#include <cstdint>

#include "framework/rc_object.h"

struct IMessageBuffer : IUnknown {
  // *where receives the start of the free area; the result is its size.
  virtual int32_t GetWriteArea(char** where) = 0;
  // Adds n written bytes to the text; a count beyond the free area (or below
  // zero) is refused and changes nothing.
  virtual bool Commit(int32_t n) = 0;
};

// Rendering kinds.
constexpr int32_t kRenderControlPanel = 0;
constexpr int32_t kRenderSerialCommand = 1;

struct IRenderingScheme : IMessageBuffer {
  virtual int32_t GetKind() = 0;
  virtual bool IsSpecial() = 0;
};

// The in-memory buffer. It lives on its user's stack, wrapped so that
// references to it never free it:
//   RCObject2WithoutDeleting<TmpMsgBufImpl> buf(51);
class TmpMsgBufImpl : public RCObjectRootEx<RCObjectSingleThreadModel>, public IRenderingScheme {
 public:
  static constexpr uint32_t kInlineSize = 100;

  // Own storage: the inline area up to kInlineSize bytes, a heap block above
  // (back to the inline area when that cannot be had).
  explicit TmpMsgBufImpl(uint32_t size);
  // The caller's memory; its last byte is kept for the terminator GetText
  // writes, so size bytes of memory hold size - 1 bytes of text.
  TmpMsgBufImpl(void* memory, uint32_t size);
  virtual ~TmpMsgBufImpl();

  TmpMsgBufImpl(const TmpMsgBufImpl&) = delete;
  TmpMsgBufImpl& operator=(const TmpMsgBufImpl&) = delete;

  int32_t GetWriteArea(char** where) override;
  bool Commit(int32_t n) override;
  int32_t GetKind() override { return kRenderControlPanel; }
  bool IsSpecial() override { return false; }

  uint32_t GetLength() const { return length_; }
  // Terminates the committed text and gives it.
  const char* GetText();

 private:
  // One byte beyond the inline capacity for the terminator.
  char inline_[kInlineSize + 1];
  char* heap_ = nullptr;
  char* buffer_;
  uint32_t capacity_;
  uint32_t length_ = 0;
};
