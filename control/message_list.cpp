/*
 * Builds message lists, which give texts by index, and lists of such lists. A list copies its
 * texts into one owned store at creation and on each Add, and its entries keep offsets into that
 * store. The dummy list and the dummy list of lists are static objects with no items, handed out
 * by reference. A list of lists is made from one flat text array cut into equal parts, one message
 * list per part.
 */
#include "control/message_list.h"

#include <cstring>
#include <new>

namespace {

// All texts live back to back, each with its NUL, in one store owned by the
// list; an entry is the offset of its text or kEmpty.
class MessageListImpl : public RCObjectRootEx<RCObjectSingleThreadModel>,
                        public IMessageListBuilder {
 public:
  // The first pass totals the texts and their NULs, so the store is allocated once; null texts add
  // nothing.
  MessageListImpl(const char* const* texts, int32_t count) {
    size_t total = 0;
    for (int32_t i = 0; i < count; ++i) {
      if (texts[i]) total += std::strlen(texts[i]) + 1;
    }
    store_.reserve(total);
    entries_.reserve(static_cast<size_t>(count));
    // A null text still takes an entry, marked kEmpty, so indices keep their places: {"Sine",
    // null, "Sweep"} has count 3 with item 1 missing.
    for (int32_t i = 0; i < count; ++i) entries_.push_back(Append(texts[i]));
  }
  virtual ~MessageListImpl() = default;

  int32_t Count() override { return static_cast<int32_t>(entries_.size()); }
  bool Get(int32_t index, const char** text) override {
    if (index < 0 || index >= Count()) return false;
    // Offsets are kept instead of pointers because Add may grow and move the store.
    size_t at = entries_[static_cast<size_t>(index)];
    if (at == kEmpty) return false;
    if (text) *text = store_.data() + at;
    return true;
  }
  bool Add(const char* text) override {
    try {
      // Reserving first means push_back cannot fail after Append has copied the text.
      entries_.reserve(entries_.size() + 1);
      entries_.push_back(Append(text));
    } catch (const std::bad_alloc&) {
      return false;
    }
    return true;
  }

 private:
  // No real offset can reach the largest size_t, so that value marks a null text.
  static constexpr size_t kEmpty = static_cast<size_t>(-1);

  size_t Append(const char* text) {
    if (!text) return kEmpty;
    size_t at = store_.size();
    store_.insert(store_.end(), text, text + std::strlen(text) + 1);
    return at;
  }

  std::vector<char> store_;
  std::vector<size_t> entries_;
};

class MessageListDummy : public RCObjectRootEx<RCObjectSingleThreadModel>, public IMessageList {
 public:
  virtual ~MessageListDummy() = default;
  int32_t Count() override { return 0; }
  bool Get(int32_t, const char**) override { return false; }
};

class MessageListListDummy : public RCObjectRootEx<RCObjectSingleThreadModel>,
                             public IMessageListList {
 public:
  virtual ~MessageListListDummy() = default;
  bool GetText(int32_t, int32_t, const char**) override { return false; }
  bool GetList(uint32_t, Ref<IMessageList>*) override { return false; }
};

constinit RCObject2WithoutDeleting<MessageListDummy> g_dummyList;
constinit RCObject2WithoutDeleting<MessageListListDummy> g_dummyListList;

template <class I>
bool MakeList(const char* const* texts, int32_t count, Ref<I>* out) {
  // A null array is accepted only for zero texts, which gives an empty list.
  if (count < 0 || (count > 0 && !texts)) return false;
  return CreateObject<RCObject2<MessageListImpl, NullStruct>>(NullStruct{}, out, texts, count);
}

}  // namespace

bool CreateMessageList(const char* const* texts, int32_t count, Ref<IMessageList>* out) {
  return MakeList(texts, count, out);
}

bool CreateMessageListBuilder(const char* const* texts, int32_t count,
                              Ref<IMessageListBuilder>* out) {
  return MakeList(texts, count, out);
}

bool CreateMessageListList(const char* const* texts, int32_t listCount, int32_t itemsPerList,
                           Ref<IMessageListList>* out) {
  if (listCount < 0 || itemsPerList < 0) return false;
  Ref<MessageListListImpl> made;
  if (!CreateObject<RCObject2<MessageListListImpl, NullStruct>>(NullStruct{}, &made)) return false;
  std::vector<Ref<IMessageList>> lists;
  try {
    lists.reserve(static_cast<size_t>(listCount));
  } catch (const std::bad_alloc&) {
    return false;
  }
  for (int32_t i = 0; i < listCount; ++i) {
    Ref<IMessageList> list;
    // List i starts at item i times itemsPerList: with 3 items per list, list 1 starts at texts +
    // 3.
    const char* const* first = texts ? texts + static_cast<size_t>(i) * itemsPerList : nullptr;
    // Any failed part makes the whole call fail, and made is dropped together with the lists built
    // so far.
    if (!CreateMessageList(first, itemsPerList, &list)) return false;
    lists.push_back(std::move(list));
  }
  made->AssignLists(lists.data(), lists.data() + lists.size());
  if (out) *out = made.get();
  return true;
}

bool GetDummyMessageList(Ref<IMessageList>* out) {
  if (out) *out = &g_dummyList;
  return true;
}

bool GetDummyMessageListList(Ref<IMessageListList>* out) {
  if (out) *out = &g_dummyListList;
  return true;
}

bool MessageListListImpl::GetText(int32_t list, int32_t item, const char** text) {
  if (list < 0 || static_cast<size_t>(list) >= lists_.size()) return false;
  const Ref<IMessageList>& entry = lists_[static_cast<size_t>(list)];
  if (!entry) return false;
  return entry->Get(item, text);
}

bool MessageListListImpl::GetList(uint32_t index, Ref<IMessageList>* out) {
  // A null out succeeds without reading the index.
  if (!out) return true;
  // An index past the end clears out but still reports success.
  if (index >= lists_.size()) {
    out->Reset();
    return true;
  }
  *out = lists_[index];
  return true;
}

void MessageListListImpl::AssignLists(const Ref<IMessageList>* first,
                                      const Ref<IMessageList>* last) {
  lists_.assign(first, last);
}

bool MessageListListImpl::AddSingleTextLists(const char* const* first, const char* const* last) {
  for (const char* const* p = first; p != last; ++p) {
    Ref<IMessageList> list;
    // Each text becomes a list of its own with one item; a null text gives a list whose only item
    // is missing.
    if (!CreateMessageList(p, 1, &list)) return false;
    try {
      lists_.push_back(std::move(list));
    } catch (const std::bad_alloc&) {
      return false;
    }
  }
  return true;
}
