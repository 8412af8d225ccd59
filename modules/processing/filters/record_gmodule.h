#pragma once
// The design module of a filter-based family whose statement is one record of
// values over a band list it builds itself (the array and the tone-control
// equalisers). Reading the statement and making the bands is the family's;
// the rest (naming, finding, writing back and applying the values through the
// family's descriptor table, the fixed level and mute channels, quantizing
// into a filter DSP module over all the list's parameter sets) is the same
// for every such family and lives here.

#include <cstdint>

#include "control/grouping_interfaces.h"
#include "dspbuild/gui_module.h"
#include "modules/processing/filters/tables.h"

namespace Filters {

class ParamAndMeter;

// What a family fills in. Its level/mute rows name full parameter paths.
struct RecordShape {
  const char* typeKeyword;  // alias string; the type name is its first form
  const char* namePrefix;   // goes before every parameter's path; may be null
  const SetupParamDescriptor* table;
  int32_t count;
  const LevelMuteRow* channels;  // one row per level/mute channel
  int32_t channelCount;
};

// The parameters module finds at levelPath and mutePath (either may be null;
// nothing is looked up then), wrapped so that they show fixed texts: the
// level's title becomes levelMessage, the mute's value muteOn or muteOff. A
// mute without muteOn is handed out as found. False when a path finds nothing
// or a wrapper cannot be made.
bool HookLevelMute(IGUIModule* module, const char* levelPath, const char* levelMessage, const char* mutePath,
                   const char* muteOn, const char* muteOff, Ref<IUserAccessibleParameter>* level,
                   Ref<IUserAccessibleParameter>* mute);

class RecordGModule : public GUIModule {
 public:
  // shape outlives the module (a family's static table).
  RecordGModule(const char* name, const char* label, int32_t moduleNumber, const RecordShape& shape);

  // '{', the record's values, '}'.
  bool WriteParameters(ISetupTextWriter* writer) override;
  int32_t GetTypeName(char* buffer, int32_t size) override;
  bool CreateParameters() override;
  bool EnumGroupingMembers(Ref<IEnumXXX<IUserAccessibleParameter>>* out) override;
  int32_t GetGroupingType() override;
  int32_t GetLevelMuteNames(uint32_t channel, const char** levelPath, const char** mutePath) override;
  // The channel's parameters with the row's fixed texts.
  int32_t GetLevelMute(int32_t channel, Ref<IUserAccessibleParameter>* level,
                       Ref<IUserAccessibleParameter>* mute) override;

  // One filter DSP module, a band per parameter set of the list.
  bool Quantize(IQuantizeHelper* helper) override;
  // A path within the table ("GAIN", "3"), without the name prefix.
  bool FindParameter(const char* path, Ref<ICustomParamParser>* parser, Ref<IUserAccessibleParameter>* uap) override;
  bool UpdateAllParameters() override;

  virtual ~RecordGModule() = default;

 protected:
  // The end of a family's Setup: keeps the band list and makes "A1" and "B1".
  bool Adopt(Ref<IGroupingInfo> bands);
  // One set action per table entry from a record of the family's type, in
  // one action macro.
  bool CreateRecordActions(const void* record, Ref<IAction>* out);
  // Every parameter from a record of the family's type.
  bool ApplyRecord(const void* record);
  ParamAndMeter* Bands() const;

 private:
  const RecordShape& shape_;
  Ref<IGroupingInfo> bands_;
};

// A family's design module over its record type, read from a parameter text
// by Read, which the bulk setup action reads as the statement is read.
template <class Record, bool (*Read)(ConfigTextCursor&, Record*)>
class RecordGModuleOf : public RecordGModule {
 public:
  using RecordGModule::RecordGModule;

  bool CreateBulkSetupAction(ConfigTextCursor* text, Ref<IAction>* out) override {
    Record record;
    return Read(*text, &record) && CreateRecordActions(&record, out);
  }
  // Sets every parameter from a record.
  bool ApplySetupRecord(const Record& record) { return ApplyRecord(&record); }
};

}  // namespace Filters
