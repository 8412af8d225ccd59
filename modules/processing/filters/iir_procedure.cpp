/*
 * Works out the resource figures for the IIR filter routine and lays out its tables for a run of
 * filter modules. ProcObjBuilder_Filter accepts only filter-type modules and adds up their bands.
 * BuildFromMembers then passes the final member list, filler modules included, to a new
 * ProcedureObject in order. ProcedureObject::GetResources must run before Allocate, because it
 * fixes the member count and routine word that Allocate writes. Allocate fills the main block, the
 * coefficient chunk and the member table, binds each member's terminals and writers, and finally
 * takes the work area; DummyQModule fills its slots with zeros.
 */
#include "modules/processing/filters/iir_procedure.h"

#include <cstring>
#include <vector>

#include "config/trace_log.h"
#include "dspbuild/dsp_memory_interfaces.h"
#include "dspbuild/proc_table_interfaces.h"
#include "dspbuild/terminal_interfaces.h"
#include "modules/processing/filters/tables.h"

namespace Filters {

namespace {

// Block sizes in bytes for n members with B bands in all.
constexpr uint32_t MainBlockSize(uint32_t n) { return 8 * n + 32; }
// Worked example for n = 2 members with 5 bands: main block 48, coefficient chunk 112, member
// table 24 and work area 96 bytes.
constexpr uint32_t CoefficientChunkSize(uint32_t bands) { return 16 * bands + 32; }
constexpr uint32_t MemberTableSize(uint32_t n) { return 8 * n + 8; }
constexpr uint32_t WorkAreaSize(uint32_t bands) { return 8 * bands + 56; }

// Where the main block keeps its addresses and terminal words.
constexpr int32_t kCoefficientAddressOffset = 4;
constexpr int32_t kWorkAddressOffset = 8;
constexpr int32_t kOutputDistanceOffset = 12;
constexpr int32_t kMemberTableAddressOffset = 16;
constexpr int32_t kFirstInputOffset = 20;

int32_t InputOffset(uint32_t i) { return static_cast<int32_t>(kFirstInputOffset + 4 * i); }
// Outputs start at 32 + 4n, just after the input words, which run to member n + 1 for the two null
// words.
int32_t OutputOffset(uint32_t n, uint32_t i) { return static_cast<int32_t>(32 + 4 * n + 4 * i); }

// A failed or negative answer counts as 0, so band sums only ever add counts of 0 or more.
int32_t BandsOf(IQuantizedModule* module) {
  int32_t bands = 0;
  if (!module->GetBandCount(&bands) || bands < 0) return 0;
  return bands;
}

}  // namespace

ResourceFigures IirFigures(bool highQ, uint32_t n, uint32_t bands) {
  // The work figure counts each table block twice (both banks) with its
  // length word, and the work area once with its own.
  ResourceFigures figures;
  figures.time = IirVariantFor(highQ).time(n, bands);
  // The routine takes no delay memory, so delay is always 0.
  figures.delay = 0;
  // For n = 2 and 5 bands this is 2*48 + 2*116 + 2*28 + 100 = 484 bytes.
  figures.work = 2 * MainBlockSize(n) + 2 * (CoefficientChunkSize(bands) + 4) + 2 * (MemberTableSize(n) + 4) +
                 (WorkAreaSize(bands) + 4);
  return figures;
}

uint32_t CountBands(std::span<const Ref<IQuantizedModule>> modules) {
  uint32_t bands = 0;
  for (const Ref<IQuantizedModule>& module : modules) bands += static_cast<uint32_t>(BandsOf(module.get()));
  return bands;
}

namespace {

void WriteFigures(const ResourceFigures& figures, uint32_t* time, uint32_t* delay, uint32_t* work) {
  *time = figures.time;
  *delay = figures.delay;
  *work = figures.work;
}

}  // namespace

// --- builder -------------------------------------------------------------------

ProcObjBuilder_Filter::ProcObjBuilder_Filter(bool highQ)
    : ProcObjBuilder_Composite(1,
                               [highQ](Ref<IQuantizedModule>* out) {
                                 // Fillers are made with the variant's filler band count, so they
                                 // match the highQ setting chosen for the builder.
                                 return CreateDummyQModule(out, IirVariantFor(highQ).fillerBands);
                               }),
      highQ_(highQ) {}

bool ProcObjBuilder_Filter::AddModule(IQuantizedModule* module) {
  int32_t type = module->GetType();
  // Types outside 3 to 34 are refused before chaining; bands_ grows only after AddToChain
  // succeeds.
  if (type < kFirstFilterType || type > kLastFilterType) return false;
  if (!AddToChain(module)) return false;
  bands_ += static_cast<uint32_t>(BandsOf(module));
  return true;
}

bool ProcObjBuilder_Filter::GetResources(uint32_t* time, uint32_t* delay, uint32_t* work) {
  // Uses the added modules only, so any fillers that Build places later are left out of these
  // figures.
  WriteFigures(IirFigures(highQ_, static_cast<uint32_t>(m_chain.Size()), bands_), time, delay, work);
  return true;
}

bool ProcObjBuilder_Filter::BuildFromMembers(std::span<const Ref<IQuantizedModule>> members,
                                             Ref<IProcedureObj>* out) {
  Ref<IProcedureObj> made;
  if (!CreateObject<RCObject2<ProcedureObject>>(NullStruct{}, &made, highQ_)) return false;
  auto* object = static_cast<ProcedureObject*>(made.get());
  // Members, fillers included, keep their order, which decides each one's slot and coefficient
  // offset in Allocate.
  for (const Ref<IQuantizedModule>& member : members) object->AddModule(member.get());
  *out = std::move(made);
  return true;
}

bool CreateProcObjBuilder(bool highQ, Ref<IProcObjBuilder>* out) {
  return CreateObject<RCObject2<ProcObjBuilder_Filter>>(NullStruct{}, out, highQ);
}

// --- procedure object ------------------------------------------------------------

bool ProcedureObject::GetResources(uint32_t* time, uint32_t* delay, uint32_t* work) {
  // Stored for Allocate; if this has not run, Allocate sees zero members and a zero routine word.
  memberCount_ = static_cast<int32_t>(m_members.size());
  routineWord_ = IirVariantFor(highQ_).routineWord;
  WriteFigures(IirFigures(highQ_, static_cast<uint32_t>(memberCount_), CountBands(m_members)), time, delay, work);
  return true;
}

bool ProcedureObject::Allocate(IProcTableAllocator* table, IWorkMemoryAllocator* work, IDelayMemoryAllocator*) {
  const uint32_t n = static_cast<uint32_t>(memberCount_);
  const uint32_t bands = CountBands(m_members);

  Ref<IProcTableBuilder> block;
  if (!table->Allocate(static_cast<int32_t>(MainBlockSize(n)), &block) || !block) {
    WriteLog("Can't allocate ProcTable\n");
    return false;
  }
  if (!WriteTableWord(block.get(), 0, routineWord_)) return false;
  Ref<IProcTableBuilder> coefficients, members;
  // Each child block is tied to the main block word named by its offset: 4 for coefficients and 16
  // for the member table.
  if (!AllocateChildBlock(block.get(), kCoefficientAddressOffset, CoefficientChunkSize(bands), &coefficients)) return false;
  if (!AllocateChildBlock(block.get(), kMemberTableAddressOffset, MemberTableSize(n), &members)) return false;

  // The member count fixed by GetResources bounds the slots; the list itself
  // does not change after Build.
  uint32_t bandsBefore = 0;
  // Members beyond the count fixed by GetResources get no slot, so their writes cannot go past
  // blocks sized for n.
  for (uint32_t i = 0; i < n && i < m_members.size(); ++i) {
    IQuantizedModule* member = m_members[i].get();
    const uint32_t memberBands = static_cast<uint32_t>(BandsOf(member));
    Ref<IProcTableBuilder> input, output;
    if (!block->GetSubBuilder(InputOffset(i), 4, &input) || !block->GetSubBuilder(OutputOffset(n, i), 4, &output) ||
        !member->BindTerminalMemory(work, input.get(), output.get())) {
      WriteLog("Can't allocate Terminals' memory\n");
      return false;
    }
    Ref<IProcTableWriter> gain, coefficientBlock;
    // Member i's gain word is at 8i + 12 and its band count at 8i. For n = 2 the counts are at 0
    // and 8, the gains at 12 and 20, and the closing zero is at 16.
    if (!members->GetWriter(static_cast<int32_t>(8 * i + 12), 4, &gain) || !gain) return false;
    // Each member's block follows the blocks before it: with members of 2 and 3 bands, the second
    // starts at 32 and is 48 bytes long.
    if (!coefficients->GetWriter(static_cast<int32_t>(16 * bandsBefore), static_cast<int32_t>(16 * memberBands),
                                 &coefficientBlock) ||
        !coefficientBlock) {
      return false;
    }
    member->SetParamWriter(gain.get(), coefficientBlock.get());
    if (!WriteTableWord(members.get(), static_cast<int32_t>(8 * i), memberBands)) return false;
    bandsBefore += memberBands;
  }
  // A band count of zero after the last member ends the list.
  if (!WriteTableWord(members.get(), static_cast<int32_t>(8 * n), 0)) return false;
  // Both input words after the last member get NullSignalAddress.
  if (!WriteTableWord(block.get(), InputOffset(n), NullSignalAddress)) return false;
  if (!WriteTableWord(block.get(), InputOffset(n + 1), NullSignalAddress)) return false;
  // The routine finds the first output word this far behind the work address.
  if (!WriteTableWord(block.get(), kOutputDistanceOffset, 4 * n + 24)) return false;

  uint32_t address = 0;
  // The area is taken last, and its address goes into the main block only once the allocation has
  // succeeded.
  if (!work->Allocate(WorkAreaSize(bands), true, &address)) {
    WriteLog("Can't allocate work memory for IIR_SINGLE.\n");
    return false;
  }
  return WriteTableWord(block.get(), kWorkAddressOffset, address);
}

// --- filler module ---------------------------------------------------------------

bool DummyQModule::Init(const NullStruct& param) {
  // The filler takes exactly one input terminal and no output.
  return QuantizeModule::Init(param) && CreateInputTerminals(1);
}

int32_t DummyQModule::GetType() { return QModuleTypeForBands(bands_); }

bool DummyQModule::SetParamWriter(IProcTableWriter* gain, IProcTableWriter* coefficients) {
  // A zero gain and 16 zero bytes per band make the filler add silence; with no bands, only the
  // gain is written.
  const float silent = 0.0f;
  if (gain) gain->Write(0, &silent, 4);
  if (coefficients && bands_ > 0) {
    std::vector<uint8_t> zeros(static_cast<size_t>(bands_) * 16, 0);
    coefficients->Write(0, zeros.data(), static_cast<int32_t>(zeros.size()));
  }
  return true;
}

bool DummyQModule::GetBandCount(int32_t* out) {
  *out = bands_;
  return true;
}

bool CreateDummyQModule(Ref<IQuantizedModule>* out, int32_t bands) {
  return CreateObject<RCObject2Ex<DummyQModule>>(NullStruct{}, out, bands);
}

}  // namespace Filters
