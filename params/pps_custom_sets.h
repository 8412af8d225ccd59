#pragma once
// The sets over custom-value parameters: a word of packed switches, an IPv4
// address and a text. Modules make them through the creators of
// pps_creators.h.

#include <cstdint>

#include "params/processing_parameter_set.h"
#include "params/user_accessible_parameter.h"

// Slot 0 the packed word, slots 1..count its switches (switch k is bit
// 32 - k). Every one of the 32 bits can be reached as a switch: asking for a
// slot not made yet makes it from the word. A switch change is folded back
// into the word, committed or pending as the switch changed.
class ProcessingPS_PackedOnOff : public ProcessingParameterSet {
 public:
  explicit ProcessingPS_PackedOnOff(int32_t count) : count_(count) {}
  bool Init(const bool* const& flags);
  bool GetUap(int32_t slot, Ref<IUserAccessibleParameter>* out) override;
  bool OnChanged(int32_t cookie, int32_t flags) override;

 private:
  uint32_t Word();

  int32_t count_;
  Ref<IUAP_Custom> packed_;
};

class ProcessingPS_IpAddressV4 : public ProcessingParameterSet {
 public:
  bool Init(const uint32_t& address);

 private:
  Ref<IUAP_Custom> uap_;
};

class ProcessingPS_String : public ProcessingParameterSet {
 public:
  bool Init(const char* const& text);

 private:
  Ref<IUAP_Custom> uap_;
};
