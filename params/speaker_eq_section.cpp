/*
 * Keeps SpeakerEQ presets as fixed-size blocks of 32-bit words, in one registry holding a group
 * per block type; each group maps ids and names to indexes in a vector of entries.
 * ParseSpeakerEQStatement reads a configuration statement and takes the preset's id from the
 * leading digits of its name. It hands the words to AddBlock, which copies them into the layout's
 * block and adds it through the registry's AddParam overloads. A group also serves as a list
 * parser: Parse turns an id or name into an entry index and, when a word list follows, builds a
 * new entry that replaces or adds a preset, while Format writes an entry's id back as text. An
 * entry's block is const, so new values always arrive as a new SpeakerEQParam swapped into the
 * vector, and every id or name mapped to that index sees them.
 */
#include "params/speaker_eq_section.h"

#include <algorithm>
#include <cinttypes>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <new>
#include <string>
#include <vector>

#include "config/keyword_match.h"
#include "control/message_list.h"
#include "params/custom_param_parsers.h"

namespace {

// A preset text names no id of its own: words given after a name (or after a
// number no preset has) go to the preset of this id.
constexpr int32_t kCustomPresetId = 999;

// Hexadecimal words, each but the last followed by one punctuation character,
// up to the end of the list. False for a word that is not all hexadecimal
// digits, a missing separator or more than max words.
bool ReadHexWords(ConfigTextCursor* list, int32_t max, uint32_t* words, int32_t* count) {
  *count = 0;
  // Traced on "1, 2": it reads 1, is not at the end, reads the comma, reads 2 and is at the end,
  // so it returns true with count 2. "1," fails because no hex word follows the comma. An empty
  // list fails on the first ReadHex, so an empty group never passes here.
  for (;;) {
    // The limit is checked before each read, so with max 37 a 38th word returns false instead of
    // writing past words[36]; the caller's array must hold max words.
    if (*count == max) return false;
    uint32_t value = 0;
    if (!list->ReadHex(&value)) return false;
    words[(*count)++] = value;
    if (list->AtEnd()) return true;
    if (!list->ReadPunct(nullptr)) return false;
  }
}

// The id a preset name carries: its leading decimal number ("12A" is 12,
// "-1" is -1), 0 when it has none; saturated to the int32 range.
int32_t IdOfName(const std::string& name) {
  // strtoll in base 10 skips leading white space and accepts a sign. A name with no leading
  // digits, such as "Lobby", gives 0, and an out-of-range number comes back as LLONG_MAX or
  // LLONG_MIN before the clamp.
  long long value = std::strtoll(name.c_str(), nullptr, 10);
  return static_cast<int32_t>(std::clamp<long long>(value, INT32_MIN, INT32_MAX));
}

// An entry owns a copy of the block; GetData's pointer points into this object and stays valid
// only while the entry is referenced.
template <class T>
class SpeakerEQParam : public RCObjectRootEx<RCObjectSingleThreadModel>, public ISpeakerEQParam<T> {
 public:
  explicit SpeakerEQParam(const T& block) : block_(block) {}
  virtual ~SpeakerEQParam() = default;

  const T* GetData() override { return &block_; }

 private:
  // Being const, a stored block never changes; new values mean a new entry.
  const T block_;
};

// The id and name maps of a group and its text form as a list parser; the
// entries themselves are typed and live in SpeakerEQParamGroup.
class SpeakerEQParamGroup_Base : public CPPList_Base {
 public:
  virtual ~SpeakerEQParamGroup_Base() = default;

  // -1 when the id is unknown; callers treat any negative index as not found.
  int32_t FindById(int32_t id) const {
    auto it = ids_.find(id);
    return it == ids_.end() ? -1 : it->second;
  }
  int32_t FindByName(const char* name) const {
    if (!name) return -1;
    auto it = names_.find(name);
    return it == names_.end() ? -1 : it->second;
  }
  // A non-empty name takes over and the id is ignored: (12, "Lobby") looks only at "Lobby". A null
  // or empty name falls back to the id.
  int32_t FindByIdOrName(int32_t id, const char* name) const {
    return name && *name ? FindByName(name) : FindById(id);
  }

