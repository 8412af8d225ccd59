// The configuration's faces over loaded designs (module families and the
// optimizer are doubles, cards are the real ones).

#include "config/qex_configuration.h"

#include <gtest/gtest.h>

#include <string>

#include "config/loader_test_doubles.h"
#include "config/message_buffer.h"
#include "io/io_card.h"

namespace {

// Builds the smallest accepted design: one DSP, every section header present, and unit 160. It
// resets the doubles first so that earlier tests leave no state behind. It uses EXPECT, so a
// failed load returns an empty config that the callers' ASSERT_TRUE catches.
Ref<IQexConfigSetup> LoadOk(const std::string& cards, const std::string& modules = "") {
  loader_doubles::Reset();
  std::string text = "[MISC]DSP=1;[CARDS]" + cards + "[CREATOR][MODULE]" + modules + "[CONNECTION]";
  LoadErrorRecord record{};
  Ref<IQexConfigSetup> config;
  EXPECT_TRUE(BuildDesign(0, 160, text.c_str(), &record, nullptr, &config)) << text;
  return config;
}

// Valid only because BuildDesign produces a QexConfiguration behind the setup face.
QexConfiguration* Impl(const Ref<IQexConfigSetup>& config) {
  return static_cast<QexConfiguration*>(config.get());
}

TEST(QexConfiguration, LabelUsedTwiceNamesNeitherModule) {
  // Modules a and b share label L, while c alone carries M.
  Ref<IQexConfigSetup> config = LoadOk("", "a {\"L\"} : SRC; b {\"L\"} : SINK; c {\"M\"} : SRC;");
  ASSERT_TRUE(config);
  Ref<IGUIModule> m;
  EXPECT_FALSE(config->FindModule("L", true, &m));
  EXPECT_TRUE(config->FindModule("a", false, &m));
  EXPECT_TRUE(config->FindModule("b", false, &m));
  EXPECT_TRUE(config->FindModule("M", true, &m));
  EXPECT_STREQ(m->GetName(), "c");
}

TEST(QexConfiguration, CardsInIdOrderAndLayout) {
  // The slots are listed out of order to show that GetCard orders cards by id, not by text.
  Ref<IQexConfigSetup> config = LoadOk("SLOT3=8OUT; SLOT1=4IN; GPSLOT2=GPIO;");
  ASSERT_TRUE(config);
  Ref<IIOCard> card;
  ASSERT_TRUE(config->GetCard(0, &card));
  EXPECT_EQ(card->GetCardId(), 0xA0000002u) << "SLOT1's card comes first";
  ASSERT_TRUE(config->GetCard(1, &card));
  EXPECT_EQ(card->GetCardId(), 0xA0020005u);
  EXPECT_FALSE(config->GetCard(2, &card)) << "GPIO cards are not audio cards";

  CardLayoutEntry layout[10];
  // Every entry is first filled with 7s, so any entry the call leaves unwritten would show up.
  for (auto& e : layout) e = {7, 7, 7};
  EXPECT_TRUE(config->GetCardLayout(layout));
  EXPECT_EQ(layout[0].cardType, 2);
  EXPECT_EQ(layout[0].inputCount, -1) << "no module has set the card's counts";
  EXPECT_EQ(layout[2].cardType, 5);
  // Empty slots report no card and no channels, not what the array held.
  EXPECT_EQ(layout[1].cardType, 0);
  EXPECT_EQ(layout[1].inputCount, 0);
  EXPECT_EQ(layout[9].outputCount, 0);
}

TEST(QexConfiguration, GpioPorts) {
  Ref<IQexConfigSetup> config = LoadOk("GPSLOT2=GPIO;");
  ASSERT_TRUE(config);
  Ref<IUnknown> port, inSlot, again, other;
  ASSERT_TRUE(config->GetGpioPort("2", &port));
  ASSERT_TRUE(config->GetGpioInSlot(9, &inSlot)) << "GPSLOT2 of unit 160 is filed under 0xA009";
  EXPECT_EQ(port.get(), inSlot.get());

  // Another unit's port is made on first request and kept.
  ASSERT_TRUE(config->GetGpioPort("161, 1", &other));
  ASSERT_TRUE(config->GetGpioPort("161,1", &again));
  EXPECT_EQ(other.get(), again.get());
  EXPECT_NE(other.get(), port.get());

  struct Case {
    const char* reference;
    bool ok;
  };
  // The test accepts "1" while only GPSLOT2 is declared.
  const Case cases[] = {
      {"", false},      {"3", false},    {"0", false},   {"300,1", false},
      {"161,", false},  {"1", true},     {"nomodule", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reference);
    Ref<IUnknown> p;
    EXPECT_EQ(config->GetGpioPort(c.reference, &p), c.ok);
  }
}

TEST(QexConfiguration, AttachModuleToSlot) {
  Ref<IQexConfigSetup> config = LoadOk("SLOT1=4IN;");
  ASSERT_TRUE(config);
  IIOCardModuleMapper* mapper = Impl(config);
  Ref<IGUIModule> module;
  // Slot 3 is SLOT4, which holds no card in this design.
  EXPECT_FALSE(mapper->AttachModuleToSlot(3, config.get())) << "no card in SLOT4";
  EXPECT_TRUE(mapper->AttachModuleToSlot(0, config.get()));
  EXPECT_EQ(Impl(config)->GetModuleInSlot(0), static_cast<IUnknown*>(config.get()));
  // Attaching the configuration itself creates the self-reference that Clear removes at the end.
  EXPECT_TRUE(mapper->AttachModuleToSlot(9, config.get())) << "a GPIO slot always takes a module";
  Ref<IUnknown> port;
  EXPECT_FALSE(config->GetGpioInSlot(9, &port)) << "the entry has no port yet";
  // Drop the self-references before the configuration goes.
  Impl(config)->Clear();
}

TEST(QexConfiguration, SmallOperations) {
  Ref<IQexConfigSetup> config = LoadOk("");
  ASSERT_TRUE(config);
  // Kind 2 is refused, and kind 0 is accepted.
  EXPECT_FALSE(config->EnableParamUpdates(2, true));
  EXPECT_TRUE(config->EnableParamUpdates(0, true));
  EXPECT_EQ(config->GetGuid(), nullptr);
  EXPECT_FALSE(config->HasPendingUpdates());
  char name[4] = {'x', 'x', 'x', 'x'};
  // With a negative size, the 'x' fill stays in place, which shows nothing was written.
  EXPECT_EQ(config->GetUnitName(name, -1), 0);
  EXPECT_EQ(name[0], 'x');
  EXPECT_EQ(config->GetUnitId(), 160);
  EXPECT_FALSE(config->IsMainUnit());

  IPresetNameNotifier* notifier = Impl(config);
  notifier->SetPresetName("MAIN");
  const char* text = nullptr;
  EXPECT_EQ(config->GetPresetName(&text), 4);
  EXPECT_STREQ(text, "MAIN");

  // A buffer that reports kind 2, which RenderParamUpdates refuses outright.
  struct KindTwo : TmpMsgBufImpl {
    KindTwo() : TmpMsgBufImpl(16) {}
    int32_t GetKind() override { return 2; }
  };
  // A stack object whose release never deletes it.
  RCObject2WithoutDeleting<KindTwo> other;
  EXPECT_FALSE(config->RenderParamUpdates(&other)) << "kind 2 renders nothing";
  RCObject2WithoutDeleting<TmpMsgBufImpl> panel(16);
  EXPECT_FALSE(config->RenderParamUpdates(&panel)) << "nothing is queued";

  Ref<IEnumXXX<ILinkTable>> tables;
  ASSERT_TRUE(config->EnumLinkTables(&tables));
  Ref<ILinkTable> table;
  // Starting at 9 shows that Next writes 0 when the list is empty.
  uint32_t fetched = 9;
  EXPECT_EQ(tables->Next(1, &table, &fetched), S_FALSE);
  EXPECT_EQ(fetched, 0u);

  IGlobalLevelMeter* proxy = Impl(config)->GetLevelMeterProxy();
  EXPECT_FALSE(proxy->SetLevel(1, 2)) << "no meter set";
  void* out = nullptr;
  EXPECT_EQ(proxy->QueryInterface(IID_IUnknown, &out), E_FAIL);
}

TEST(QexConfiguration, CreatorSection) {
  loader_doubles::Reset();
  std::string text =
      "[MISC]DSP=1;[CARDS][MODULE][CONNECTION]\n"
      "[CREATOR]\nGUID = {1234-AB} ;\nQEXNAME=\"Hall A\";\nMAIN=yes;\nSERIAL_COMMAND=N;\n"
      "RS232C=(BAUDRATE=9600, LENGTH=7, PARITY=EVEN);\n"
      "DAYLIGHTSAVING={(2024,3,31,2)(2024,10,27,3)1};\n";
  // -1 in every field shows what, if anything, a successful load writes.
  LoadErrorRecord record{-1, -1, -1, -1};
  Ref<IQexConfigSetup> config;
  ASSERT_TRUE(BuildDesign(0, 160, text.c_str(), &record, nullptr, &config));
  EXPECT_EQ(record.code, -1) << "a design with a CREATOR section records nothing";
  EXPECT_STREQ(config->GetGuid(), "{1234-AB}");
  EXPECT_TRUE(config->IsMainUnit());
  char name[16];
  ASSERT_EQ(config->GetUnitName(name, 4), 4);
  EXPECT_EQ(std::string(name, 4), "Hall");
  const char* creator = nullptr;
  int32_t length = config->GetCreatorText(&creator);
  EXPECT_EQ(std::string(creator, static_cast<size_t>(length)).substr(0, 6), "\nGUID ");
  // The line end that closes the section is not part of the creator text.
  EXPECT_EQ(creator[length - 1], ';') << "the section's closing line end is dropped";
  const CreatorSettings& settings = Impl(config)->GetCreatorSettings();
  EXPECT_FALSE(settings.serialCommand);
  EXPECT_EQ(settings.serial.baudRate, 9600);
  EXPECT_EQ(settings.serial.parity, 1);

  IDaylightSavingInfo* dst = Impl(config);
  // Inside the interval: 00:30 on June 1 moves back one hour to May 31, 23:30.
  CalendarTime t{2024, 6, 1, 0, 30, 0};
  EXPECT_TRUE(dst->AdjustForDaylightSaving(&t));
  EXPECT_EQ(t.day, 31);
  EXPECT_EQ(t.hour, 23);
  CalendarTime winter{2024, 12, 1, 5, 0, 0};
  EXPECT_FALSE(dst->AdjustForDaylightSaving(&winter));
  EXPECT_EQ(winter.hour, 5);

  // A rejected CREATOR statement fails the load with error 2 of section 10.
  std::string bad = "[MISC]DSP=1;[CARDS][MODULE][CONNECTION][CREATOR]QEXNAME=Hall;";
  Ref<IQexConfigSetup> none;
  EXPECT_FALSE(BuildDesign(0, 160, bad.c_str(), &record, nullptr, &none));
  EXPECT_EQ(record.section, 10);
  EXPECT_EQ(record.code, 2);
}

TEST(QexConfiguration, SetModuleParamFailureWritesErrorNine) {
  LoadErrorRecord record{0, 0, 0, 0};
  // Constructed directly, without a load, so the record receives only the setter's error.
  RCObject2ExWithoutDeleting<QexConfiguration> config(1, 160, SerialPortSettings{}, &record);
  Ref<IGUIModule> none;
  EXPECT_FALSE(config.SetModuleParamOnOff(none.get(), "1", true));
  EXPECT_EQ(record.code, 9);
  record.code = 0;
  EXPECT_FALSE(config.SetModuleParamAnalog(none.get(), "1", 0.5f));
  EXPECT_EQ(record.code, 9);
}

TEST(QexConfiguration, ResourceUsageNeedsAValidResult) {
  // A null record, and no build, so m_validResult stays false.
  RCObject2ExWithoutDeleting<QexConfiguration> bare(1, 160, SerialPortSettings{}, nullptr);
  // The 5s are sentinels that must survive the refused call.
  uint32_t used[3] = {5, 5, 5};
  EXPECT_FALSE(bare.GetResourceUsage(used, nullptr));
  EXPECT_EQ(used[0], 5u);
}

}  // namespace
