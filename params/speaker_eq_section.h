#pragma once
// The SpeakerEQ section: speaker presets, each a block of hexadecimal words
// for one layout of speaker processor, kept in a registry with one group per
// layout. The configuration owns the registry; the speaker processors pick
// their preset from it by id or name.
//
// A statement reads
//   { layout, name [, ignored] } , { word, word, ... }
// with layout 1 single (37 words), 2 two-way (71), 3 two-element bass array
// (39) or 4 four-element bass array (41). The leading digits of the name are
// the preset's id (0 when it has none), so presets named "Lobby" and "Hall"
// share id 0 and the later one's words replace the earlier's.

#include <cstdint>

#include "config/config_text_cursor.h"
#include "params/eq_setup_interfaces.h"

// A registry with its four empty groups.
bool CreateSpeakerEQParamSet(Ref<ISpeakerEQParamSet>* out);

// One empty group; T is one of the four blocks.
template <class T>
bool CreateSpeakerEQParamGroup(Ref<ISpeakerEQParamGroupBuilder<T>>* out);

// An entry holding a copy of the block.
template <class T>
bool CreateSpeakerEQParam(const T* block, Ref<ISpeakerEQParam<T>>* out);

// Reads one statement and adds its preset to the registry. False for a
// missing group or separator, a word that is not hexadecimal, a layout other
// than 1 to 4, a word count other than the layout's, or a registration the
// group refuses.
bool ParseSpeakerEQStatement(ConfigTextCursor statement, ISpeakerEQParamSet* set);
