#pragma once
// The Formatter dialog's controls: where each sits (in dialog units), what
// it says in the template, and in which layouts it is shown; and the texts a
// layout puts over the template's.

#include <cstdint>
#include <span>

#include "programmer/firmware/package_file.h"

enum class FormatterControlKind { kGroup, kStatic, kZone, kEdit, kButton, kCheckBox };

// Which layouts show a control: one bit per FormatterLayout.
constexpr uint8_t LayoutBit(FormatterLayout layout) { return static_cast<uint8_t>(1u << static_cast<int>(layout)); }
constexpr uint8_t kShownInAll = 0x7;
constexpr uint8_t kShownInNone = 0;

struct FormatterControl {
  int id;  // 0: a label without an id
  FormatterControlKind kind;
  const char* text;
  int16_t x, y, width, height;  // dialog units
  uint8_t shownIn;
};

struct FormatterLayoutText {
  int id;
  // per layout; null: the template's text stays
  const char* sh3;
  const char* sh2a;
  const char* bootImage;
};

// The dialog's size in dialog units.
constexpr int16_t kFormatterWidth = 306;
constexpr int16_t kFormatterHeight = 324;

std::span<const FormatterControl> FormatterControls();
std::span<const FormatterLayoutText> FormatterLayoutTexts();

// The zone controls a drop may name; only those of the current layout exist
// as zones.
bool IsFormatterZoneId(int id);
