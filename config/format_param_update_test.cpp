/*
 * Runs the rendering pass over real creator and serial update lists, with a fake parameter that
 * renders as the parameter model does. Each case enlists parameters, dispatches one list with a
 * call object over a temporary message buffer, then checks the buffer's text and that the list was
 * left empty.
 */
#include "config/format_param_update.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

#include "config/name.h"
#include "framework/step_test_support.h"

namespace {

using CreatorEntry = LinkEntry<IUpdateListEntry2, UAPParamUpdateListCreator>;
using SerialEntry = LinkEntry<IUpdateListEntry2, UAPParamUpdateListSerial>;

// A parameter's text pass as the parameter model does it: its name for the
// buffer's kind, '=', its value and ';', all or nothing.
class FakeParam : public RCObjectRootEx<RCObjectSingleThreadModel>,
                  public InterfaceImpl<CreatorEntry, SerialEntry, IUpdateListEntry2> {
 public:
  FakeParam(IName2* name, std::string value) : name_(name), value_(std::move(value)) {}

  bool GetEntry(Ref<IUpdateListEntry2>* out) override {
    *out = static_cast<IUpdateListEntry2*>(this);
    return true;
  }

  bool Execute(IRenderingScheme* buffer) override {
    if (onExecute) onExecute(buffer);
    uint32_t kind = static_cast<uint32_t>(buffer->GetKind());
    // Unless the buffer is special, a name without the flag for this kind renders nothing, so the
    // parameter stays out of that kind's output.
    if (!buffer->IsSpecial() && !name_->GetFlag(kind)) return false;
    char* area = nullptr;
    int32_t free = buffer->GetWriteArea(&area);
    if (free <= 0) return false;
    int32_t n = name_->GetName(kind, area, free);
    if (n <= 0) return false;
    // The name already fills the first n bytes; the value part goes after it in the room that is
    // left.
    int written = std::snprintf(area + n, static_cast<size_t>(free - n), "=%s;", value_.c_str());
    // A truncated value fails before Commit, so nothing is kept: with a 6-byte buffer, LEVEL
    // leaves at most one byte, too little for =0; and its terminator.
    if (written < 0 || written >= free - n) return false;
    return buffer->Commit(n + written);
  }

  // Enlists the parameter on both lists, so each pass finds it.
  void Changed() {
    CreatorEntry::Enlist();
    SerialEntry::Enlist();
  }

  std::function<void(IRenderingScheme*)> onExecute;

 private:
  Ref<IName2> name_;
  std::string value_;
};

class RenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Made disabled, as the configuration makes them, and switched on later.
    ASSERT_TRUE(CreateUpdateList<UAPParamUpdateListCreator>(false, &creatorCtrl_, &creator_));
    ASSERT_TRUE(CreateUpdateList<UAPParamUpdateListSerial>(false, &serialCtrl_, &serial_));
    creator_->SetEnabled(true);
    serial_->SetEnabled(true);
  }
  void TearDown() override {
    // Drops entries that a failed case left enlisted, so they go with the fixture.
    creator_->Clear();
    serial_->Clear();
  }

  Ref<FakeParam> MakeParam(const char* panelName, const char* serialName, const char* value) {
    // An empty name clears its source's flag; the no-serial-name case relies on this to make
    // Execute refuse.
    const Name::SourceEntry entries[] = {{panelName, panelName[0] != '\0'},
                                         {serialName, serialName[0] != '\0'}};
    Ref<IName2> name;
    RequireStep(CreateConditionalName(std::begin(entries), std::end(entries), &name) && name);
    Ref<FakeParam> param;
    RequireStep(CreateObject<RCObject2Ex<FakeParam>>(NullStruct{}, &param, name.get(),
                                                     std::string(value)) && param);
    return param;
  }

  Ref<ILinkListBuildCtrl> creatorCtrl_, serialCtrl_;
  Ref<ILinkList<IUpdateListEntry2>> creator_, serial_;
};

TEST_F(RenderTest, EveryEntryWritesOnceAndLeavesItsList) {
  Ref<FakeParam> gain = MakeParam("Gain", "GAIN", "-3.0");
  Ref<FakeParam> mute = MakeParam("Mute", "MUTE", "On");
  gain->Changed();
  mute->Changed();

  struct Case {
    int32_t kind;
    ILinkList<IUpdateListEntry2>* list;
    const char* text;
  };
  // Mute, changed last, is expected first in both texts, so each list visits its newest entry
  // first.
  const Case cases[] = {
      {kRenderControlPanel, creator_.get(), "Mute=On;Gain=-3.0;"},
      {kRenderSerialCommand, serial_.get(), "MUTE=On;GAIN=-3.0;"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    // Declared before the call, the buffer outlives it, as the uncounted target must.
    RCObject2WithoutDeleting<TmpMsgBufImpl> buf(100);
    Call_IUpdateListEntry2_FormatParamUpdate call(c.kind, &buf);
    EXPECT_TRUE(c.list->Dispatch(&call));
    EXPECT_STREQ(buf.GetText(), c.text);
    EXPECT_FALSE(c.list->HasEntries());
  }
  EXPECT_EQ(gain->RefCount(), 1) << "the lists let go of every entry";
}

TEST_F(RenderTest, ListsEmptyEvenWhenNothingWasWritten) {
  struct Case {
    const char* what;
    const char* serialName;
    uint32_t bufferSize;
  };
  const Case cases[] = {
      {"no serial name", "", 100},
      {"buffer too small", "LEVEL", 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Ref<FakeParam> p = MakeParam("Level", c.serialName, "0");
    p->Changed();
    RCObject2WithoutDeleting<TmpMsgBufImpl> buf(c.bufferSize);
    Call_IUpdateListEntry2_FormatParamUpdate call(kRenderSerialCommand, &buf);
    // Either case makes Execute fail, yet the entry still leaves the list, since Call never asks
    // to keep it.
    EXPECT_FALSE(serial_->Dispatch(&call));
    // A length of 0 shows that the failed attempt committed nothing.
    EXPECT_EQ(buf.GetLength(), 0u);
    EXPECT_FALSE(serial_->HasEntries());
  }
}

TEST_F(RenderTest, EntriesWriteThroughTheCallsOwnFace) {
  Ref<FakeParam> p = MakeParam("Gain", "GAIN", "1");
  bool checked = false;
  // The scheme seen here is the call's own face, not buf, so its kind, its special flag and its
  // no-op counting are checked directly.
  p->onExecute = [&](IRenderingScheme* scheme) {
    checked = true;
    EXPECT_EQ(scheme->GetKind(), kRenderSerialCommand) << "the pass's kind, not the buffer's";
    EXPECT_FALSE(scheme->IsSpecial());
    void* out = nullptr;
    EXPECT_EQ(scheme->QueryInterface(IID_IUnknown, &out), E_NOTIMPL);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(scheme->AddRef(), 0u);
    EXPECT_EQ(scheme->Release(), 0u);
  };
  p->Changed();
  RCObject2WithoutDeleting<TmpMsgBufImpl> buf(20);
  Call_IUpdateListEntry2_FormatParamUpdate call(kRenderSerialCommand, &buf);
  EXPECT_TRUE(serial_->Dispatch(&call));
  EXPECT_TRUE(checked);
  EXPECT_STREQ(buf.GetText(), "GAIN=1;");
}

}  // namespace