  // The array is sized by the highest named index, so an unnamed entry leaves a null slot: A at 0
  // and C at 2 give {A, null, C}. An empty group still yields one null slot because highest starts
  // at 0.
  bool GetNameList(Ref<IMessageList>* out) const {
    int32_t highest = 0;
    for (const auto& [name, index] : names_) highest = std::max(highest, index);
    std::vector<const char*> texts;
    try {
      texts.assign(static_cast<size_t>(highest) + 1, nullptr);
    } catch (const std::bad_alloc&) {
      return false;
    }
    // Of two names of one entry the later in name order is shown.
    for (const auto& [name, index] : names_) texts[static_cast<size_t>(index)] = name.c_str();
    return CreateMessageList(texts.data(), static_cast<int32_t>(texts.size()), out);
  }

  // The lowest id of the entry, written unsigned with its NUL.
  int32_t Format(int32_t value, char* buf, int32_t len) override {
    // ids_ is a std::map ordered by signed id, so the first match is the lowest id. The uint32
    // cast writes -2 as 4294967294.
    for (const auto& [id, index] : ids_) {
      if (index != value) continue;
      char text[16];
      int n = std::snprintf(text, sizeof text, "%" PRIu32, static_cast<uint32_t>(id));
      // Nothing is written and 0 is returned when buf is null or has no room for the text plus its
      // NUL: "15" needs len 3. An index with no id also returns 0 below.
      if (!buf || n < 0 || n + 1 > len) return 0;
      std::memcpy(buf, text, static_cast<size_t>(n) + 1);
      return n;
    }
    return 0;
  }

  // "<id or name> [sep] [{words}]": an id first, then a name; words after it
  // become the preset's new values (see ParseValues).
  bool Parse(const char* text, int32_t len, int32_t* value) override {
    if (!text) return false;
    // A non-negative len bounds the copy, so "Lobby2" with len 5 becomes "Lobby". A negative len
    // means the text is NUL-terminated.
    std::string own =
        len < 0 ? std::string(text) : std::string(text, strnlen(text, static_cast<size_t>(len)));
    ConfigTextCursor cursor(own.c_str(), own.c_str() + own.size(), true);
    const char* start = nullptr;
    int32_t length = 0;
    // An empty text has no word and fails here.
    if (!cursor.ReadWord(&start, &length)) return false;
    std::string word(start, static_cast<size_t>(length));
    // The punctuation is optional, so "5 {..}", "Lobby={..}" and "Custom, {..}" all reach the
    // group read. The list itself is optional too.
    cursor.ReadPunct(nullptr);
    ConfigTextCursor list;
    bool haveList = cursor.ReadGroup(nullptr, &list);

    int32_t id = -1;
    int32_t index = -1;
    // Digits are tried as an id first, so an id 3 wins over an entry named "3". When the digits
    // name no id, or there are none, the word is looked up as a name and id becomes
    // kCustomPresetId. Any words then go to preset 999.
    if (ParseDigits(word.c_str(), -1, &id)) index = FindById(id);
    if (index < 0) {
      index = FindByName(word.c_str());
      id = kCustomPresetId;
    }
    // An empty list such as "5 {}" selects without changing anything. A failed ParseValues gives
    // -1, so Parse returns false and leaves *value as it was.
    if (haveList && !list.AtEnd()) index = ParseValues(&list, id, index);
    if (index < 0) return false;
    *value = index;
    return true;
  }

 protected:
  // Makes an entry from the words and puts it at index (index < 0: adds it
  // under id); the entry index, or -1.
  virtual int32_t ParseValues(ConfigTextCursor* words, int32_t id, int32_t index) = 0;

  // A new entry at index: refused when its id or name is already taken.
  bool RegisterEntry(int32_t id, const char* name, int32_t index) {
    bool named = name && *name;
    // -1 counts as no id and is never stored, so several entries without an id can coexist. Both
    // checks run before anything is stored, so a refusal leaves both maps unchanged.
    if (id != -1 && ids_.count(id) != 0) return false;
    if (named && names_.count(name) != 0) return false;
    if (id != -1) ids_[id] = index;
    if (named) names_[name] = index;
    return true;
  }
  // Unlike RegisterEntry, this overwrites whatever index the name held before.
  void MapName(const char* name, int32_t index) { names_[name] = index; }

