#include "dspbuild/meter_info.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "dspbuild/module_interfaces.h"
#include "config/qex_config_interfaces.h"
#include "config/trace_log.h"

namespace {

void PutWord(std::vector<uint8_t>& table, size_t offset, uint32_t word) {
  // Little-endian whatever the host.
  for (int i = 0; i < 4; ++i) table[offset + i] = static_cast<uint8_t>(word >> (8 * i));
}

// Reads a meter through scratch (sized for whatever it now reports) and copies
// at most the words counted when it was added into dest; answers how many.
// The space behind dest was sized from that count, so a meter that grew must
// not write more.
int32_t ReadCounted(IMeterInfo* info, int32_t counted, std::vector<uint8_t>& scratch, uint8_t* dest) {
  const int32_t now = info->GetWordCount();
  const size_t need = 4 * static_cast<size_t>(std::max({now, counted, 0}));
  if (scratch.size() < need) scratch.resize(need);
  int32_t n = info->ReadWords(scratch.data());
  n = std::clamp(n, 0, std::max(counted, 0));
  std::memcpy(dest, scratch.data(), 4 * static_cast<size_t>(n));
  return n;
}

class MeterInfoGroup : public RCObjectRootEx<RCObjectSingleThreadModel>,
                       public InterfaceImpl<IMeterInfoGroup, IMeterInfo> {
 public:
  bool Add(IMeterInfo* member) override {
    if (!member) return false;
    const int32_t words = std::max(member->GetWordCount(), 0);
    members_.push_back({member, words});
    total_ += words;
    return true;
  }
  bool GetMeterInfo(Ref<IMeterInfo>* out) override {
    *out = static_cast<IMeterInfo*>(this);
    return true;
  }
  int32_t GetWordCount() override { return total_; }
  uint8_t GetType() override { return 0; }
  // Each member keeps the place its count at adding gave it; words a member
  // could not read are zero.
  int32_t ReadWords(void* buffer) override {
    auto* position = static_cast<uint8_t*>(buffer);
    for (Member& member : members_) {
      const int32_t n = ReadCounted(member.info.get(), member.words, scratch_, position);
      std::memset(position + 4 * n, 0, 4 * static_cast<size_t>(member.words - n));
      position += 4 * static_cast<size_t>(member.words);
    }
    return total_;
  }

 private:
  struct Member {
    Ref<IMeterInfo> info;
    int32_t words;
  };
  std::vector<Member> members_;
  std::vector<uint8_t> scratch_;
  int32_t total_ = 0;
};

class MeterInfoBuilder : public RCObjectRootEx<RCObjectSingleThreadModel>, public IMeterInfoBuilder {
 public:
  explicit MeterInfoBuilder(IGlobalLevelMeter* headerSource) : headerSource_(headerSource) {}
  virtual ~MeterInfoBuilder() = default;

  void AddEntry(int32_t moduleNumber, IMeterInfo* info) {
    entries_.push_back({moduleNumber, info});
    // The size of an entry is fixed when it is added; a meter that later
    // reports more words would overrun the table, so reads are capped to it.
    entries_.back().words = std::max(info->GetWordCount(), 0);
    size_ += 4 * (entries_.back().words + 1);
  }

  bool Build(int32_t* size, const void** table) override {
    if (table_.empty()) {
      size_ += kMeterTableHeaderSize;
      table_.assign(static_cast<size_t>(size_), 0);
      PutWord(table_, 0, static_cast<uint32_t>(size_));
      PutWord(table_, 4, 100);
      PutWord(table_, 136, static_cast<uint32_t>(entries_.size()));
    }
    if (headerSource_) {
      headerSource_->WriteHeaderBlock(0, 0, table_.data() + 8);
      headerSource_->WriteHeaderBlock(0, 1, table_.data() + 8 + kMeterTableHeaderBlockSize);
    }
    size_t position = kMeterTableHeaderSize;
    for (Entry& entry : entries_) {
      const int32_t n = ReadCounted(entry.info.get(), entry.words, scratch_, table_.data() + position + 4);
      PutWord(table_, position,
              static_cast<uint32_t>(entry.moduleNumber) << 16 | static_cast<uint32_t>(n & 0xFF) << 8 |
                  entry.info->GetType());
      position += 4 * (1 + static_cast<size_t>(entry.words));
    }
    *size = size_;
    *table = table_.data();
    return true;
  }

 private:
  struct Entry {
    int32_t moduleNumber;
    Ref<IMeterInfo> info;
    int32_t words = 0;
  };
  Ref<IGlobalLevelMeter> headerSource_;
  std::vector<Entry> entries_;
  int32_t size_ = 0;
  std::vector<uint8_t> table_;
  std::vector<uint8_t> scratch_;
};

}  // namespace

bool CreateMeterInfoBuilder(IQexConfigSetup* configuration, IGlobalLevelMeter* headerSource,
                            int32_t count, const int32_t* moduleNumbers, Ref<IMeterInfoBuilder>* out) {
  Ref<IMeterInfoBuilder> made;
  if (!CreateObject<RCObject2<MeterInfoBuilder>>(NullStruct{}, &made, headerSource)) return false;
  auto* builder = static_cast<MeterInfoBuilder*>(made.get());
  for (int32_t i = 0; i < count; ++i) {
    Ref<IGUIModule> module;
    if (moduleNumbers[i] < 0 ||
        !configuration->FindModuleById(static_cast<uint32_t>(moduleNumbers[i]), &module))
      return false;
    Ref<IMeterInfo> info;
    if (!module->GetMeterInfo(&info) || !info) return false;
    builder->AddEntry(moduleNumbers[i], info.get());
    WriteLog(" add metering info of '%s'(internal name=%s)\n", module->GetLabel(), module->GetName());
  }
  *out = std::move(made);
  return true;
}

bool CreateMeterInfoGroup(Ref<IMeterInfoGroup>* out) {
  return CreateObject<RCObject2Ex<MeterInfoGroup>>(NullStruct{}, out);
}
