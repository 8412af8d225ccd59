// Grouping informations: the kinds they and their enumerators answer, and
// the shared null objects.

#include "control/grouping_interfaces.h"

#include <gtest/gtest.h>

#include <vector>

#include "framework/step_test_support.h"
#include "params/user_accessible_parameter.h"

namespace {

// Creates an enumerator over an empty vector, giving the tests a members object whose identity can
// be compared; RequireStep stops the test if creation fails or yields null.
Ref<IEnumXXX<IUserAccessibleParameter>> NoMembers() {
  std::vector<IUserAccessibleParameter*> none;
  Ref<IEnumXXX<IUserAccessibleParameter>> members;
  RequireStep(CreateEnumerator<IUserAccessibleParameter>(none.begin(), none.end(), &members) && members);
  return members;
}

TEST(GroupingInfo, EnumeratorsKeepTheKindOfTheirFirstElement) {
  struct Case {
    const char* name;
    int32_t type;  // 0: a gain group info
    int32_t kind;
  };
  const Case cases[] = {
      {"shape 3, kind 5", 0x00030005, 5},
      {"gain group", 0, 4},
      {"kind 14 with a high shape", static_cast<int32_t>(0xFFFF000E), 14},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Ref<IEnumXXX<IUserAccessibleParameter>> members = NoMembers();
    Ref<IGroupingInfo> info;
    // A zero type picks the gain constructor, which must report type 4; any other type is reported
    // back unchanged.
    ASSERT_TRUE(c.type ? CreateGroupInfo(members.get(), c.type, &info) : CreateGroupInfoForGains(members.get(), &info));
    EXPECT_EQ(info->GetGroupingType(), c.type ? c.type : 4);
    Ref<IEnumXXX<IUserAccessibleParameter>> handed;
    ASSERT_TRUE(info->EnumGroupingMembers(&handed));
    // The info hands back the very enumerator it was created with, checked by pointer identity.
    EXPECT_EQ(handed.get(), members.get());

    // Both entries are the same info. The enumerator's kind is the low half of the first one's
    // type: 0x00030005 gives 5, 0xFFFF000E gives 14, and the gain type 4 stays 4.
    IGroupingInfo* range[] = {info.get(), info.get()};
    Ref<IEnumGroupingInfos> infos;
    ASSERT_TRUE(CreateEnumGroupingInfos(range, range + 2, &infos));
    EXPECT_EQ(infos->GetGroupingType(), c.kind);
    Ref<IGroupingInfo> got[3];
    uint32_t fetched = 0;
    // Asking for three when only two remain still returns S_OK with fetched set to 2; the next
    // call, at the end, returns S_FALSE.
    EXPECT_EQ(infos->Next(3, got, &fetched), S_OK);
    EXPECT_EQ(fetched, 2u);
    EXPECT_EQ(infos->Next(1, got, &fetched), S_FALSE);
    EXPECT_EQ(infos->Reset(), S_OK);
    // After Reset, skipping one leaves exactly one element for Next.
    EXPECT_EQ(infos->Skip(1), S_OK);
    EXPECT_EQ(infos->Next(1, got, &fetched), S_OK);
    Ref<IEnumXXX<IGroupingInfo>> clone;
    EXPECT_EQ(infos->Clone(&clone), E_NOTIMPL);
    EXPECT_FALSE(clone);

    Ref<IEnumGroupingInfos> ofKind;
    // The kind-taking form masks its argument, 0x00070016 to 0x16, whatever the types of the infos
    // in the range.
    ASSERT_TRUE(CreateEnumGroupingInfosOfKind(0x00070016, range, range + 1, &ofKind));
    EXPECT_EQ(ofKind->GetGroupingType(), 0x16);
  }
}

TEST(GroupingInfo, AnEmptyRangeMakesNoEnumerator) {
  Ref<IEnumGroupingInfos> infos;
  // The one-element array only supplies a valid pointer; first equals end, so the range is empty.
  IGroupingInfo* none[1] = {};
  EXPECT_FALSE(CreateEnumGroupingInfos(none, none, &infos));
  EXPECT_FALSE(infos);
}

TEST(GroupingInfo, NullObjectsAnswerKindZeroAndNothingElse) {
  IGroupingInfo* dummy = GetDummyGroupingInfo();
  EXPECT_EQ(dummy, GetDummyGroupingInfo());
  EXPECT_EQ(dummy->GetGroupingType(), 0);
  Ref<IEnumXXX<IUserAccessibleParameter>> members;
  EXPECT_FALSE(dummy->EnumGroupingMembers(&members));
  EXPECT_FALSE(members);

  Ref<IEnumGroupingInfos> infos(GetDummyEnumGroupingInfos());
  EXPECT_EQ(infos->GetGroupingType(), 0);
  Ref<IGroupingInfo> got;
  // fetched starts at 7 so the check proves that Next writes 0.
  uint32_t fetched = 7;
  EXPECT_EQ(infos->Next(1, &got, &fetched), S_FALSE);
  EXPECT_EQ(fetched, 0u);
  EXPECT_EQ(infos->Reset(), S_OK);
  EXPECT_EQ(infos->Skip(3), S_OK);
  Ref<IEnumXXX<IGroupingInfo>> clone;
  // Unlike the real enumerator's E_NOTIMPL, the null enumerator reports success yet hands out no
  // clone.
  EXPECT_EQ(infos->Clone(&clone), S_OK);
  EXPECT_FALSE(clone);
}

}  // namespace
