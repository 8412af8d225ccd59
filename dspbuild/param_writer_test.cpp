// The writer faces DSP-side modules listen to their parameter sets with:
// typed roots counted on their owner, member writers that are not counted,
// and the quantized module's remembered (set, listener) pairs.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "dspbuild/param_set_test_doubles.h"
#include "dspbuild/param_writer_base.h"
#include "dspbuild/quantize_module.h"
#include "io/param_writer.h"
#include "io/param_writer_root.h"

using param_set_doubles::MakeRecordingSet;
using param_set_doubles::RecordingSet;

namespace {

using Log = std::vector<std::string>;

// Takes exactly size bytes, so a zero-length value logs as an empty string: the last case below
// logs "gain  7" with two spaces.
std::string Bytes(const void* value, uint32_t size) {
  return std::string(static_cast<const char*>(value), size);
}

// An owner of three typed faces, as the card modules carry them.
class ThreeFaces : public RCObjectRootEx<RCObjectSingleThreadModel>,
                   public ParamWriterRoot<PW_Gain>,
                   public ParamWriterRoot<PW_Polarity>,
                   public ParamWriterRoot<PW_Phantom> {
 public:
  ThreeFaces(Log* log, bool* destroyed) : log_(log), destroyed_(destroyed) {}
  ~ThreeFaces() override { *destroyed_ = true; }

  bool WriteTyped(PW_Gain* tag, const void* value, uint32_t size, int32_t flag) override {
    return Record("gain", tag, value, size, flag);
  }
  bool WriteTyped(PW_Polarity* tag, const void* value, uint32_t size, int32_t flag) override {
    return Record("polarity", tag, value, size, flag);
  }
  bool WriteTyped(PW_Phantom* tag, const void* value, uint32_t size, int32_t flag) override {
    // Records the call yet answers false, so the cases can check that a face passes its owner's
    // result back rather than a fixed true.
    Record("phantom", tag, value, size, flag);
    return false;
  }

  // Each face comes from its own ParamWriterRoot base, so a write through face 1 must reach only
  // the polarity overload.
  IParamWriter* Face(int which) {
    switch (which) {
      case 0: return ParamWriterRoot<PW_Gain>::GetWriterFace();
      case 1: return ParamWriterRoot<PW_Polarity>::GetWriterFace();
      default: return ParamWriterRoot<PW_Phantom>::GetWriterFace();
    }
  }
  int32_t Count() const { return RefCount(); }

 private:
  bool Record(const char* what, const void* tag, const void* value, uint32_t size, int32_t flag) {
    log_->push_back(std::string(what) + " " + Bytes(value, size) + " " + std::to_string(flag) +
                    (tag ? " tagged" : ""));
    return true;
  }
  Log* log_;
  bool* destroyed_;
};
using ThreeFacesObject = RCObject2Ex<ThreeFaces>;

// One owner, held through its first face.
class TypedWriterFaces : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(CreateObject<ThreeFacesObject>(NullStruct{}, &held, &log, &destroyed));
    // held points at the gain face; casting it through its ParamWriterRoot<PW_Gain> base recovers
    // the object. The one reference from creation gives the count of 1 the tests start from.
    owner = static_cast<ThreeFacesObject*>(static_cast<ParamWriterRoot<PW_Gain>*>(held.get()));
  }

  Log log;
  bool destroyed = false;
  Ref<IParamWriterEx<PW_Gain>> held;
  ThreeFaces* owner = nullptr;
};

TEST_F(TypedWriterFaces, EachFaceReachesItsOwnKindOnly) {

  struct Case {
    int face;
    const char* value;
    int32_t flag;
    bool result;
    const char* logged;
  };
  // None of the expected lines ends in " tagged", so each face must hand its owner a null tag.
  const Case cases[] = {
      {0, "g1", 3, true, "gain g1 3"},
      {1, "p", 0, true, "polarity p 0"},
      {2, "ph", -1, false, "phantom ph -1"},
      {0, "", 7, true, "gain  7"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.logged);
    // Cleared per case, so each case expects exactly one line.
    log.clear();
    EXPECT_EQ(owner->Face(c.face)->Write(c.value, static_cast<uint32_t>(std::strlen(c.value)), c.flag),
              c.result);
    EXPECT_EQ(log, Log{c.logged});
  }
}

