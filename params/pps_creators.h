#pragma once
// The creators of every processing parameter set. Each makes the set with its
// parameters in their slots and hands it out; on failure (a parameter,
// converter or formatter that cannot be made, an argument outside its range)
// it answers false, the half-built set is gone and *out is untouched.
//
//   set                 slots
//   input trait         0 on/off, 1 input gain (0..64 dB, 1 dB)
//   gain                0 gain, 1 mute
//   dBu                 0 level (-60..12 dBu, 0.1, off -999), 1 mute
//   delay tap           0 delay time (0..3 s, 1 ms), 1 bypass
//   graphic-EQ band     0 gain (-15..15 dB, 0.1 dB)
//   on/off, no-effect   0 on/off
//   packed on/off       0 packed word, 1..32 single switches
//   selector            0 list
//   single analog       0 analog (threshold, level, ratio, attack, decay,
//                       release, range, hold, frequency, ratio X)
//   IPv4 address        0 address
//   string              0 text
//   crossover band      0-1 high-pass edge, 2 gain, 3 mute, 4 polarity,
//                       5-6 low-pass edge, 7 aux switch
//   filter band         0 frequency, 1 Q, 2 gain, 3 slope, 4 type, 5 bypass
//   array EQ            0 quantity, 1 angle
//   speaker EQ          0 preset choice

#include <cstdint>

#include "params/processing_parameter_set.h"

struct IUAP_Analog;
struct ISpeakerEQParamSet;

// The switch stands for input gains above 24 dB; changing either moves the
// other across that line.
bool CreateProcessingPS_InputTrait(bool on, float gain, Ref<IProcessingParameterSet>* out);
// The gain's lowest step is the off value -999 when withOff.
bool CreateProcessingPS_Gain(float value, bool mute, float max, float min, bool withOff,
                             Ref<IProcessingParameterSet>* out);
bool CreateProcessingPS_dBu(float value, bool mute, Ref<IProcessingParameterSet>* out);
bool CreateProcessingPS_DelayTap(float delay, bool bypass, Ref<IProcessingParameterSet>* out);
bool CreateProcessingPS_GraphicEQBand(float centreFrequency, float gain,
                                      Ref<IProcessingParameterSet>* out);
bool CreateProcessingPS_OnOff(bool value, Ref<IProcessingParameterSet>* out);
bool CreateProcessingPS_NoEffectOnOff(bool value, Ref<IProcessingParameterSet>* out);
// count 1 to 32 switches from flags[0..count); switch i is bit 31 - i.
bool CreateProcessingPS_PackedOnOff(int32_t count, const bool* flags,
                                    Ref<IProcessingParameterSet>* out);
// The list answers IsSelector; flag has no effect.
bool CreateProcessingPS_Selector(uint16_t value, uint16_t min, uint16_t max, bool flag,
                                 Ref<IProcessingParameterSet>* out);

// One linear analog parameter over [min, max] in steps of resolution.
bool CreateProcessingPS_Threshold(float value, float min, float max, float resolution,
                                  Ref<IProcessingParameterSet>* out);
bool CreateProcessingPS_Level(float value, float min, float max, float resolution,
                              Ref<IProcessingParameterSet>* out);
bool CreateProcessingPS_CompRatio(float value, float min, float max, float resolution,
                                  Ref<IProcessingParameterSet>* out);
bool CreateProcessingPS_Attack(float value, float min, float max, float resolution,
                               Ref<IProcessingParameterSet>* out);
bool CreateProcessingPS_Decay(float value, float min, float max, float resolution,
                              Ref<IProcessingParameterSet>* out);
bool CreateProcessingPS_Release(float value, float min, float max, float resolution,
                                Ref<IProcessingParameterSet>* out);
bool CreateProcessingPS_Range(float value, float min, float max, float resolution,
                              Ref<IProcessingParameterSet>* out);
bool CreateProcessingPS_Hold(float value, float min, float max, float resolution,
                             Ref<IProcessingParameterSet>* out);
bool CreateProcessingPS_Freq(float value, float min, float max, float resolution,
                             Ref<IProcessingParameterSet>* out);
// extra is kept with the set for the module.
bool CreateProcessingPS_RatioX(float extra, float value, float min, float max, float resolution,
                               Ref<IProcessingParameterSet>* out);

bool CreateProcessingPS_IpAddressV4(uint32_t address, Ref<IProcessingParameterSet>* out);
// The text is copied.
bool CreateProcessingPS_String(const char* text, Ref<IProcessingParameterSet>* out);

// band: the crossover band kind (high, mid, low).
bool CreateProcessingPS_CrossoverBand(int32_t band, float hpfFreq, uint16_t hpfType, float gain,
                                      bool mute, bool polarity, float lpfFreq, uint16_t lpfType,
                                      bool aux, Ref<IProcessingParameterSet>* out);
bool CreateProcessingPS_Filter(float gainRange, float freq, float q, float gain, float slope,
                               uint16_t type, bool bypass, Ref<IProcessingParameterSet>* out);
bool CreateProcessingPS_ArrayEQ(uint16_t quantity, float angle, IUAP_Analog* freq,
                                IUAP_Analog* gain, IUAP_Analog* q,
                                Ref<IProcessingParameterSet>* out);
// kind: the speaker layout; presetText names a preset of presets.
bool CreateProcessingPS_SpeakerEQ(int32_t kind, const char* presetText,
                                  ISpeakerEQParamSet* presets, Ref<IProcessingParameterSet>* out);