 private:
  // Maps an id to its entry's index; RegisterEntry adds at most one id for each new index.
  std::map<int32_t, int32_t> ids_;
  // Several names can map to one index through MapName. Keys compare byte-wise and
  // case-sensitively, so "hall" does not find "Hall".
  std::map<std::string, int32_t> names_;
};

template <class T>
class SpeakerEQParamGroup : public SpeakerEQParamGroup_Base, public ISpeakerEQParamGroupBuilder<T> {
 public:
  virtual ~SpeakerEQParamGroup() = default;

  int32_t FindById(int32_t id) override { return SpeakerEQParamGroup_Base::FindById(id); }
  int32_t FindByName(const char* name) override {
    return SpeakerEQParamGroup_Base::FindByName(name);
  }
  bool GetNameList(Ref<IMessageList>* out) override {
    return SpeakerEQParamGroup_Base::GetNameList(out);
  }
  // The group itself is the parser, so Parse and Format work on the same maps and entries that
  // AddEntry fills.
  bool GetParser(Ref<ICustomParamParser>* out) override {
    *out = static_cast<ICPPList*>(this);
    return true;
  }

  // A non-negative index is used as given, and id and name are ignored; an index past the vector
  // yields null.
  const T* GetValues(int32_t id, const char* name, int32_t index) override {
    if (index < 0) index = FindByIdOrName(id, name);
    if (index < 0 || static_cast<size_t>(index) >= entries_.size()) return nullptr;
    return entries_[static_cast<size_t>(index)]->GetData();
  }

  bool AddEntry(int32_t id, const char* name, ISpeakerEQParam<T>* entry) override {
    if (!entry) return false;
    try {
      // For a known id the new entry replaces the old one at the same index. The new name is
      // mapped too and the old name stays, so after "Lobby" and then "Hall" under id 0, both names
      // reach index 0 with Hall's words.
      int32_t index = FindById(id);
      if (index >= 0) {
        // A known id: everything mapped to its entry sees the new values.
        if (name && *name) MapName(name, index);
        entries_[static_cast<size_t>(index)] = entry;
        return true;
      }
      // The entry is appended first so that RegisterEntry can store its index. On refusal it is
      // popped again, which keeps the vector and the maps the same size: AddParam(7, "X") followed
      // by AddParam(8, "X") leaves a single entry.
      index = static_cast<int32_t>(entries_.size());
      entries_.emplace_back(entry);
      if (RegisterEntry(id, name, index)) return true;
      entries_.pop_back();
      return false;
    } catch (const std::bad_alloc&) {
      return false;
    }
  }

 protected:
  int32_t ParseValues(ConfigTextCursor* words, int32_t id, int32_t index) override {
    // Words a list leaves out are zero.
    T block{};
    int32_t count = 0;
    // Up to T::kWordCount words are read; fewer are allowed and leave the rest zero, while one
    // word too many fails. For example, "{1, 2}" gives 1, 2, 0, 0, ...
    if (!ReadHexWords(words, T::kWordCount, block.words, &count)) return -1;
    Ref<ISpeakerEQParam<T>> entry;
    if (!CreateSpeakerEQParam(&block, &entry)) return -1;
    // Parse reaches this only when neither id nor name was found, so id is kCustomPresetId. If 999
    // already exists, AddEntry's known-id path replaces it: "Custom {..}" adds at index 2, and a
    // later "Other {1, 2}" replaces index 2.
    if (index < 0) return AddEntry(id, "", entry.get()) ? FindById(id) : -1;
    return ReplaceEntry(index, id, "", entry.get()) ? index : -1;
  }

 private:
  // Only the entry the id already maps to can be replaced; the name is not
  // used.
  bool ReplaceEntry(int32_t index, int32_t id, const char* /*name*/, ISpeakerEQParam<T>* entry) {
    if (index < 0 || static_cast<size_t>(index) >= entries_.size()) return false;
    // A name match arrives with id 999, so a named entry is replaced only if it is the 999 entry:
    // "Lobby" at id 0 is refused.
    if (FindById(id) != index) return false;
    entries_[static_cast<size_t>(index)] = entry;
    return true;
  }

