/*
 * Exercises the reference-counted object framework through CreateObject and the RCObject2,
 * RCObject2Ex and RCObject2WithoutDeleting wrappers. The test types append their constructor,
 * destructor and final-release calls to g_events, and each case compares that log against the
 * order it expects. The cases check that a failed Init or a throwing constructor leaves the
 * out-parameter alone, that QueryInterface refuses every identifier without adding a reference,
 * that all faces share one count, and that Ref counts correctly across assignment, move, Detach
 * and Attach.
 */
#include "framework/rc_object.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct IFoo : IUnknown {
  virtual int Value() = 0;
};
struct IBar : IUnknown {
  virtual int Twice() = 0;
};
struct IBaz : IUnknown {
  virtual int Thrice() = 0;
};

// Log of lifecycle calls in the order they ran; SetUp empties it before each case, and cases clear
// it partway through to look at one stretch.
std::vector<std::string> g_events;

// Parts-built object with a final-release face (IFoo, IBar share its face
// count) and a plain face (IBaz), the shape the configuration object has.
class Multi : public RCObjectRootEx<RCObjectSingleThreadModel>,
              public InterfaceImplWithFinalRelease2<RCObjectSingleThreadModel, IFoo, IBar>,
              public InterfaceImpl<IBaz> {
 public:
  explicit Multi(int v) : v_(v) { g_events.push_back("ctor"); }
  ~Multi() override { g_events.push_back("dtor"); }

  // Returns the flag unchanged, so the first argument passed to CreateObject decides whether
  // creation succeeds.
  bool Init(const bool& ok) { return ok; }
  // Logs "final" so a case can see each time the count shared by IFoo and IBar reaches zero.
  void FinalRelease(IFoo*) override { g_events.push_back("final"); }

  int Value() override { return v_; }
  int Twice() override { return 2 * v_; }
  int Thrice() override { return 3 * v_; }

 private:
  int v_;
};

// One-interface object wrapped directly.
class Single : public RCObjectRootEx<RCObjectSingleThreadModel>, public IFoo {
 public:
  Single() { g_events.push_back("single ctor"); }
  virtual ~Single() { g_events.push_back("single dtor"); }
  int Value() override { return 7; }
};

class ThrowingCtor : public RCObjectRootEx<RCObjectSingleThreadModel>, public InterfaceImpl<IFoo> {
 public:
  // Throws before the object is complete, so CreateObject has no object to hand out.
  ThrowingCtor() { throw std::runtime_error("no"); }
  int Value() override { return 0; }
};

class FrameworkTest : public ::testing::Test {
 protected:
  void SetUp() override { g_events.clear(); }
};

TEST_F(FrameworkTest, CreatorHandsOutOnlySuccessfullyInitialisedObjects) {
  Ref<IFoo> keep;
  ASSERT_TRUE(CreateObject<RCObject2Ex<Multi>>(true, &keep, 5));
  ASSERT_TRUE(keep);
  EXPECT_EQ(keep->Value(), 5);
  EXPECT_EQ(g_events, (std::vector<std::string>{"ctor"}));

  g_events.clear();
  // out starts out holding keep's object, so the case can see whether the failed creator wrote to
  // it.
  Ref<IFoo> out = keep;
  ASSERT_FALSE(CreateObject<RCObject2Ex<Multi>>(false, &out, 9));
  EXPECT_EQ(out.get(), keep.get()) << "a failed creator must leave the out-parameter as it was";
  // The half-built object ran its final release (its only face reference
  // went) and was destroyed exactly once.
  EXPECT_EQ(g_events, (std::vector<std::string>{"ctor", "final", "dtor"}));
}

TEST_F(FrameworkTest, ConstructorExceptionPropagatesAndLeavesOutUntouched) {
  Ref<IFoo> out;
  EXPECT_THROW((CreateObject<RCObject2Ex<ThrowingCtor>>(NullStruct{}, &out)), std::runtime_error);
  EXPECT_FALSE(out);
}

