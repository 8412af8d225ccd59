#pragma once
// The design-wide equaliser data the SpeakerEQ and ArrayEQ sections load and
// the modules read.
//
// Speaker presets: each layout of speaker processor has its own block of
// 32-bit words (their meaning belongs to the speaker-processor family) and
// its own group of presets; a preset is found by id or by name.

#include <cstdint>

#include "framework/rc_object.h"
#include "framework/ref.h"

struct ICustomParamParser;
struct IMessageList;

// The value blocks, one per layout; kLayoutCode is the layout's number in the
// SpeakerEQ section.
struct SINGLE_PARAM {
  static constexpr int32_t kLayoutCode = 1;
  static constexpr int32_t kWordCount = 37;
  uint32_t words[kWordCount];
};
struct TWOWAY_PARAM {
  static constexpr int32_t kLayoutCode = 2;
  static constexpr int32_t kWordCount = 71;
  uint32_t words[kWordCount];
};
struct BASSARRAY2X_PARAM {
  static constexpr int32_t kLayoutCode = 3;
  static constexpr int32_t kWordCount = 39;
  uint32_t words[kWordCount];
};
struct BASSARRAY4X_PARAM {
  static constexpr int32_t kLayoutCode = 4;
  static constexpr int32_t kWordCount = 41;
  uint32_t words[kWordCount];
};
static_assert(sizeof(SINGLE_PARAM) == 148 && sizeof(TWOWAY_PARAM) == 284 &&
              sizeof(BASSARRAY2X_PARAM) == 156 && sizeof(BASSARRAY4X_PARAM) == 164);

// The longest block; no word list of the section may hold more words.
inline constexpr int32_t kSpeakerEQMaxWords = TWOWAY_PARAM::kWordCount;

// One preset's words. An entry never changes: new values make a new entry.
template <class T>
struct ISpeakerEQParam : IUnknown {
  virtual const T* GetData() = 0;

 protected:
  ~ISpeakerEQParam() = default;
};

struct ISpeakerEQParamGroup_Base : IUnknown {
  // The entry index an id or a name maps to, or -1.
  virtual int32_t FindById(int32_t id) = 0;
  virtual int32_t FindByName(const char* name) = 0;
  // Item i is the name of entry i (null when unnamed), up to the highest
  // named index; an empty group gives one null item.
  virtual bool GetNameList(Ref<IMessageList>* out) = 0;
  // The group as the text parser of a preset-choice parameter.
  virtual bool GetParser(Ref<ICustomParamParser>* out) = 0;

 protected:
  ~ISpeakerEQParamGroup_Base() = default;
};

template <class T>
struct ISpeakerEQParamGroup : ISpeakerEQParamGroup_Base {
  // A negative index is looked up by name (when one is given) or else by id.
  // Null when nothing is found.
  virtual const T* GetValues(int32_t id, const char* name, int32_t index) = 0;
  // A known id takes the new values (and the name, when given); a new id is
  // appended, unless its name is already in use.
  virtual bool AddEntry(int32_t id, const char* name, ISpeakerEQParam<T>* entry) = 0;

 protected:
  ~ISpeakerEQParamGroup() = default;
};

template <class T>
struct ISpeakerEQParamGroupBuilder : ISpeakerEQParamGroup<T> {
 protected:
  ~ISpeakerEQParamGroupBuilder() = default;
};

// The preset registry of a design: one group per layout.
struct ISpeakerEQParamSet : IUnknown {
  virtual bool AddParam(int32_t id, const char* name, const BASSARRAY4X_PARAM* block) = 0;
  virtual bool AddParam(int32_t id, const char* name, const BASSARRAY2X_PARAM* block) = 0;
  virtual bool AddParam(int32_t id, const char* name, const TWOWAY_PARAM* block) = 0;
  virtual bool AddParam(int32_t id, const char* name, const SINGLE_PARAM* block) = 0;
  virtual bool GetParam(int32_t id, const char* name, int32_t index,
                        const BASSARRAY4X_PARAM** out) = 0;
  virtual bool GetParam(int32_t id, const char* name, int32_t index,
                        const BASSARRAY2X_PARAM** out) = 0;
  virtual bool GetParam(int32_t id, const char* name, int32_t index, const TWOWAY_PARAM** out) = 0;
  virtual bool GetParam(int32_t id, const char* name, int32_t index, const SINGLE_PARAM** out) = 0;
  virtual bool GetGroup(Ref<ISpeakerEQParamGroupBuilder<BASSARRAY4X_PARAM>>* out) = 0;
  virtual bool GetGroup(Ref<ISpeakerEQParamGroupBuilder<BASSARRAY2X_PARAM>>* out) = 0;
  virtual bool GetGroup(Ref<ISpeakerEQParamGroupBuilder<TWOWAY_PARAM>>* out) = 0;
  virtual bool GetGroup(Ref<ISpeakerEQParamGroupBuilder<SINGLE_PARAM>>* out) = 0;
  // Creates the four empty groups.
  virtual bool Init() = 0;

 protected:
  ~ISpeakerEQParamSet() = default;
};

// One row of the ArrayEQ section. Rows are ordered by key, then by a.
struct ArrayEQParam {
  int32_t key;
  float a;
  // B, C and D: the three values a lookup hands out.
  float bcd[3];
};

struct IArrayEQParamSet : IUnknown {
  // Makes the set's rows the ones LookupArrayEQ searches.
  virtual bool Install() = 0;

 protected:
  ~IArrayEQParamSet() = default;
};