  // Indexes stored in ids_ and names_ are positions in this vector.
  std::vector<Ref<ISpeakerEQParam<T>>> entries_;
};

class SpeakerEQParamSet : public RCObjectRootEx<RCObjectSingleThreadModel>,
                          public ISpeakerEQParamSet {
 public:
  virtual ~SpeakerEQParamSet() = default;

  // Takes the NullStruct that CreateSpeakerEQParamSet passes through CreateObject.
  bool Init(const NullStruct&) { return Init(); }
  bool Init() override {
    // Creation stops at the first failure; a group left null makes Add, Get and Hand return false
    // for its type.
    return CreateSpeakerEQParamGroup(&single_) && CreateSpeakerEQParamGroup(&twoWay_) &&
           CreateSpeakerEQParamGroup(&bassArray2x_) && CreateSpeakerEQParamGroup(&bassArray4x_);
  }

  // Each overload chooses its group by the block type passed in.
  bool AddParam(int32_t id, const char* name, const BASSARRAY4X_PARAM* block) override {
    return Add(bassArray4x_, id, name, block);
  }
  bool AddParam(int32_t id, const char* name, const BASSARRAY2X_PARAM* block) override {
    return Add(bassArray2x_, id, name, block);
  }
  bool AddParam(int32_t id, const char* name, const TWOWAY_PARAM* block) override {
    return Add(twoWay_, id, name, block);
  }
  bool AddParam(int32_t id, const char* name, const SINGLE_PARAM* block) override {
    return Add(single_, id, name, block);
  }

  bool GetParam(int32_t id, const char* name, int32_t index,
                const BASSARRAY4X_PARAM** out) override {
    return Get(bassArray4x_, id, name, index, out);
  }
  bool GetParam(int32_t id, const char* name, int32_t index,
                const BASSARRAY2X_PARAM** out) override {
    return Get(bassArray2x_, id, name, index, out);
  }
  bool GetParam(int32_t id, const char* name, int32_t index, const TWOWAY_PARAM** out) override {
    return Get(twoWay_, id, name, index, out);
  }
  bool GetParam(int32_t id, const char* name, int32_t index, const SINGLE_PARAM** out) override {
    return Get(single_, id, name, index, out);
  }

  bool GetGroup(Ref<ISpeakerEQParamGroupBuilder<BASSARRAY4X_PARAM>>* out) override {
    return Hand(bassArray4x_, out);
  }
  bool GetGroup(Ref<ISpeakerEQParamGroupBuilder<BASSARRAY2X_PARAM>>* out) override {
    return Hand(bassArray2x_, out);
  }
  bool GetGroup(Ref<ISpeakerEQParamGroupBuilder<TWOWAY_PARAM>>* out) override {
    return Hand(twoWay_, out);
  }
  bool GetGroup(Ref<ISpeakerEQParamGroupBuilder<SINGLE_PARAM>>* out) override {
    return Hand(single_, out);
  }

 private:
  template <class T>
  using Group = Ref<ISpeakerEQParamGroupBuilder<T>>;

  template <class T>
  static bool Add(const Group<T>& group, int32_t id, const char* name, const T* block) {
    // A null group or block is refused before any entry is made; the entry then holds its own copy
    // of *block.
    if (!group || !block) return false;
    Ref<ISpeakerEQParam<T>> entry;
    if (!CreateSpeakerEQParam(block, &entry)) return false;
    return group->AddEntry(id, name, entry.get());
  }
  template <class T>
  static bool Get(const Group<T>& group, int32_t id, const char* name, int32_t index,
                  const T** out) {
    // *out is written only when a block is found, so a failed lookup leaves the caller's pointer
    // as it was.
    if (!group) return false;
    const T* found = group->GetValues(id, name, index);
    if (!found) return false;
    *out = found;
    return true;
  }
  template <class T>
  static bool Hand(const Group<T>& group, Group<T>* out) {
    // The caller shares this group through the Ref rather than a copy, so entries it adds are seen
    // by the registry.
    if (!group) return false;
    *out = group;
    return true;
  }

  // One group per layout, null only when Init failed.
  Group<SINGLE_PARAM> single_;
  Group<TWOWAY_PARAM> twoWay_;
  Group<BASSARRAY2X_PARAM> bassArray2x_;
  Group<BASSARRAY4X_PARAM> bassArray4x_;
};

template <class T>
bool AddBlock(ISpeakerEQParamSet* set, int32_t id, const char* name, const uint32_t* words,
              int32_t count) {
  // The count must match the layout exactly, e.g. 37 for SINGLE_PARAM, unlike the parser path,
  // which pads short lists with zeros.
  if (count != T::kWordCount) return false;
  T block;
  std::copy_n(words, T::kWordCount, block.words);
  return set->AddParam(id, name, &block);
}

}  // namespace

