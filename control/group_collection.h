#pragma once
// What a host gets when it asks the group preparation for its collection:
// one group name per group word with the master parameters, one entry per
// preset, and in every entry the members that keep the grouped modules'
// parameters (the followers) in step with their master. An entry reacts only
// while its preset is the current one of its group.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "config/message_buffer.h"
#include "config/name.h"
#include "control/grouping_set.h"
#include "params/user_accessible_parameter.h"

struct IGroupCheckActive1 : IUnknown {
  virtual bool IsActive() = 0;
};

struct IGroupNameActivator : IUnknown {
  virtual bool Activate(IPreset* preset) = 0;
  virtual bool IsCurrent(IPreset* preset) = 0;
};

struct IGroupMember : IUnknown {
  // With captureOffsets the level member records its followers' offsets
  // instead of moving them.
  virtual bool ApplyMasterValue(bool captureOffsets, int32_t flags) = 0;
  virtual bool RenderFeedback(IRenderingScheme* scheme) = 0;
  virtual bool WriteFeedback(IRenderingScheme* scheme) = 0;
};

struct IGroupEntry : IUnknown {
  virtual bool Activate() = 0;
  virtual bool Refresh() = 0;
  virtual bool ApplyToMember(int32_t index, int32_t flags) = 0;
  virtual bool RenderFeedback(IRenderingScheme* scheme) = 0;
  virtual bool WriteMembersFeedback(IRenderingScheme* scheme) = 0;
};

struct IGroupName : IUnknown {
  virtual bool SetCurrentPreset(IPreset* preset) = 0;
  virtual bool FindItem(const char* item, Ref<IUserAccessibleParameter>* out) = 0;
  virtual bool GetItem(int32_t index, Ref<IUserAccessibleParameter>* out) = 0;
  virtual bool RenderFeedback(IRenderingScheme* scheme) = 0;
};

struct IGroupCollection : IUnknown {
  virtual bool FindGroupItem(const char* groupWord, int32_t flag, const char* item,
                             Ref<IUserAccessibleParameter>* out) = 0;
  virtual bool GetGroupItem(const char* groupWord, int32_t flag, int32_t index,
                            Ref<IUserAccessibleParameter>* out) = 0;
  virtual bool SetCurrentPreset(IPreset* preset) = 0;
  virtual bool RenderFeedback(IRenderingScheme* scheme) = 0;
};

struct IProtocolProcessor : IUnknown {
  virtual bool Reserved(int32_t value) = 0;
};

struct IGroupRoutingProtocolProcessor : IProtocolProcessor {
  virtual bool ReservedRouting(int32_t value) = 0;
  virtual bool RouteGroupValue(int32_t number, int32_t master, const char* text, int32_t length) = 0;
};

struct IGroupValueRouter : IUnknown {
  // False when a target other than the null processor is already set.
  virtual bool SetTarget(IGroupRoutingProtocolProcessor* target) = 0;
  virtual bool Route(int32_t number, int32_t master, const char* text, int32_t length) = 0;
};

// One master of a synchronous or selector group.
struct MasterUapSet {
  int32_t kind;
  Ref<IUserAccessibleParameter> master;
  bool pending;
};

// The text kinds a member writes (rendering kind 0 and 1).
constexpr uint32_t kGroupNameBufferSize = 100;

bool CreateGroupMemberForGainLevel(IName2* name, IUserAccessibleParameter* const* first, IUserAccessibleParameter* const* end,
                                   IGroupCheckActive1* owner, IUAP_Analog* master, Ref<IGroupMember>* out);
bool CreateGroupMemberForGainMute(IName2* name, IUserAccessibleParameter* const* first, IUserAccessibleParameter* const* end,
                                  IGroupCheckActive1* owner, IUAP_OnOff* master, Ref<IGroupMember>* out);
bool CreateSynchronousGroupMember(IUserAccessibleParameter* const* first, IUserAccessibleParameter* const* end, IUAP_Analog* master,
                                  IGroupCheckActive1* owner, Ref<IGroupMember>* out);