TEST_F(FrameworkTest, QueryInterfaceAnswersNoInterfaceForEveryIdentifier) {
  Ref<IFoo> foo;
  ASSERT_TRUE(CreateObject<RCObject2Ex<Multi>>(true, &foo, 1));
  Ref<IFoo> single;
  ASSERT_TRUE(CreateObject<RCObject2<Single>>(NullStruct{}, &single));

  // An arbitrary identifier, refused just as IID_IUnknown is.
  const IID other = {0x12345678, 1, 2, {1, 2, 3, 4, 5, 6, 7, 8}};
  for (IFoo* face : {foo.get(), single.get()}) {
    for (const IID* iid : {&IID_IUnknown, &other}) {
      // A non-null marker, so any write to out by a refused query would show.
      void* out = reinterpret_cast<void*>(0x1);
      EXPECT_EQ(face->QueryInterface(*iid, &out), E_NOINTERFACE);
      EXPECT_EQ(out, reinterpret_cast<void*>(0x1));
    }
    // No reference was added by the queries.
    EXPECT_EQ(face->AddRef(), 2u);
    EXPECT_EQ(face->Release(), 1u);
  }
}

TEST_F(FrameworkTest, AllFacesShareOneCount) {
  Ref<IFoo> foo;
  ASSERT_TRUE(CreateObject<RCObject2Ex<Multi>>(true, &foo, 3));
  Multi* m = static_cast<Multi*>(foo.get());
  IBar* bar = m;
  IBaz* baz = m;
  // The count starts at 1 from foo and rises by one with each face, whichever face is used.
  EXPECT_EQ(bar->AddRef(), 2u);
  EXPECT_EQ(baz->AddRef(), 3u);
  EXPECT_EQ(foo->AddRef(), 4u);
  EXPECT_EQ(baz->Release(), 3u);
  EXPECT_EQ(bar->Release(), 2u);
  EXPECT_EQ(foo->Release(), 1u);
  EXPECT_EQ(bar->Twice(), 6);
  EXPECT_EQ(baz->Thrice(), 9);
}

TEST_F(FrameworkTest, FinalReleaseRunsEachTimeTheFaceCountFallsToZero) {
  Ref<IBaz> plain;
  {
    Ref<IFoo> foo;
    ASSERT_TRUE(CreateObject<RCObject2Ex<Multi>>(true, &foo, 3));
    // plain adds a reference through the IBaz face, so dropping foo ends only the final-release
    // face count.
    plain = static_cast<Multi*>(foo.get());
    g_events.clear();
  }
  // The last final-release reference went; the plain face keeps the object.
  EXPECT_EQ(g_events, (std::vector<std::string>{"final"}));

  Multi* m = static_cast<Multi*>(plain.get());
  {
    Ref<IBar> again(m);  // 0 -> 1
  }                      // 1 -> 0
  EXPECT_EQ(g_events, (std::vector<std::string>{"final", "final"}));

  plain.Reset();
  EXPECT_EQ(g_events, (std::vector<std::string>{"final", "final", "dtor"}));
}

TEST_F(FrameworkTest, WithoutDeletingObjectSurvivesCountOfZero) {
  // Static storage, so the wrapper must not delete it when the count falls to zero.
  static RCObject2WithoutDeleting<Single> s;
  g_events.clear();
  {
    Ref<IFoo> a(&s);
    Ref<IFoo> b = a;
  }
  EXPECT_TRUE(g_events.empty());
  EXPECT_EQ(s.Value(), 7);
  // After a and b went, the count is 0 again and AddRef takes it to 1.
  EXPECT_EQ(s.AddRef(), 1u);
  EXPECT_EQ(s.Release(), 0u);
}

TEST_F(FrameworkTest, RefAssignmentKeepsTheNewValueAliveWhileDroppingTheOld) {
  Ref<IFoo> a;
  ASSERT_TRUE(CreateObject<RCObject2<Single>>(NullStruct{}, &a));
  // operator= adds the new reference before releasing the old one, so the count never passes
  // through zero.
  a = a.get();  // self-assignment through a raw pointer must not free it
  EXPECT_EQ(a->Value(), 7);
  Ref<IFoo> b = std::move(a);
  EXPECT_FALSE(a);
  // Detach gives up the reference without releasing it and Attach takes it back without adding
  // one, so the count stays at 1.
  IFoo* raw = b.Detach();
  EXPECT_FALSE(b);
  b.Attach(raw);
  EXPECT_EQ(b->AddRef(), 2u);
  EXPECT_EQ(b->Release(), 1u);
  g_events.clear();
  // The last reference goes, so the object is destroyed.
  b = nullptr;
  EXPECT_EQ(g_events, (std::vector<std::string>{"single dtor"}));
}

}  // namespace
