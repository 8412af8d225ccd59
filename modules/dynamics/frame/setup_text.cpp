/*
 * Parses and writes the bracketed parameter block of a dynamics module on top of ConfigTextCursor
 * and the keyword readers. Each reader returns false on the first piece that does not match.
 */
#include "modules/dynamics/frame/setup_text.h"

#include "config/keyword_readers.h"
#include "dspbuild/param_and_meter.h"
#include "dspbuild/setup_text_writer.h"
#include "params/custom_param_parsers.h"

bool ReadModeAndItemGroups(ConfigTextCursor* text, ModeSeparator separator, uint32_t* stereo,
                           ConfigTextCursor* items) {
  char opening = 0;
  ConfigTextCursor mode;
  bool isStereo = false;
  // The kind of opening bracket is read but not checked, so any bracket pair is accepted.
  if (!text->ReadGroup(&opening, &mode) || !ReadStereoMono(&mode, &isStereo)) return false;
  char between = 0;
  const bool separated =
      separator == ModeSeparator::kColon ? ExpectPunct(text, ':') : text->ReadPunct(&between);
  if (!separated || !text->ReadGroup(&opening, items)) return false;
  *stereo = isStereo ? 1 : 0;
  return true;
}

bool ReadListItem(ConfigTextCursor* items, int32_t parserIndex, uint32_t* value) {
  // The range check comes before the table is indexed, so negative and too-large indices fail
  // safely.
  if (parserIndex < 0 || parserIndex >= kCustomParamParserCount) return false;
  Ref<ICustomParamParser> typed;
  ICustomParamParser* parser = CustomParamParserTable[parserIndex];
  // The parser must offer a list kind; an empty typed result counts as failure.
  if (!parser || !parser->GetTypedParser(kCppKindList, &typed) || !typed) return false;
  int32_t index = 0;
  // The typed parser obtained for kCppKindList is used as an ICPPList to look up the word's index.
  if (!ReadWordLookup(items, &index, static_cast<ICPPList*>(typed.get()))) return false;
  *value = static_cast<uint32_t>(index);
  return true;
}

bool ReadPunctFloat(ConfigTextCursor* items, float* value) {
  char separator = 0;
  return items->ReadPunct(&separator) && items->ReadFloat(value);
}

bool ReadCommaFloat(ConfigTextCursor* items, float* value) { return ExpectComma(items) && items->ReadFloat(value); }

bool ReadTrailingOnOff(ConfigTextCursor* items, uint8_t* on, bool* present) {
  if (present) *present = false;
  // A missing comma is still a success; *present stays false and *on is untouched.
  if (!ExpectComma(items)) return true;
  if (present) *present = true;
  bool state = false;
  // After a comma, a bad or missing on/off word fails with *present already set to true.
  if (!ReadOnOff(items, &state)) return false;
  *on = state ? 1 : 0;
  return true;
}

bool WriteModeAndValues(ISetupTextWriter* writer, ModeWriteBack style, bool stereo, ParamAndMeterBase* params,
                        const SetupParamDescriptor* table, int32_t count) {
  // The tagged style takes two calls (the mode text with flag 16, then '{'); the plain style takes
  // one call with flag 0.
  const bool opened = style == ModeWriteBack::kTaggedMode
                          ? writer->PutText(16, stereo ? "{S}" : "{M}") && writer->PutChar('{')
                          : writer->PutText(0, stereo ? "{S}:{" : "{M}:{");
  // Short-circuiting stops at the first failing step, so '}' is written only after all the values.
  return opened && params->WriteParameterValues(table, count, writer) && writer->PutChar('}');
}