bool CreateSynchronousGroupMember(IUserAccessibleParameter* const* first, IUserAccessibleParameter* const* end, IUAP_OnOff* master,
                                  IGroupCheckActive1* owner, Ref<IGroupMember>* out);
bool CreateSynchronousGroupMember(IUserAccessibleParameter* const* first, IUserAccessibleParameter* const* end, IUAP_List* master,
                                  IGroupCheckActive1* owner, Ref<IGroupMember>* out);
bool CreateSynchronousGroupMember(IUserAccessibleParameter* const* first, IUserAccessibleParameter* const* end, IUAP_Custom* master,
                                  IGroupCheckActive1* owner, Ref<IGroupMember>* out);
// kind: the parameter kind 0 to 3 of the followers.
bool CreateGroupMemberForGenerics(int32_t kind, IUserAccessibleParameter* const* first, IUserAccessibleParameter* const* end,
                                  IGroupCheckActive1* owner, Ref<IGroupMember>* out);
bool CreateGroupMemberForSelector(IName* name, IUserAccessibleParameter* const* first, IUserAccessibleParameter* const* end,
                                  IGroupCheckActive1* owner, IUAP_List* master, Ref<IGroupMember>* out);

bool CreateGroupEntryForGain(IName2* name, IGroupNameActivator* activator, IPreset* preset,
                             IGroupingInfoSet* set, IUAP_Analog* levelMaster, IUAP_OnOff* muteMaster,
                             Ref<IGroupEntry>* out);
// pairs: level parameter, mute parameter, level parameter, ...
bool CreateGroupEntryForGainPairs(IName2* name, IGroupNameActivator* activator, IPreset* preset,
                                  IUserAccessibleParameter* const* pairs,
                                  IUserAccessibleParameter* const* pairsEnd, IUAP_Analog* levelMaster,
                                  IUAP_OnOff* muteMaster, Ref<IGroupEntry>* out);
bool CreateSynchronousGroupEntry(IGroupNameActivator* activator, IPreset* preset, IGroupingInfoSet* set,
                                 const std::vector<MasterUapSet>& masters, Ref<IGroupEntry>* out);
bool CreateGroupEntry(IGroupNameActivator* activator, IPreset* preset, IGroupingInfoSet* set,
                      Ref<IGroupEntry>* out);
bool CreateGroupEntryForSelector(IName* name, IGroupNameActivator* activator, IPreset* preset,
                                 IGroupingInfoSet* set, IUAP_List* master, Ref<IGroupEntry>* out);

// The sets of one group, in the order their presets were added.
using GroupPresetSets = std::vector<std::pair<Ref<IPreset>, Ref<IGroupingInfoSet>>>;

bool CreateGroupNameForGain(IName2* name, int32_t number, bool collectionFlag, IGroupValueRouter* valueRouter,
                            const GroupPresetSets& sets, Ref<IGroupName>* out);
bool CreateSynchronousGroupName(IName2* name, int32_t number, bool collectionFlag, IGroupValueRouter* valueRouter,
                                const GroupPresetSets& sets, Ref<IGroupName>* out);
bool CreateGroupNameForSelector_New(IName2* name, int32_t number, bool collectionFlag, IGroupValueRouter* valueRouter,
                                    const GroupPresetSets& sets, Ref<IGroupName>* out);
bool CreateGroupNameForGenerics(IName2* name, int32_t number, bool collectionFlag, const GroupPresetSets& sets,
                                Ref<IGroupName>* out);

// groups: group word -> prepared group.
bool CreateGroupCollection(bool collectionFlag, IGroupValueRouter* valueRouter,
                           const std::map<std::string, PreparedGroup>& groups, Ref<IGroupCollection>* out);

bool CreateGroupValueRouter(Ref<IGroupValueRouter>* out);
// The shared processor that refuses every value; never freed by its count.
IGroupRoutingProtocolProcessor* GetNullGroupRoutingProtocolProcessor();
