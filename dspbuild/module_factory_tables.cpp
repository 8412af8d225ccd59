/*
 * Maps module type keywords to creator functions in two tables, one for I/O module families and
 * one for processing modules, and looks a word up in either. A lookup answers a row index, and
 * callers treat a negative result as no match. A keyword holding several spellings separated by
 * newlines accepts each of them for the same creator. Some creators are shared by separate rows as
 * well: METER and METERHS both build MeterHS, and the MATRIX and MATRIXHS rows both build
 * MatrixHS.
 */
#include "dspbuild/module_factory_tables.h"

#include "config/keyword_match.h"
#include "io/cobranet/cobranet.h"
#include "io/gpo/gpo.h"
#include "io/loopback/loopback.h"
#include "io/standard/standard_io.h"
#include "modules/processing/arrayeq/arrayeq.h"
#include "io/surround/surround.h"
#include "modules/dynamics/automicmixer/automicmixer.h"
#include "modules/dynamics/agc/agc.h"
#include "modules/dynamics/compressor/compressor.h"
#include "modules/processing/crossover/crossover.h"
#include "modules/dynamics/meterhs/meterhs.h"
#include "modules/dynamics/peakrmslimiter/peakrmslimiter.h"
#include "modules/dynamics/ducker/ducker.h"
#include "modules/dynamics/gate/gate.h"
#include "modules/processing/delay/delay.h"
#include "modules/processing/filters/filters.h"
#include "modules/processing/gain/gain.h"
#include "modules/processing/geq/geq.h"
#include "modules/processing/matrix/matrix.h"
#include "modules/processing/mixer/mixer.h"
#include "modules/processing/router/router.h"
#include "modules/processing/selector/selector.h"
#include "modules/processing/siggen/siggen.h"
#include "modules/processing/speakereq/speakereq.h"
#include "modules/processing/spproc/spproc.h"
#include "modules/processing/rcmixer/rcmixer.h"
#include "modules/processing/tonecontrol/tonecontrol.h"

// Row order matters: a word that only begins several forms selects the first
// such row.
//
//                                                       keyword                     creator
const ModuleTypeEntry<IOModuleCreator> IOModuleTypeTable[11] = {
    {"4IN4OUT", StandardIO::CreateModule<In4Out4::GModule, StandardIO::k4In4Out>},
    {"4IN4OUT_NEW", StandardIO::CreateModule<In4Out4::GModule, StandardIO::k4In4OutNew>},
    {"IN", StandardIO::CreateModule<InN::GModule, StandardIO::kFromCount>},
    {"ADAT_IN", StandardIO::CreateModule<InN::GModule, StandardIO::kAdatIn>},
    {"OUT", StandardIO::CreateModule<OutN::GModule, StandardIO::kFromCount>},
    {"ADAT_OUT", StandardIO::CreateModule<OutN::GModule, StandardIO::kAdatOut>},
    {"STD4IN", StandardIO::CreateModule<Std4In::GModule>},
    {"STD4OUT", StandardIO::CreateModule<Std4Out::GModule>},
    {"SURROUND", CreateSurroundModule},
    {"COBRANET", CreateCobranetModule},
    {"GPO", CreateGPOModule},
};

// The declared bound has to be kept equal to the rows listed; a row added beyond 27 without
// raising the bound does not compile.
const ModuleTypeEntry<ProcessingModuleCreator> ProcessingModuleTypeTable[27] = {
    {"AUTOMICMIX\nAUTOMICMIXER", AutoMicMixerS::CreateModule},
    {"GAIN", Gain::CreateModule},
    {"CROSSOVER2", Crossover::CreateModule2},
    {"CROSSOVER3", Crossover::CreateModule3},
    {"CROSSOVER4", Crossover::CreateModule4},
    {"SIGGENERATOR\nSIGNAL_GENERATOR", SignalGenerator::CreateModule},
    {"PARAMEQ\nPEQ", Filters::CreateGModule},
    {"GEQ\nGRAPHIC_EQ", GraphicEQ::CreateModule},
    {"MATRIX\nMATRIXMIXER", MatrixHS::CreateModule},
    {"MATRIXHS\nMATRIXMIXERHS", MatrixHS::CreateModule},
    {"DELAY", Delay::CreateModule},
    {"ROUTER", Router::CreateModule},
    {"SELECTOR\nSSELECTOR", Selector::CreateModule},
    {"SPEAKEREQ", SpeakerEQ::CreateModule},
    {"TONECTLEQ\nTONECTRLEQ", ToneControlEQ::CreateModule},
    {"COMPRESSOR", Compressor::CreateModule},
    {"METER", MeterHS::CreateModule},
    {"METERHS", MeterHS::CreateModule},
    {"GATE", Gate::CreateModule},
    {"DUCKER", Ducker::CreateModule},
    {"AGC", Agc::CreateModule},
    {"STDMIXER", Mixer::CreateModule},
    {"LOOPBACK", Loopback::CreateGModule},
    {"RCMIXER", RCMixer::CreateModule},
    {"ARRAYEQ1", ArrayEQ::CreateModule},
    {"PkRMS", PeakRmsLimiter::CreateModule},
    {"SPPROC", SpeakerEQ2::CreateModule},
};

namespace {

// The row count comes from the array's own type, so the count passed to LookupKeyword always
// matches the table's declaration, and the lambda hands it each row's keyword text to match.
template <class Creator, int32_t N>
int32_t FindRow(const ModuleTypeEntry<Creator> (&table)[N], const char* word) {
  return LookupKeyword(table, N, word, true, [](const ModuleTypeEntry<Creator>& row) { return row.keyword; });
}

}  // namespace

// Each answers a row index into the table it names. CreateGUIModule uses that index to pick the
// creator, searching the I/O table before the processing one.
int32_t FindIOModuleType(const char* word) { return FindRow(IOModuleTypeTable, word); }
int32_t FindProcessingModuleType(const char* word) { return FindRow(ProcessingModuleTypeTable, word); }
