#pragma once
// The frame every dynamics family (Compressor, Gate, Ducker, Agc,
// PeakRmsLimiter, ...) is built on. A family keeps its tables in tables.cpp
// and describes itself in one traits struct F:
//
//   struct Family {
//     // design module (DynamicsGModule<F>)
//     using ParamSet = ...;                    // first field: uint32_t stereo
//     static constexpr const char* kTypeKeyword = "COMPRESSOR";
//     static constexpr int32_t kGroupingKind = 18;     // (stereo << 16) + kind
//     static constexpr ModeWriteBack kWriteBack = ModeWriteBack::kTaggedMode;
//     static constexpr bool kSideChainSelector = true;  // mono form gets "/SCSel"
//     static constexpr std::span<const SetupParamDescriptor> kSetupParams = SetupParamTable;
//     static constexpr std::span<const PPSDescriptor> kPPSRows = PPSTable;
//     static constexpr std::span<const DynamicsLevelMuteRow> kLevelMuteRows = LevelMuteRows;
//     static bool ParseSetupText(ConfigTextCursor& text, ParamSet* out);
//     static int32_t InputCount(bool stereo);
//     static int32_t OutputCount(bool stereo);
//     static bool CreateQModule(const char* name, DynamicsParamAndMeter* params,
//                               Ref<IQuantizedModule>* out);
//     // builder and procedure object (DynamicsProcObjBuilder<F>)
//     static constexpr int32_t kMonoType = 47;         // any other type: key 1
//     static constexpr std::span<const ProcedureVariant> kVariants = ProcedureVariants;
//     static constexpr const char* kProcedureName = "Compressor";
//     static constexpr DynamicsBlock kMonoBlock = {...}, kStereoBlock = {...};
//     // optional: static bool AllocateVariant(const Row&, members, table, work)
//   };
//
// Then:
//   - the factory row's creator is CreateDynamicsModule<Family> (or
//     CreateGUIModuleOf<G> for a class G derived from
//     DynamicsGModule<Family> that overrides Quantize or other steps);
//   - the DSP modules derive from DynamicsQModule plus one
//     ParamWriterRoot<PW_...> face per written parameter, advise the faces in
//     their Init with AdviseFaces, write with WriteAreaWord / WriteAreaFloat
//     (nothing is written before SetParamWriter), and answer
//     CreateProcObjBuilder with CreateDynamicsProcObjBuilder<Family>;
//     CreateDynamicsQModule<QM_Mono> makes one.
//
// Pieces usable on their own: ReadModeAndItemGroups and the item readers
// (setup_text.h), FindProcedureVariant (procedure_variant.h),
// AllocateDynamicsBlock (dynamics_block.h), AddSideChainSelector
// (side_chain_selector.h), LookupLevelMuteRow (dynamics_gmodule.h),
// CreateSetActionMacro (dspbuild/param_and_meter.h), DynamicsParamAndMeter
// with its meter and side-chain writer (dynamics_param_and_meter.h).

#include "modules/dynamics/frame/dynamics_block.h"
#include "modules/dynamics/frame/dynamics_gmodule.h"
#include "modules/dynamics/frame/dynamics_param_and_meter.h"
#include "modules/dynamics/frame/dynamics_procedure.h"
#include "modules/dynamics/frame/dynamics_qmodule.h"
#include "modules/dynamics/frame/procedure_variant.h"
#include "modules/dynamics/frame/setup_text.h"
#include "modules/dynamics/frame/side_chain_selector.h"
