#pragma once
// Value parsers: where a parameter's text form differs from the default of
// its kind (a time in milliseconds, a filter type as a keyword, an on/off
// switch of inverted sense), its descriptor names one of these. Format writes
// the text without a terminating NUL (CPPSelector adds one) and returns its
// length, or 0 and leaves the buffer untouched when the value has no text or
// the text does not fit. Parse takes len -1 for a NUL-terminated text, else
// the first len characters; it fails with the output unchanged when the text
// matches nothing.

#include <cstdint>

#include "framework/com_types.h"
#include "framework/rc_object.h"
#include "framework/ref.h"

// The parser kinds are the parameter kinds they serve.
constexpr int32_t kCppKindAnalog = 0;
constexpr int32_t kCppKindOnOff = 1;
constexpr int32_t kCppKindList = 2;

struct ICustomParamParser : IUnknown {
  // Hands out this parser, referenced, when kind is its own kind.
  virtual bool GetTypedParser(int32_t kind, Ref<ICustomParamParser>* out) = 0;

 protected:
  ~ICustomParamParser() = default;
};

struct ICPPAnalog : ICustomParamParser {
  virtual int32_t Format(float value, char* buf, int32_t len) = 0;
  virtual bool Parse(const char* text, int32_t len, float* out) = 0;

 protected:
  ~ICPPAnalog() = default;
};

// On/off parsers format a state (true = on) and parse to a code: 0 on,
// 1 off, 2 toggle.
struct ICPPOnOff : ICustomParamParser {
  virtual int32_t Format(bool on, char* buf, int32_t len) = 0;
  virtual bool Parse(const char* text, int32_t len, int32_t* code) = 0;

 protected:
  ~ICPPOnOff() = default;
};

struct ICPPList : ICustomParamParser {
  virtual int32_t Format(int32_t value, char* buf, int32_t len) = 0;
  virtual bool Parse(const char* text, int32_t len, int32_t* value) = 0;

 protected:
  ~ICPPList() = default;
};

template <class I, int32_t Kind>
class CPPTypedBase : public RCObjectRootEx<RCObjectSingleThreadModel>, public I {
 public:
  virtual ~CPPTypedBase() = default;

  bool GetTypedParser(int32_t kind, Ref<ICustomParamParser>* out) override {
    if (kind != Kind) return false;
    if (out) *out = static_cast<ICustomParamParser*>(this);
    return true;
  }
};

// Bases of the parsers; Format and Parse are the concrete class's.
class CPPAnalog_Base : public CPPTypedBase<ICPPAnalog, kCppKindAnalog> {};
class CPPOnOff_Base : public CPPTypedBase<ICPPOnOff, kCppKindOnOff> {};
class CPPList_Base : public CPPTypedBase<ICPPList, kCppKindList> {};

// One keyword of a list parser: an alias string and the value it stands for.
struct KeywordValuePair {
  const char* alias;
  int32_t value;
};

// Formats a value as the first form of the first entry that carries it and
// parses a keyword to the value of its entry.
class CPPList_Simple : public CPPList_Base {
 public:
  constexpr CPPList_Simple(const KeywordValuePair* table, int32_t count)
      : table_(table), count_(count) {}

  int32_t Format(int32_t value, char* buf, int32_t len) override;
  bool Parse(const char* text, int32_t len, int32_t* value) override;

 private:
  const KeywordValuePair* table_;
  int32_t count_;
};

// Formats a position as the first character of its entry and parses a
// keyword to its entry's position.
class CPPList1stChar : public CPPList_Base {
 public:
  constexpr CPPList1stChar(const KeywordValuePair* table, int32_t count)
      : table_(table), count_(count) {}

  int32_t Format(int32_t value, char* buf, int32_t len) override;
  bool Parse(const char* text, int32_t len, int32_t* value) override;

 private:
  const KeywordValuePair* table_;
  int32_t count_;
};

// Positions in CustomParamParserTable; the descriptor tables of the module
// families refer to the parsers in this order.
enum CustomParamParserIndex : int32_t {
  kCppInputLRM = 0,        // CPPList1stChar L/R/M
  kCppInputLRMS = 1,       // CPPList1stChar L/R/M/S
  kCppTime = 2,            // CPPTime
  kCppDelaySample = 3,     // CPPDelaySample
  kCppSigGenType = 4,      // CPPSigGenType
  kCppFilterType = 5,      // CPPFilterType
  kCppMeterType = 6,       // CPPMeterType
  kCppInputTypeSel = 7,    // CPPInputTypeSel
  kCppFastSlow = 8,        // CPPFastSlow
  kCppCrsovrType = 9,      // CPPCrsovrType
  kCppSelectOnOff = 10,    // CPPSelectOnOff
  kCppOppositeOnOff = 11,  // CPPOppositeOnOff
  kCppBitmappedOnOff = 12, // CPPBitmappedOnOff
  kCppSelector = 13,       // CPPSelector
  kCppPercent = 14,        // CPPPercent
  kCppSurroundInputSrcs = 15,
  kCppSurroundInputTypes = 16,
  kCppSurroundRoomTypes = 17,
  kCppSurroundMasterFader = 18,
  kCppSurroundUnknown1 = 19,
  kCppSurroundUnknown2 = 20,
  kCppSurroundPlaybackSource = 21,
  kCppSurroundPlaybackChannel = 22,
  kCppOnOffAuto = 23,
  kCustomParamParserCount = 24,
};

// The static parser objects; their last Release never frees them.
extern ICustomParamParser* const CustomParamParserTable[kCustomParamParserCount];
