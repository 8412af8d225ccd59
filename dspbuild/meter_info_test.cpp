/*
 * Tests the meter-information table builder and the meter group, using counting meters and a stub
 * configuration keyed by module number. The builder tests check the byte layout, the in-place
 * refill, the refusal of unknown or meterless modules, and that a meter reporting more words later
 * cannot widen its entry. The group tests check that members are laid end to end and keep the word
 * counts they had when added.
 */
#include "dspbuild/meter_info.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "dspbuild/gui_module_stub.h"
#include "config/log_capture.h"
#include "config/qex_config_stub.h"

namespace {

// Reads a little-endian word so the checks hold on any host. The top byte is widened to uint32_t
// before its shift so a byte of 0x80 or more does not land in an int's sign bit.
uint32_t Word(const void* table, size_t byteOffset) {
  const auto* b = static_cast<const uint8_t*>(table) + byteOffset;
  return b[0] | b[1] << 8 | b[2] << 16 | static_cast<uint32_t>(b[3]) << 24;
}

// Words count up from a base so every read is recognisable.
class CountingMeter : public RCObjectRootEx<RCObjectSingleThreadModel>, public IMeterInfo {
 public:
  CountingMeter(int32_t words, uint8_t type, uint32_t base) : words_(words), type_(type), base_(base) {}
  virtual ~CountingMeter() = default;
  int32_t GetWordCount() override { return words_; }
  uint8_t GetType() override { return type_; }
  int32_t ReadWords(void* buffer) override {
    for (int32_t i = 0; i < words_; ++i) {
      // Each read adds 100 to every word, so a refill is recognisable: base 0x20 reads as 0x20,
      // then 0x84.
      uint32_t w = base_ + static_cast<uint32_t>(i) + reads_ * 100;
      std::memcpy(static_cast<uint8_t*>(buffer) + 4 * i, &w, 4);
    }
    ++reads_;
    return words_;
  }
  // Public so a test can change the count a meter reports after the meter has been added.
  int32_t words_;

 private:
  uint8_t type_;
  uint32_t base_;
  uint32_t reads_ = 0;
};

Ref<IMeterInfo> Meter(int32_t words, uint8_t type, uint32_t base) {
  Ref<IMeterInfo> m;
  CreateObject<RCObject2<CountingMeter>>(NullStruct{}, &m, words, type, base);
  return m;
}

class MeteredModule : public RCObjectRootEx<RCObjectSingleThreadModel>, public GUIModuleStub {
 public:
  MeteredModule(std::string name, Ref<IMeterInfo> meter) : name_(std::move(name)), meter_(meter) {}
  virtual ~MeteredModule() = default;
  const char* GetName() override { return name_.c_str(); }
  const char* GetLabel() override { return "lbl"; }
  // Fails when the module has no meter, which is how module 1, "silent", gets refused.
  bool GetMeterInfo(Ref<IMeterInfo>* out) override { return meter_ && (*out = meter_, true); }

