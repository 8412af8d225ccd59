/*
 * Makes the sets over custom-value parameters. The packed set keeps one 32-bit word parameter in
 * slot 0 and one switch per slot above it. Init makes the first count switches from the flags,
 * GetUap makes any later switch on demand from the word, and OnChanged writes each switch change
 * back into its bit. The address and text sets each place one custom parameter in slot 0.
 */
#include "params/pps_custom_sets.h"

#include "params/pps_creators.h"
#include "params/uap_custom.h"

namespace {

constexpr int32_t kPackedBits = 32;

// The bit of the packed word that switch slot k (1..32) stands for.
constexpr uint32_t BitOfSlot(int32_t slot) { return uint32_t{1} << (kPackedBits - slot); }

}  // namespace

bool ProcessingPS_PackedOnOff::Init(const bool* const& flags) {
  // Null flags or a count outside 1..32 fail before anything is made.
  if (!flags || count_ < 1 || count_ > kPackedBits) return false;
  // Zero-filled, so the bytes past count stand for switches that are off.
  char bytes[kPackedBits] = {};
  for (int32_t i = 0; i < count_; ++i) bytes[i] = flags[i] ? 1 : 0;
  if (!CreateUapPackedOnOff(count_, bytes, &packed_)) return false;
  SetUap(0, packed_.get());
  // Slots 1..count take flags[slot - 1], so slot 1 stands for bit 31 and slot 32 for bit 0.
  for (int32_t slot = 1; slot <= count_; ++slot) {
    Ref<IUAP_OnOff> single;
    if (!CreateUapOnOff(flags[slot - 1], &single)) return false;
    SetUap(slot, single.get());
  }
  return true;
}

uint32_t ProcessingPS_PackedOnOff::Word() {
  uint32_t word = 0;
  // Reads the word's four bytes into a zeroed word.
  packed_->GetValue(sizeof word, &word);
  return word;
}

bool ProcessingPS_PackedOnOff::GetUap(int32_t slot, Ref<IUserAccessibleParameter>* out) {
  // A slot already placed is handed out as is; only missing switch slots are made here.
  if (ProcessingParameterSet::GetUap(slot, out)) return true;
  if (slot < 1 || slot > kPackedBits) return false;
  Ref<IUAP_OnOff> single;
  // Slot 10 tests bit 22, so a word with 1 << 22 set gives a switch that is on. SetUap keeps it,
  // so later calls return the same object.
  if (!CreateUapOnOff((Word() & BitOfSlot(slot)) != 0, &single)) return false;
  SetUap(slot, single.get());
  if (out) *out = std::move(single);
  return true;
}

bool ProcessingPS_PackedOnOff::OnChanged(int32_t cookie, int32_t flags) {
  if (cookie >= 1 && cookie <= kPackedBits) {
    const bool committed = (flags & kUapChangeCommitted) != 0;
    Ref<IUserAccessibleParameter> uap;
    Ref<IUAP_OnOff> single;
    if (ProcessingParameterSet::GetUap(cookie, &uap) && GetUapTypedFace(uap.get(), &single)) {
      uint32_t word = Word();
      // Reads value 0 for a committed change, otherwise value 1, and sets or clears the slot's bit
      // from it.
      if (single->GetValue(committed ? 0 : 1)) {
        word |= BitOfSlot(cookie);
      } else {
        word &= ~BitOfSlot(cookie);
      }
      // The word notifies this set again (cookie 0) only when it moved.
      packed_->SetValue(sizeof word, &word, 0, !committed);
    }
  }
  // Every cookie, including 0 from the word itself, passes on to the base.
  return ProcessingParameterSet::OnChanged(cookie, flags);
}

bool ProcessingPS_IpAddressV4::Init(const uint32_t& address) {
  if (!CreateUapIpAddressV4(address, &uap_)) return false;
  return SetUap(0, uap_.get());
}

bool ProcessingPS_String::Init(const char* const& text) {
  if (!CreateUapString(text, &uap_)) return false;
  return SetUap(0, uap_.get());
}

bool CreateProcessingPS_PackedOnOff(int32_t count, const bool* flags,
                                    Ref<IProcessingParameterSet>* out) {
  return CreateObject<RCObject2Ex<ProcessingPS_PackedOnOff, const bool*>>(flags, out, count);
}

bool CreateProcessingPS_IpAddressV4(uint32_t address, Ref<IProcessingParameterSet>* out) {
  return CreateObject<RCObject2Ex<ProcessingPS_IpAddressV4, uint32_t>>(address, out);
}

bool CreateProcessingPS_String(const char* text, Ref<IProcessingParameterSet>* out) {
  return CreateObject<RCObject2Ex<ProcessingPS_String, const char*>>(text, out);
}