bool CreateSpeakerEQParamSet(Ref<ISpeakerEQParamSet>* out) {
  return CreateObject<RCObject2<SpeakerEQParamSet, NullStruct>>(NullStruct{}, out);
}

template <class T>
bool CreateSpeakerEQParamGroup(Ref<ISpeakerEQParamGroupBuilder<T>>* out) {
  return CreateObject<RCObject2<SpeakerEQParamGroup<T>, NullStruct>>(NullStruct{}, out);
}

template <class T>
bool CreateSpeakerEQParam(const T* block, Ref<ISpeakerEQParam<T>>* out) {
  // A null block is refused; the entry copies *block, so the caller's block may go away
  // afterwards.
  if (!block) return false;
  return CreateObject<RCObject2<SpeakerEQParam<T>, NullStruct>>(NullStruct{}, out, *block);
}

// The templates are defined in this file, so only these four block types are instantiated for
// other files to use.
template bool CreateSpeakerEQParamGroup(Ref<ISpeakerEQParamGroupBuilder<SINGLE_PARAM>>*);
template bool CreateSpeakerEQParamGroup(Ref<ISpeakerEQParamGroupBuilder<TWOWAY_PARAM>>*);
template bool CreateSpeakerEQParamGroup(Ref<ISpeakerEQParamGroupBuilder<BASSARRAY2X_PARAM>>*);
template bool CreateSpeakerEQParamGroup(Ref<ISpeakerEQParamGroupBuilder<BASSARRAY4X_PARAM>>*);
template bool CreateSpeakerEQParam(const SINGLE_PARAM*, Ref<ISpeakerEQParam<SINGLE_PARAM>>*);
template bool CreateSpeakerEQParam(const TWOWAY_PARAM*, Ref<ISpeakerEQParam<TWOWAY_PARAM>>*);
template bool CreateSpeakerEQParam(const BASSARRAY2X_PARAM*,
                                   Ref<ISpeakerEQParam<BASSARRAY2X_PARAM>>*);
template bool CreateSpeakerEQParam(const BASSARRAY4X_PARAM*,
                                   Ref<ISpeakerEQParam<BASSARRAY4X_PARAM>>*);

bool ParseSpeakerEQStatement(ConfigTextCursor statement, ISpeakerEQParamSet* set) {
  if (!set) return false;
  ConfigTextCursor head;
  // The head must be a bracketed group; the tests accept braces, parentheses and square brackets.
  if (!statement.ReadGroup(nullptr, &head)) return false;
  int32_t layout = 0;
  if (!head.ReadInt(&layout)) return false;
  head.ReadPunct(nullptr);
  ConfigTextCursor namePiece;
  std::string name;
  // The name runs to the next comma or the end and is trimmed, so "Main Hall , by the stage" gives
  // "Main Hall". With no name the id is 0.
  if (head.ReadUntil(',', true, &namePiece)) namePiece.GetTrimmedText(&name);
  int32_t id = IdOfName(name);

  ConfigTextCursor list;
  // A separator is required between the two groups; "{1, Lobby} {..}" fails here.
  if (!statement.ReadPunct(nullptr) || !statement.ReadGroup(nullptr, &list)) return false;
  // The array is sized for the largest layout, and ReadHexWords refuses any word beyond it.
  uint32_t words[kSpeakerEQMaxWords] = {};
  int32_t count = 0;
  if (!ReadHexWords(&list, kSpeakerEQMaxWords, words, &count)) return false;

  // The layout code chooses the block type; AddBlock then checks the word count for that type.
  switch (layout) {
    case SINGLE_PARAM::kLayoutCode:
      return AddBlock<SINGLE_PARAM>(set, id, name.c_str(), words, count);
    case TWOWAY_PARAM::kLayoutCode:
      return AddBlock<TWOWAY_PARAM>(set, id, name.c_str(), words, count);
    case BASSARRAY2X_PARAM::kLayoutCode:
      return AddBlock<BASSARRAY2X_PARAM>(set, id, name.c_str(), words, count);
    case BASSARRAY4X_PARAM::kLayoutCode:
      return AddBlock<BASSARRAY4X_PARAM>(set, id, name.c_str(), words, count);
    default:
      return false;
  }
}
