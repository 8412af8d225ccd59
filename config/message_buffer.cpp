/*
 * TmpMsgBufImpl keeps its text in one of three places: its inline array, a heap block or the
 * caller's memory. buffer_ points at whichever is in use and capacity_ counts the bytes of text it
 * may hold. One byte past capacity_ is always there for the terminator GetText writes, and Commit
 * keeps length_ at or below capacity_.
 */
#include "config/message_buffer.h"

#include <algorithm>
#include <limits>
#include <new>

TmpMsgBufImpl::TmpMsgBufImpl(uint32_t size) : buffer_(inline_), capacity_(size) {
  if (size <= kInlineSize) return;
  // One extra byte holds the terminator. The size is widened to size_t first so that adding 1 to
  // the largest uint32_t cannot wrap.
  heap_ = new (std::nothrow) char[static_cast<std::size_t>(size) + 1];
  if (heap_) {
    buffer_ = heap_;
  } else {
    // When the heap block cannot be had, the buffer falls back to the inline area with its
    // capacity cut to kInlineSize.
    capacity_ = kInlineSize;
  }
}

TmpMsgBufImpl::TmpMsgBufImpl(void* memory, uint32_t size) : buffer_(inline_), capacity_(0) {
  // Without a byte to terminate in, the text goes nowhere but the inline
  // area, which offers nothing.
  if (!memory || size == 0) return;
  buffer_ = static_cast<char*>(memory);
  // For example, 8 bytes of memory give a capacity of 7, and the eighth byte takes the terminator.
  capacity_ = size - 1;
}

TmpMsgBufImpl::~TmpMsgBufImpl() { delete[] heap_; }

int32_t TmpMsgBufImpl::GetWriteArea(char** where) {
  if (where) *where = buffer_ + length_;
  // Commit keeps length_ at or below capacity_, so this subtraction cannot wrap. The result is
  // clamped so a very large capacity still fits in int32_t.
  uint32_t free = capacity_ - length_;
  return static_cast<int32_t>(std::min<uint32_t>(free, std::numeric_limits<int32_t>::max()));
}

bool TmpMsgBufImpl::Commit(int32_t n) {
  // Negative counts are refused before the unsigned comparison, so INT32_MIN cannot pass as a huge
  // count.
  if (n < 0 || static_cast<uint32_t>(n) > capacity_ - length_) return false;
  length_ += static_cast<uint32_t>(n);
  return true;
}

const char* TmpMsgBufImpl::GetText() {
  buffer_[length_] = '\0';
  return buffer_;
}