TEST_F(TypedWriterFaces, FacesShareTheOwnersOneCount) {
  EXPECT_EQ(owner->Count(), 1);
  {
    // Each reference taken through another face raises the owner's single count: 1 plus two gives
    // 3.
    Ref<IParamWriter> polarity(owner->Face(1));
    Ref<IParamWriter> phantom(owner->Face(2));
    EXPECT_EQ(owner->Count(), 3);
  }
  EXPECT_EQ(owner->Count(), 1);

  // The last reference taken through another face than the first frees it.
  Ref<IParamWriter> last(owner->Face(2));
  // Dropping the gain reference made at creation leaves the phantom one, so the owner still lives
  // at a count of 1.
  held = nullptr;
  EXPECT_FALSE(destroyed);
  last = nullptr;
  EXPECT_TRUE(destroyed);
}

TEST_F(TypedWriterFaces, QueriesAndMergeKeysAnswerNothing) {
  for (int face = 0; face < 3; ++face) {
    SCOPED_TRACE(face);
    IParamWriter* w = owner->Face(face);
    // out starts at a known address so the test can see whether a failed query wrote to it.
    void* sentinel = &log;
    void* out = sentinel;
    EXPECT_EQ(w->QueryInterface(IID_IUnknown, &out), E_NOINTERFACE);
    EXPECT_EQ(out, sentinel);
    Ref<IUnknown> key(w);  // any object: it must stay in place
    IUnknown* before = key.get();
    EXPECT_FALSE(w->GetMergeKeyOnOff(true, &key));
    EXPECT_FALSE(w->GetMergeKeyAnalog(1.5f, &key));
    EXPECT_FALSE(w->GetMergeKeyList(3, &key));
    EXPECT_EQ(key.get(), before);
  }
  // Neither the queries nor the merge-key calls may reach WriteTyped.
  EXPECT_TRUE(log.empty());
}

// A member writer of a module: it records what reaches it.
class MemberWriter : public ParamWriterBase2 {
 public:
  explicit MemberWriter(Log* log) : log_(log) {}
  bool Write(const void* value, uint32_t size, int32_t flag) override {
    log_->push_back("write " + Bytes(value, size) + " " + std::to_string(flag));
    return true;
  }

 private:
  Log* log_;
};

TEST(ParamWriterBase2, FaceForwardsToTheWriterWhichIsNeverCounted) {
  Log log;
  // A plain stack object: its lifetime is the scope, not a count.
  MemberWriter writer(&log);
  IParamWriter* face = writer.GetWriterFace();

  void* out = nullptr;
  EXPECT_EQ(writer.QueryInterface(IID_IUnknown, &out), S_OK);
  EXPECT_EQ(out, static_cast<IUnknown*>(&writer));
  // The writer object itself is not a writer; its face asks the object.
  out = nullptr;
  // The face forwards the query to the writer object, so both answer with the same IUnknown
  // pointer.
  EXPECT_EQ(face->QueryInterface(IID_IUnknown, &out), S_OK);
  EXPECT_EQ(out, static_cast<IUnknown*>(&writer));
  constexpr IID kParamWriterId = {0x12345678, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}};
  // An id the writer does not answer gives E_NOINTERFACE both directly and through the face.
  EXPECT_EQ(writer.QueryInterface(kParamWriterId, &out), E_NOINTERFACE);
  EXPECT_EQ(face->QueryInterface(kParamWriterId, &out), E_NOINTERFACE);

  for (int i = 0; i < 5; ++i) {
    // Every count call answers 0, even with two releases per AddRef over five rounds, and the
    // stack object is never deleted.
    EXPECT_EQ(face->AddRef(), 0u);
    EXPECT_EQ(face->Release(), 0u);
    EXPECT_EQ(face->Release(), 0u);
  }
  EXPECT_TRUE(face->Write("ab", 2, 9));
  EXPECT_EQ(log, Log{"write ab 9"});

  // key starts at the face; the base merge-key methods answer false and leave it there.
  Ref<IUnknown> key(face);
  EXPECT_FALSE(face->GetMergeKeyOnOff(false, &key));
  EXPECT_FALSE(face->GetMergeKeyAnalog(-3.0f, &key));
  EXPECT_FALSE(face->GetMergeKeyList(65535, &key));
  EXPECT_EQ(key.get(), static_cast<IUnknown*>(face));
}