 private:
  std::string name_;
  Ref<IMeterInfo> meter_;
};

class Modules : public RCObjectRootEx<RCObjectSingleThreadModel>, public QexConfigSetupStub {
 public:
  virtual ~Modules() = default;
  bool FindModuleById(uint32_t n, Ref<IGUIModule>* out) override {
    auto it = byNumber.find(n);
    // Numbers not added are not found, as with module 4 in the refusal test.
    return it != byNumber.end() && (*out = it->second, true);
  }
  void Add(uint32_t n, const char* name, Ref<IMeterInfo> meter) {
    Ref<IGUIModule> m;
    CreateObject<RCObject2<MeteredModule>>(NullStruct{}, &m, name, meter);
    byNumber[n] = m;
  }
  std::map<uint32_t, Ref<IGUIModule>> byNumber;
};

TEST(MeterInfo, TableLayoutAndRefill) {
  RCObject2WithoutDeleting<Modules> config;
  config.Add(7, "m7", Meter(3, 2, 0x10));
  config.Add(9, "m9", Meter(5, 1, 0x20));
  LogCapture log;
  // The order of this array, not the numbers' values, sets the entry order, so module 9 comes
  // first.
  const int32_t numbers[] = {9, 7};
  Ref<IMeterInfoBuilder> builder;
  ASSERT_TRUE(CreateMeterInfoBuilder(&config, nullptr, 2, numbers, &builder));
  EXPECT_EQ(log.Text(), " add metering info of 'lbl'(internal name=m9)\n"
                        " add metering info of 'lbl'(internal name=m7)\n");
  int32_t size = 0;
  const void* table = nullptr;
  ASSERT_TRUE(builder->Build(&size, &table));
  // 180 = 140 header bytes + (1 + 5) * 4 for module 9 + (1 + 3) * 4 for module 7, that is 140 + 24
  // + 16.
  EXPECT_EQ(size, 180);
  EXPECT_EQ(Word(table, 0), 180u);
  EXPECT_EQ(Word(table, 4), 100u);
  EXPECT_EQ(Word(table, 136), 2u);
  // Module 9's header word is 9 << 16, then its 5 words << 8, then type 1.
  EXPECT_EQ(Word(table, 140), (9u << 16) | (5u << 8) | 1u);
  EXPECT_EQ(Word(table, 144), 0x20u);
  // Module 7's entry starts at 140 + 24 = 164 and its words at 168, so its third word, 0x10 + 2,
  // sits at 176.
  EXPECT_EQ(Word(table, 164), (7u << 16) | (3u << 8) | 2u);
  EXPECT_EQ(Word(table, 168), 0x10u);
  EXPECT_EQ(Word(table, 176), 0x12u);

  const void* again = nullptr;
  ASSERT_TRUE(builder->Build(&size, &again));
  // The second Build returns the same buffer and shows the meter's second read, 0x20 + 100.
  EXPECT_EQ(again, table) << "the table is refilled in place";
  EXPECT_EQ(Word(table, 144), 0x20u + 100);
}

TEST(MeterInfo, EmptyListAndRefusals) {
  RCObject2WithoutDeleting<Modules> config;
  config.Add(1, "silent", nullptr);
  Ref<IMeterInfoBuilder> builder;
  ASSERT_TRUE(CreateMeterInfoBuilder(&config, nullptr, 0, nullptr, &builder));
  int32_t size = 0;
  const void* table = nullptr;
  builder->Build(&size, &table);
  // With no entries the table is only the 140-byte header, and the count word at 136 is zero.
  EXPECT_EQ(size, 140);
  EXPECT_EQ(Word(table, 136), 0u);

  const int32_t missing[] = {4};
  const int32_t silent[] = {1};
  Ref<IMeterInfoBuilder> none;
  // Both refusals leave none empty.
  EXPECT_FALSE(CreateMeterInfoBuilder(&config, nullptr, 1, missing, &none));
  EXPECT_FALSE(CreateMeterInfoBuilder(&config, nullptr, 1, silent, &none));
  EXPECT_FALSE(none);
}

TEST(MeterInfo, AMeterThatGrowsCannotOverrunItsEntry) {
  RCObject2WithoutDeleting<Modules> config;
  Ref<IMeterInfo> meter = Meter(2, 0, 0x30);
  config.Add(3, "grows", meter);
  const int32_t numbers[] = {3};
  Ref<IMeterInfoBuilder> builder;
  ASSERT_TRUE(CreateMeterInfoBuilder(&config, nullptr, 1, numbers, &builder));
  // The meter grows to 50 words after its entry was sized for 2.
  static_cast<CountingMeter*>(meter.get())->words_ = 50;
  int32_t size = 0;
  const void* table = nullptr;
  builder->Build(&size, &table);
  // 152 = 140 + (1 + 2) * 4, and the header word still counts 2 words with type 0.
  EXPECT_EQ(size, 152);
  EXPECT_EQ(Word(table, 140), (3u << 16) | (2u << 8));
}

TEST(MeterInfo, GroupConcatenatesItsMembers) {
  Ref<IMeterInfoGroup> group;
  ASSERT_TRUE(CreateMeterInfoGroup(&group));
  group->Add(Meter(2, 3, 0x100).get());
  group->Add(Meter(3, 1, 0x200).get());
  Ref<IMeterInfo> info;
  ASSERT_TRUE(group->GetMeterInfo(&info));
  // The count is the sum of the members' counts at adding, 2 + 3.
  EXPECT_EQ(info->GetWordCount(), 5);
  EXPECT_EQ(info->GetType(), 0);
  uint32_t words[5] = {};
  // Members follow one another: words 0 to 1 come from the first meter and words 2 to 4 from the
  // second.
  EXPECT_EQ(info->ReadWords(words), 5);
  EXPECT_EQ(words[0], 0x100u);
  EXPECT_EQ(words[1], 0x101u);
  EXPECT_EQ(words[2], 0x200u);
  EXPECT_EQ(words[4], 0x202u);
}

TEST(MeterInfo, GroupMembersKeepTheWordsCountedWhenAdded) {
  Ref<IMeterInfoGroup> group;
  ASSERT_TRUE(CreateMeterInfoGroup(&group));
  Ref<IMeterInfo> grows = Meter(2, 0, 0x100);
  Ref<IMeterInfo> fails = Meter(2, 0, 0x200);
  Ref<IMeterInfo> last = Meter(1, 0, 0x300);
  group->Add(grows.get());
  group->Add(fails.get());
  group->Add(last.get());
  // Both changes come after adding, so the group still places the members at offsets 0, 2 and 4.
  static_cast<CountingMeter*>(grows.get())->words_ = 40;
  static_cast<CountingMeter*>(fails.get())->words_ = 0;  // reads nothing now
  Ref<IMeterInfo> info;
  ASSERT_TRUE(group->GetMeterInfo(&info));
  EXPECT_EQ(info->GetWordCount(), 5);
  uint32_t words[6] = {9, 9, 9, 9, 9, 0xAAAA};
  EXPECT_EQ(info->ReadWords(words), 5);
  // grows is cut to its two counted words, fails now reads none so its two places are zeroed, last
  // stays at index 4, and the sixth word past the total is left untouched.
  const uint32_t expected[6] = {0x100, 0x101, 0, 0, 0x300, 0xAAAA};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(words[i], expected[i]) << "word " << i;
}

}  // namespace
