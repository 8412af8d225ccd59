#include "dspbuild/meter_info.h"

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

class MeterInfoGroup : public RCObjectRootEx<RCObjectSingleThreadModel>,
                       public InterfaceImpl<IMeterInfoGroup, IMeterInfo> {
 public:
  bool Add(IMeterInfo* member) override {
    if (!member) return false;
    members_.emplace_back(member);
    total_ += member->GetWordCount();
    return true;
  }
  bool GetMeterInfo(Ref<IMeterInfo>* out) override {
    *out = static_cast<IMeterInfo*>(this);
    return true;
  }
  int32_t GetWordCount() override { return total_; }
  uint8_t GetType() override { return 0; }
  int32_t ReadWords(void* buffer) override {
    auto* position = static_cast<uint8_t*>(buffer);
    for (auto& member : members_) position += 4 * static_cast<size_t>(member->ReadWords(position));
    return total_;
  }

 private:
  std::vector<Ref<IMeterInfo>> members_;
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
    entries_.back().words = info->GetWordCount();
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
      int32_t now = entry.info->GetWordCount();
      // Sized once per meter size; repeated builds reuse it.
      if (scratch_.size() < 4 * static_cast<size_t>(now > entry.words ? now : entry.words))
        scratch_.resize(4 * static_cast<size_t>(now > entry.words ? now : entry.words));
      int32_t n = entry.info->ReadWords(scratch_.data());
      if (n < 0) n = 0;
      if (n > entry.words) n = entry.words;
      std::memcpy(table_.data() + position + 4, scratch_.data(), 4 * static_cast<size_t>(n));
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
