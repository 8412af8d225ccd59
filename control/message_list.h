#pragma once
// Indexed lists of display texts (waveform names, a list parameter's entry
// names) that the message formatters pick from, lists of such lists, and the
// empty static stand-ins used where no list exists.

#include <cstdint>
#include <vector>

#include "framework/com_types.h"
#include "framework/rc_object.h"
#include "framework/ref.h"

struct IMessageList : IUnknown {
  virtual int32_t Count() = 0;
  // False for an index outside the list or an empty entry; otherwise *text
  // (when given) points at the entry's text, valid until the next Add.
  virtual bool Get(int32_t index, const char** text) = 0;

 protected:
  ~IMessageList() = default;
};

struct IMessageListBuilder : IMessageList {
  // Appends an entry; a null text appends an empty one.
  virtual bool Add(const char* text) = 0;

 protected:
  ~IMessageListBuilder() = default;
};

struct IMessageListList : IUnknown {
  virtual bool GetText(int32_t list, int32_t item, const char** text) = 0;
  // Hands out list index, or null when there is no such list; true either
  // way.
  virtual bool GetList(uint32_t index, Ref<IMessageList>* out) = 0;

 protected:
  ~IMessageListList() = default;
};

// A list of count entries from count text pointers; a null text makes an
// empty entry. The texts are copied.
bool CreateMessageList(const char* const* texts, int32_t count, Ref<IMessageList>* out);
bool CreateMessageListBuilder(const char* const* texts, int32_t count,
                              Ref<IMessageListBuilder>* out);
// listCount lists; list i holds the itemsPerList texts from
// texts + i * itemsPerList.
bool CreateMessageListList(const char* const* texts, int32_t listCount, int32_t itemsPerList,
                           Ref<IMessageListList>* out);

// The static empty list (count 0) and empty list of lists.
bool GetDummyMessageList(Ref<IMessageList>* out);
bool GetDummyMessageListList(Ref<IMessageListList>* out);

class MessageListListImpl : public RCObjectRootEx<RCObjectSingleThreadModel>,
                            public IMessageListList {
 public:
  virtual ~MessageListListImpl() = default;

  bool GetText(int32_t list, int32_t item, const char** text) override;
  bool GetList(uint32_t index, Ref<IMessageList>* out) override;

  // Replaces every entry by the given lists (an entry may be null).
  void AssignLists(const Ref<IMessageList>* first, const Ref<IMessageList>* last);
  // Appends one single-text list per text; false when one cannot be made.
  bool AddSingleTextLists(const char* const* first, const char* const* last);

 private:
  std::vector<Ref<IMessageList>> lists_;
};
