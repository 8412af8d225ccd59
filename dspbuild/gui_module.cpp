/*
 * Implements the GUIModule base. Construction stores the name, label and module number. Initialize
 * then runs CreateTerminalLists, the family's Setup and CreateParameters in that order, stopping
 * at the first failure. Display names, level and mute lookup, setup writing and grouping rest on
 * the family's virtual members. Custom-panel entries come from a block pool and each holds a
 * reference to its module. The module's name object is built on first request and cached, while
 * child names are built fresh each call.
 */
#include "dspbuild/gui_module.h"

#include <algorithm>
#include <cstring>

#include "dspbuild/setup_text_writer.h"
#include "config/block_pool.h"
#include "config/name.h"
#include "config/qex_config_interfaces.h"
#include "control/grouping_interfaces.h"
#include "params/user_accessible_parameter.h"

namespace {

// Holding a Ref keeps the module alive for as long as a panel holds the entry; both calls are
// passed straight to the module.
class MirelCustomEntry : public RCObjectRootEx<RCObjectSingleThreadModel>, public IMirelCustomEntry {
 public:
  explicit MirelCustomEntry(GUIModule* module) : module_(static_cast<IGUIModule*>(module)) {}
  virtual ~MirelCustomEntry() = default;

  // Class-level new and delete route every entry through g_customEntryPool, which is sized for
  // exactly one RCObject2<MirelCustomEntry>.
  static void* operator new(std::size_t size);
  static void operator delete(void* block, std::size_t size);

  int32_t GetLabel(char* buffer, int32_t size) override { return Module()->GetDisplayName(buffer, size); }
  int32_t GetLevelMute(uint32_t channel, Ref<IUserAccessibleParameter>* level,
                       Ref<IUserAccessibleParameter>* mute) override {
    return Module()->GetLevelMute(static_cast<int32_t>(channel), level, mute);
  }

 private:
  GUIModule* Module() { return static_cast<GUIModule*>(module_.get()); }
  Ref<IGUIModule> module_;
};

using MirelCustomEntryObject = RCObject2<MirelCustomEntry>;

// Panels make and drop entries as they are opened and closed.
constinit BlockPool<sizeof(MirelCustomEntryObject)> g_customEntryPool;

void* MirelCustomEntry::operator new(std::size_t size) { return g_customEntryPool.Allocate(size); }
void MirelCustomEntry::operator delete(void* block, std::size_t size) { g_customEntryPool.Free(block, size); }

}  // namespace

GUIModule::GUIModule(const char* name, const char* label, int32_t moduleNumber)
    : Module<IGUIModule>(name), moduleNumber_(moduleNumber), label_(label ? label : "") {}

GUIModule::~GUIModule() = default;

bool GUIModule::Initialize(SetupParam& param) {
  // Without a setup object the module is not high-Q; highQ_ only keeps its default of true until
  // this runs.
  highQ_ = param.setup && param.setup->IsHighQ();
  return CreateTerminalLists() && Setup(param.text, param.setup, param.setupAction) && CreateParameters();
}

int32_t GUIModule::GetDisplayName(char* buffer, int32_t size) {
  if (!buffer || size <= 0) return 0;
  const std::string& text = label_.empty() ? name_ : label_;
  // Output is truncated to leave room for the terminator. With size 4 and label "Mixer", n is 3
  // and the buffer holds "Mix".
  size_t n = std::min(text.size(), static_cast<size_t>(size - 1));
  std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
  return static_cast<int32_t>(n);
}

int32_t GUIModule::GetLevelMute(int32_t channel, Ref<IUserAccessibleParameter>* level,
                                Ref<IUserAccessibleParameter>* mute) {
  // Negative channels are rejected before the unsigned conversion, which would otherwise turn them
  // into huge channel numbers.
  if (channel < 0) return 0;
  const char* levelPath = nullptr;
  const char* mutePath = nullptr;
  int32_t n = GetLevelMuteNames(static_cast<uint32_t>(channel), &levelPath, &mutePath);
  if (n == 0) return 0;
  // A null out pointer or a null path skips that lookup. A failed lookup answers 0 even if level
  // was already filled.
  if (level && levelPath && !FindParameter(levelPath, nullptr, level)) return 0;
  if (mute && mutePath && !FindParameter(mutePath, nullptr, mute)) return 0;
  return n;
}

bool GUIModule::WriteSetup(ISetupTextWriter* writer) {
  // Order matters: name, then label tagged '$', then number 'A', then the type only when
  // GetTypeName yields characters, then the family's parameters. Writing stops at the first failed
  // write.
  if (!writer->PutText(2, name_.c_str())) return false;
  if (!writer->PutTaggedText('$', label_.c_str())) return false;
  if (!writer->PutInt('A', moduleNumber_)) return false;
  char type[49];
  if (GetTypeName(type, sizeof type) > 0 && !writer->PutText(0, type)) return false;
  return WriteParameters(writer);
}

bool GUIModule::CreateGroupingInfos(int32_t, int32_t, const ConfigTextCursor&, Ref<IEnumGroupingInfos>* out) {
  Ref<IEnumXXX<IUserAccessibleParameter>> members;
  if (!EnumGroupingMembers(&members)) return false;
  Ref<IGroupingInfo> info;
  if (!CreateGroupInfo(members.get(), GetGroupingType(), &info)) return false;
  // The single grouping info is wrapped as a one-element range for the enumerator.
  IGroupingInfo* range[] = {info.get()};
  return CreateEnumGroupingInfos(range, range + 1, out);
}

bool GUIModule::CreateCustomEntry(const ConfigTextCursor&, Ref<IMirelCustomEntry>* out) {
  return CreateObject<MirelCustomEntryObject>(NullStruct{}, out, this);
}

bool GUIModule::MakeName(const char* suffix, Ref<IName2>* out) {
  std::string quoted = "\"" + label_ + "\"";
  // The label enters the name quoted, with its flag taken from IsInternalName.
  const Name::SourceEntry entries[] = {{name_.c_str(), true}, {quoted.c_str(), IsInternalName(label_.c_str())}};
  return suffix ? CreateConditionalName(entries, entries + 2, suffix, out)
                : CreateConditionalName(entries, entries + 2, out);
}

bool GUIModule::HandOverTo(IQuantizedModule* module, IQuantizeHelper* helper) {
  // A null module, or one that adopts no terminals, is never registered with the helper.
  if (!module || module->AdoptTerminals(this) == 0) return false;
  return helper->AddQuantizedModule(module);
}

bool GUIModule::GetNameObject(Ref<IName2>* out) {
  // Built once; later calls hand out the same object.
  if (!nameObject_ && !MakeName(nullptr, &nameObject_)) return false;
  *out = nameObject_;
  return true;
}

bool GUIModule::CreateChildName(const char* suffix, Ref<IName2>* out) { return MakeName(suffix, out); }

int32_t GUIModule::CopyFirstKeyword(const char* alias, char* buffer, int32_t size) {
  int32_t n = 0;
  // The size check before each character keeps a byte for the terminator. For "EQ\nx" with size 3,
  // the result is "EQ" and the return is 2. With size 2, the check fails at the second character
  // and the return is -1.
  for (; alias[n] && alias[n] != '\n'; ++n) {
    if (n + 1 >= size) return -1;
    buffer[n] = alias[n];
  }
  // This covers an empty keyword, where the loop never ran: a size of 0 or less answers -1 here.
  if (n >= size) return -1;
  buffer[n] = '\0';
  return n;
}
