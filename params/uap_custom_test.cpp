/*
 * Checks the custom-value parameters built by the creators of uap_custom.h, one behavior per test:
 * the value text each kind writes, writing only into room for the whole value, notifying listeners
 * only on a real change, sizes and read-back copies, clones, and how they answer as the custom
 * kind. ValueText and Packed are the shared helpers. ValueText writes a parameter's value into a
 * bounded stack buffer and reports any write past the free bytes; Packed makes a packed-switch
 * parameter or fails the step. Tests that look at update-list texts create a UapLists fixture
 * first, so that the parameters made afterward bind to its lists.
 */
#include "params/uap_custom.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "framework/step_test_support.h"
#include "params/custom_param_parsers.h"
#include "params/uap_test_doubles.h"

namespace {

using uap_test::MakeName;

// The value text of a parameter written into a buffer offering free bytes;
// the byte after the offered area is watched for writes.
std::string ValueText(IUserAccessibleParameter* p, uint32_t free, bool* ok = nullptr,
                      bool* overran = nullptr) {
  // The 64 bytes cover every free size used here, which is at most 60, and the 'Z' fill lets a
  // write at memory[free] show against it.
  char memory[64];
  std::memset(memory, 'Z', sizeof memory);
  // The buffer is handed free + 1 bytes of that memory, and the check below looks at memory[free].
  RCObject2WithoutDeleting<TmpMsgBufImpl> buffer(memory, free + 1);
  bool written = p->WriteText(true, &buffer);
  if (ok) *ok = written;
  if (overran) *overran = memory[free] != 'Z';
  // Only the bytes the buffer counts as written are returned, so an empty string means the value
  // was left out.
  return std::string(memory, buffer.GetLength());
}

Ref<IUAP_Custom> Packed(int32_t count, const char* flags) {
  Ref<IUAP_Custom> p;
  // RequireStep fails the test step unless creation succeeded and left a non-null object in p.
  RequireStep(CreateUapPackedOnOff(count, flags, &p) && p);
  return p;
}

TEST(CustomParameters, FormatTheirValues) {
  // Switch i sets bit 31 - i, so flags 0 and 2 give 0x80000000 | 0x20000000 = 0xA0000000, written
  // as A0000000.
  const char someFlags[] = {1, 0, 1};
  char allFlags[40];
  // Forty set flags serve both the 32-switch case and the 40-switch case; the last eight of the 40
  // are dropped, so both read FFFFFFFF.
  std::memset(allFlags, 1, sizeof allFlags);
  Ref<IUAP_Custom> address, text, empty, sysDesc, mac;
  // The first octet is the most significant byte: C0, A8, 00 and 0A become 192.168.0.10.
  ASSERT_TRUE(CreateUapIpAddressV4(0xC0A8000Au, &address));
  ASSERT_TRUE(CreateUapString("Hall \"A\"", &text));
  ASSERT_TRUE(CreateUapString("", &empty));
  ASSERT_TRUE(CreateUapSysDesc(&sysDesc));
  ASSERT_TRUE(CreateUapMacAddress(&mac));

  struct Case {
    const char* what;
    IUserAccessibleParameter* p;
    const char* text;
  };
  Ref<IUAP_Custom> a0 = Packed(3, someFlags), full = Packed(32, allFlags);
  // With a count of 0 no flag is read, so null flags are accepted and the word stays 00000000.
  Ref<IUAP_Custom> tooMany = Packed(40, allFlags), none = Packed(0, nullptr);
  // Only the 32nd flag, index 31, is set, so only bit 31 - 31 = 0 is set, giving 00000001.
  Ref<IUAP_Custom> last = Packed(32, "\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\1");
  const Case cases[] = {
      {"packed 3 flags", a0.get(), "A0000000"},
      {"packed 32 flags", full.get(), "FFFFFFFF"},
      {"packed, flags beyond 32 left out", tooMany.get(), "FFFFFFFF"},
      {"packed, no flags", none.get(), "00000000"},
      {"packed, flag 32", last.get(), "00000001"},
      {"address", address.get(), "192.168.0.10"},
      {"text, quotes not escaped", text.get(), "\"Hall \"A\"\""},
      {"empty text", empty.get(), "\"\""},
      {"system description", sysDesc.get(), "\"\""},
      {"MAC address before any set", mac.get(), "00-00-00-00-00-00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Sixty free bytes are more than any of these values needs.
    EXPECT_EQ(ValueText(c.p, 60), c.text);
  }
  const uint8_t bytes[6] = {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E};
  // The MAC cannot be read back, yet writing its six bytes changes the text it formats.
  mac->SetValue(0, bytes, 0, false);
  EXPECT_EQ(ValueText(mac.get(), 60), "00-1A-2B-3C-4D-5E");
}

TEST(CustomParameters, FormatOnlyIntoRoomEnoughForTheWholeValue) {
  const char flags[] = {1, 0, 1};
  Ref<IUAP_Custom> packed = Packed(3, flags), address, text, mac;
  ASSERT_TRUE(CreateUapIpAddressV4(0xFFFFFFFFu, &address));
  ASSERT_TRUE(CreateUapString("abc", &text));
  ASSERT_TRUE(CreateUapMacAddress(&mac));

  struct Case {
    const char* what;
    IUserAccessibleParameter* p;
    uint32_t free;
    const char* text;  // "" when the value does not fit
  };
  // The packed word fits in exactly its eight digits, while the address, the quoted text and the
  // MAC each need one byte more than their text: 15 characters need 16, 5 need 6, and 17 need 18.
  const Case cases[] = {
      {"packed in exactly 8", packed.get(), 8, "A0000000"},
      {"packed in 7", packed.get(), 7, ""},
      {"address needs 16", address.get(), 16, "255.255.255.255"},
      {"address in 15", address.get(), 15, ""},
      {"text needs length + 3", text.get(), 6, "\"abc\""},
      {"text in length + 2", text.get(), 5, ""},
      {"MAC needs 18", mac.get(), 18, "00-00-00-00-00-00"},
      {"MAC in 17", mac.get(), 17, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    bool ok = false, overran = false;
    EXPECT_EQ(ValueText(c.p, c.free, &ok, &overran), c.text);
    EXPECT_TRUE(ok) << "the value alone is written even when empty";
    EXPECT_FALSE(overran) << "nothing beyond the offered area";
  }
}

TEST(CustomParameters, WriteNameValueAndSemicolon) {
  uap_test::UapLists lists;
  Ref<IUAP_Custom> address;
  ASSERT_TRUE(CreateUapIpAddressV4(0x0A000001u, &address));
  // A parser of another kind, here the time parser, still lets the name be set.
  ASSERT_TRUE(address->SetNameAndParser(MakeName("Addr").get(),
                                        CustomParamParserTable[kCppTime]))
      << "custom kinds ignore the parser";
  EXPECT_EQ(uap_test::UapLists::Render(lists.creator.get()), "Addr=10.0.0.1;")
      << "a new parameter is queued for the creator text";
}

TEST(CustomParameters, SetValueNotifiesOnlyAChange) {
  const char flags[] = {1};
  Ref<IUAP_Custom> packed = Packed(1, flags), address, text, mac;
  ASSERT_TRUE(CreateUapIpAddressV4(1, &address));
  ASSERT_TRUE(CreateUapString("a", &text));
  ASSERT_TRUE(CreateUapMacAddress(&mac));
  // These equal the values the parameters already hold: one set flag is bit 31, and the address
  // was made from 1.
  const uint32_t samePacked = 0x80000000u, otherWord = 7, sameAddress = 1;
  // Six zero bytes are what a new MAC parameter holds.
  const uint8_t zeros[6] = {}, bytes[6] = {1, 2, 3, 4, 5, 6};

  struct Case {
    const char* what;
    IUAP_Custom* p;
    const void* same;
    const void* other;
  };
  const Case cases[] = {
      {"packed", packed.get(), &samePacked, &otherWord},
      {"address", address.get(), &sameAddress, &otherWord},
      {"text", text.get(), "a", "b"},
      {"MAC", mac.get(), zeros, bytes},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Ref<uap_test::ChangeRecorder> listener = uap_test::MakeChangeRecorder();
    c.p->AdviseChange(listener.get(), 5, true);
    // Writing the value already held notifies nobody.
    c.p->SetValue(0, c.same, 0, false);
    EXPECT_TRUE(listener->changes.empty());
    // Each of these three writes replaces a different value, so each one notifies cookie 5, with
    // flags that follow the source and pending arguments.
    c.p->SetValue(0, c.other, 1, true);
    c.p->SetValue(0, c.same, 0, false);
    c.p->SetValue(0, c.other, 3, false);
    EXPECT_EQ(listener->changes,
              (std::vector<uap_test::Change>{{5, 0x106}, {5, 0x301}, {5, 0xB01}}));
    c.p->AdviseChange(listener.get(), 5, false);
  }
}

TEST(CustomParameters, ValueCopiesAndSizes) {
  const char flags[] = {0, 1};
  Ref<IUAP_Custom> packed = Packed(2, flags), address, text, sysDesc, mac;
  ASSERT_TRUE(CreateUapIpAddressV4(0x01020304u, &address));
  ASSERT_TRUE(CreateUapString("CobraNet", &text));
  ASSERT_TRUE(CreateUapSysDesc(&sysDesc));
  ASSERT_TRUE(CreateUapMacAddress(&mac));

  // Packed and address values are one 32-bit word, the text's size is its 8 characters without a
  // terminator, and the write-only kinds report 0.
  EXPECT_EQ(packed->GetSize(), 4);
  EXPECT_EQ(address->GetSize(), 4);
  EXPECT_EQ(text->GetSize(), 8);
  EXPECT_EQ(sysDesc->GetSize(), 0);
  EXPECT_EQ(mac->GetSize(), 0);

  uint32_t word = 0;
  packed->GetValue(4, &word);
  EXPECT_EQ(word, 0x40000000u);
  address->GetValue(4, &word);
  EXPECT_EQ(word, 0x01020304u);
  word = 9;
  address->GetValue(3, &word);
  EXPECT_EQ(word, 9u) << "a buffer too small for the word gets nothing";

  char name[200];
  std::memset(name, 'Z', sizeof name);
  text->GetValue(sizeof name, name);
  EXPECT_STREQ(name, "CobraNet");
  std::memset(name, 'Z', sizeof name);
  // Four bytes hold three characters and the terminator, so index 4 keeps its fill.
  text->GetValue(4, name);
  EXPECT_STREQ(name, "Cob") << "cut to the buffer";
  EXPECT_EQ(name[4], 'Z');

  std::memset(name, 'Z', sizeof name);
  // The written text appears in the value text below, even though GetValue copies nothing out.
  sysDesc->SetValue(0, "Rack 1", 0, false);
  sysDesc->GetValue(sizeof name, name);
  mac->GetValue(sizeof name, name);
  EXPECT_EQ(name[0], 'Z') << "write-only values cannot be read back";
  EXPECT_EQ(ValueText(sysDesc.get(), 60), "\"Rack 1\"");

  char parsed[8];
  // A text parameter refuses to parse a value.
  EXPECT_FALSE(text->ParseValue("x", -1, parsed));
}

TEST(CustomParameters, ClonesOfPackedWordsAndTexts) {
  uap_test::UapLists lists;
  const char flags[] = {1, 1};
  Ref<IUAP_Custom> packed = Packed(2, flags), text, address, sysDesc, mac;
  ASSERT_TRUE(CreateUapString("copy me", &text));
  ASSERT_TRUE(CreateUapIpAddressV4(1, &address));
  ASSERT_TRUE(CreateUapSysDesc(&sysDesc));
  ASSERT_TRUE(CreateUapMacAddress(&mac));
  ASSERT_TRUE(packed->SetNameAndParser(MakeName("P").get(), nullptr));
  ASSERT_TRUE(text->SetNameAndParser(MakeName("T").get(), nullptr));
  // Clearing drops the entries that creation and naming queued, so the render below holds only the
  // clone's entry.
  lists.creator->Clear();

  Ref<IUAP_Custom> packedCopy, textCopy, none;
  ASSERT_TRUE(packed->Clone(&packedCopy));
  // Flags 0 and 1 set bits 31 and 30, which gives 0xC0000000.
  EXPECT_EQ(ValueText(packedCopy.get(), 60), "C0000000");
  EXPECT_EQ(uap_test::UapLists::Render(lists.creator.get()), "P=C0000000;")
      << "the copy keeps the name and is queued as new";

  ASSERT_TRUE(text->Clone(&textCopy));
  EXPECT_EQ(ValueText(textCopy.get(), 60), "\"copy me\"");
  RCObject2WithoutDeleting<TmpMsgBufImpl> buffer(60);
  // The value-only write with true works above, but a write with false fails for the unnamed copy.
  EXPECT_FALSE(textCopy->WriteText(false, &buffer)) << "a text copy starts unnamed";

  // Only packed and text parameters clone; the others fail and leave none empty.
  EXPECT_FALSE(address->Clone(&none));
  EXPECT_FALSE(sysDesc->Clone(&none));
  EXPECT_FALSE(mac->Clone(&none));
  EXPECT_FALSE(none);
}

TEST(CustomParameters, AnswerAsTheCustomKind) {
  uap_test::UapLists lists;
  const char flags[] = {1};
  Ref<IUAP_Custom> packed = Packed(1, flags), sysDesc, mac;
  ASSERT_TRUE(CreateUapSysDesc(&sysDesc));
  ASSERT_TRUE(CreateUapMacAddress(&mac));
  for (IUAP_Custom* p : {packed.get(), sysDesc.get(), mac.get()}) {
    EXPECT_EQ(p->GetKind(), kUapKindCustom);
    EXPECT_FALSE(p->IsSelector());
    // Of kinds 0 to 3, only kind 3 gives an interface and S_OK; the rest give E_NOINTERFACE and
    // leave face empty.
    for (int32_t kind = 0; kind < 4; ++kind) {
      Ref<IUnknown> face;
      EXPECT_EQ(p->GetTypedInterface(kind, &face), kind == 3 ? S_OK : E_NOINTERFACE);
      EXPECT_EQ(static_cast<bool>(face), kind == 3);
    }
    Ref<IUAP_Custom> typed;
    // GetUapTypedFace succeeds only for the custom interface, so asking for IUAP_OnOff fails.
    EXPECT_TRUE(GetUapTypedFace(p, &typed));
    Ref<IUAP_OnOff> wrong;
    EXPECT_FALSE(GetUapTypedFace(p, &wrong));

    Ref<uap_test::FeedbackRecorder> feedback = uap_test::MakeFeedbackRecorder();
    p->AdviseFeedback(feedback.get(), true);
    // Firing succeeds but sends no value to the advised recorder.
    EXPECT_TRUE(p->FireFeedback(kUapChangeCommitted));
    EXPECT_TRUE(feedback->values.empty()) << "no feedback values from custom kinds";
    p->AdviseFeedback(feedback.get(), false);
  }
  Ref<IUpdateListEntry2> entry;
  // Packed parameters have a serial entry, while the write-only kinds have neither a serial entry
  // nor a listener object.
  EXPECT_TRUE(packed->GetSerialEntry(&entry));
  for (IUAP_Custom* p : {sysDesc.get(), mac.get()}) {
    Ref<IUpdateListEntry2> none;
    Ref<IUnknown> object;
    EXPECT_FALSE(p->GetSerialEntry(&none));
    EXPECT_FALSE(p->QueryListenerObject(&object));
  }
}

TEST(CustomParameters, PackedCreatorNeedsItsFlags) {
  Ref<IUAP_Custom> p;
  // Three switches with null flags are refused and p stays empty; a negative count with null flags
  // is accepted, since no switch is read.
  EXPECT_FALSE(CreateUapPackedOnOff(3, nullptr, &p));
  EXPECT_FALSE(p);
  EXPECT_FALSE(CreateUapString(nullptr, &p));
  EXPECT_TRUE(CreateUapPackedOnOff(-4, nullptr, &p)) << "no switches at all";
}

}  // namespace
