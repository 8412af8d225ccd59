/*
 * Builds a module from one MODULE statement. The type word at the start of rest is looked up first
 * in the I/O table, whose creators receive the whole body and the card mapper, then in the
 * processing table, whose creators receive only the body's leading quoted label. An unknown word
 * or a row without a creator fails.
 */
#include "dspbuild/module_factory.h"

#include <string>

#include "dspbuild/module_factory_tables.h"
#include "config/config_text_cursor.h"

bool CreateGUIModule(const char* name, ConfigTextCursor body, int32_t moduleNumber,
                     ConfigTextCursor rest, IModuleSetup* setup, IIOCardModuleMapper* mapper,
                     Ref<IAction>* setupAction, Ref<IGUIModule>* out) {
  WordBuffer word;
  if (!ReadWordBuffer(&rest, &word)) return false;

  int32_t io = FindIOModuleType(word.data());
  if (io >= 0) {
    IOModuleCreator create = IOModuleTypeTable[io].create;
    if (!create) return false;
    return create(name, &body, moduleNumber, &rest, setup, mapper, setupAction, out);
  }

  int32_t processing = FindProcessingModuleType(word.data());
  if (processing < 0) return false;
  ProcessingModuleCreator create = ProcessingModuleTypeTable[processing].create;
  if (!create) return false;
  // Processing modules take only a leading quoted label from the body.
  std::string label;
  const char* text = nullptr;
  int32_t length = 0;
  // When the body does not begin with a quoted string, the label stays empty and the creator gets
  // "".
  if (body.ReadQuoted(&text, &length)) label.assign(text, static_cast<size_t>(length));
  return create(name, label.c_str(), moduleNumber, &rest, setup, setupAction, out);
}