TEST(ParamWriterBase2, LeavesItsSetWhenDestroyed) {
  struct Case {
    const char* name;
    bool advise;
    bool accept;
    Log expected;
  };
  // A refused add is still logged by the recording set, but the writer then keeps nothing, so its
  // destructor sends no remove; a writer never advised does not touch the set at all.
  const Case cases[] = {
      {"advised", true, true, {"set.add", "set.remove"}},
      {"refused", true, false, {"set.add"}},
      {"never advised", false, true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Log log, writes;
    Ref<RecordingSet> set = MakeRecordingSet(&log);
    set->acceptListeners = c.accept;
    {
      MemberWriter writer(&writes);
      if (c.advise) {
        EXPECT_EQ(writer.Advise(set.get()), c.accept);
      }
      // Fired while the writer lives, so one write arrives only when the writer actually joined.
      set->Fire("v", 1, 0);
    }
    EXPECT_EQ(log, c.expected);
    EXPECT_TRUE(set->listeners.empty());
    EXPECT_EQ(writes.size(), c.advise && c.accept ? 1u : 0u);
  }
}

TEST(ParamWriterBase2, ListensToOneSetOnce) {
  Log log, writes;
  Ref<RecordingSet> first = MakeRecordingSet(&log, "first");
  Ref<RecordingSet> second = MakeRecordingSet(&log, "second");
  {
    MemberWriter writer(&writes);
    EXPECT_TRUE(writer.Advise(first.get()));
    // Advising the same set again answers true without a second add, as the single "first.add" in
    // the log shows.
    EXPECT_TRUE(writer.Advise(first.get()));
    EXPECT_TRUE(writer.Advise(second.get()));
  }
  // The new set is joined before the old one is left, so "second.add" precedes "first.remove"; the
  // destructor then leaves the second set.
  EXPECT_EQ(log, (Log{"first.add", "second.add", "first.remove", "second.remove"}));
  EXPECT_TRUE(first->listeners.empty());
  EXPECT_TRUE(second->listeners.empty());
}

// A DSP-side module writing a gain through its own typed face and a member
// writer of its own.
class GainModule : public QuantizeModule, public ParamWriterRoot<PW_Gain> {
 public:
  GainModule(Log* log, bool* destroyed) : QuantizeModule("gain"), log_(log), destroyed_(destroyed) {}
  ~GainModule() override { *destroyed_ = true; }
  int32_t GetType() override { return 2; }
  bool CreateProcObjBuilder(Ref<IProcObjBuilder>*) override { return false; }
  bool WriteTyped(PW_Gain*, const void* value, uint32_t size, int32_t) override {
    log_->push_back("gain " + Bytes(value, size));
    return true;
  }
  // Joins the set with the module's own typed gain face rather than with a member writer.
  bool Listen(IProcessingParameterSet* set) { return AdviseParameterSet(set, GetWriterFace()); }

 private:
  Log* log_;
  bool* destroyed_;
};
using GainModuleObject = RCObject2Ex<GainModule>;

TEST(QuantizeModule, AdvisedThroughItsOwnFaceItGoesWithItsLastOutsideReference) {
  Log log, writes;
  bool destroyed = false;
  Ref<RecordingSet> set = MakeRecordingSet(&log);
  Ref<IQuantizedModule> module;
  ASSERT_TRUE(CreateObject<GainModuleObject>(NullStruct{}, &module, &writes, &destroyed));
  auto* gain = static_cast<GainModuleObject*>(module.get());
  ASSERT_TRUE(gain->Init(NullStruct{}));
  ASSERT_TRUE(gain->Listen(set.get()));
  // The set's listener is the gain face, so Fire reaches WriteTyped and logs "gain x".
  EXPECT_TRUE(set->Fire("x", 1, 0));
  EXPECT_EQ(writes, Log{"gain x"});

  // Another outside holder keeps it, however many references the set holds.
  Ref<IQuantizedModule> other = module;
  // The module must live on while other holds it, and must not have left the set yet.
  module = nullptr;
  EXPECT_FALSE(destroyed);
  EXPECT_EQ(log, Log{"set.add"});
  // Releasing the last outside reference destroys the module and, per the log, leaves the set,
  // emptying its listener list.
  other = nullptr;
  EXPECT_TRUE(destroyed);
  EXPECT_EQ(log, (Log{"set.add", "set.remove"}));
  EXPECT_TRUE(set->listeners.empty());
}

TEST(QuantizeModule, ARefusedListenerIsNotRemembered) {
  Log log, writes;
  bool destroyed = false;
  Ref<RecordingSet> refusing = MakeRecordingSet(&log, "refusing");
  refusing->acceptListeners = false;
  Ref<RecordingSet> taking = MakeRecordingSet(&log, "taking");
  Ref<IQuantizedModule> module;
  ASSERT_TRUE(CreateObject<GainModuleObject>(NullStruct{}, &module, &writes, &destroyed));
  auto* gain = static_cast<GainModuleObject*>(module.get());
  // The refusing set still logs its add, but the module must not remember it: destruction sends a
  // remove to the taking set only.
  EXPECT_FALSE(gain->Listen(refusing.get()));
  EXPECT_TRUE(gain->Listen(taking.get()));
  module = nullptr;
  EXPECT_TRUE(destroyed);
  EXPECT_EQ(log, (Log{"refusing.add", "taking.add", "taking.remove"}));
}

// The one check of the writers whose kind takes a 32-bit word or float:
// nothing shorter is taken, and what follows the word is the writer's to
// ignore.
TEST(ReadParamWord, TakesTheFirstWordOfAValueThatHoldsOne) {
  struct Case {
    const char* name;
    bool given;
    uint32_t size;
    bool ok;
  };
  const Case cases[] = {
      {"no value", false, 4, false}, {"nothing", true, 0, false}, {"a byte", true, 1, false},
      {"a half word", true, 2, false}, {"three bytes", true, 3, false}, {"a word", true, 4, true},
      {"a longer record", true, 8, true},
  };
  // first is the first four bytes read in host order through memcpy, so the expectation holds on
  // either byte order.
  const uint8_t bytes[8] = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08};
  uint32_t first = 0;
  std::memcpy(&first, bytes, sizeof first);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Prefilled so the test can tell whether a refused read wrote anything.
    uint32_t word = 0xC5C5C5C5u;
    // A null pointer is refused even with a size of 4; sizes below 4 are refused, and 8 gives the
    // first four bytes.
    EXPECT_EQ(ReadParamWord(c.given ? bytes : nullptr, c.size, &word), c.ok);
    EXPECT_EQ(word, c.ok ? first : 0xC5C5C5C5u) << "a refused value leaves the word as it was";
  }
  const float gain = -12.5f;
  float taken = 0.0f;
  // With a float output the same four bytes come back as -12.5f exactly.
  EXPECT_TRUE(ReadParamWord(&gain, sizeof gain, &taken));
  EXPECT_EQ(taken, -12.5f);
}

}  // namespace
