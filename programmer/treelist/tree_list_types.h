#pragma once
// The tree list's words: item state bits, special item positions, control
// styles, hit-test flags, relation and expansion codes, status bits,
// notification codes and records, and the small geometry types the Qt-free
// core measures with. The values are the control's own and reach the owner
// through notifications, so they never change.

#include <cstdint>
#include <functional>

class CTreeListItem;
class CTreeListCore;

// Item state bits.
inline constexpr uint32_t TLIF_SELECTED = 0x00000001;
inline constexpr uint32_t TLIF_EXPANDED = 0x00000002;
inline constexpr uint32_t TLIF_EXPANDEDONCE = 0x00000004;
inline constexpr uint32_t TLIF_CHECKBOX = 0x00000010;
inline constexpr uint32_t TLIF_LOCKBOX = 0x00000020;
inline constexpr uint32_t TLIF_IMAGE = 0x00000040;
inline constexpr uint32_t TLIF_CHECKED = 0x00010000;
inline constexpr uint32_t TLIF_UNCHECKED = 0x00020000;
inline constexpr uint32_t TLIF_LOCKED = 0x01000000;
inline constexpr uint32_t TLIF_UNLOCKED = 0x02000000;
inline constexpr uint32_t TLIF_INITIAL = TLIF_UNLOCKED | TLIF_UNCHECKED | TLIF_LOCKBOX | TLIF_CHECKBOX;

// Special item values of the item operations. They are only ever compared,
// never followed.
inline CTreeListItem* const TLPOS_ROOT = reinterpret_cast<CTreeListItem*>(uintptr_t{0xFFFF0001});
inline CTreeListItem* const TLPOS_LAST = reinterpret_cast<CTreeListItem*>(uintptr_t{0xFFFF0002});
inline CTreeListItem* const TLPOS_FIRST = reinterpret_cast<CTreeListItem*>(uintptr_t{0xFFFF0003});
// Taken by InsertItem as TLPOS_LAST.
inline CTreeListItem* const TLPOS_LAST_ALIAS = reinterpret_cast<CTreeListItem*>(uintptr_t{0xFFFF0004});

// Control style.
inline constexpr uint32_t TLCS_TREECOLUMN = 0x00000001;
inline constexpr uint32_t TLCS_BACKBITMAP = 0x00000002;
inline constexpr uint32_t TLCS_ALTBACKCOLOR = 0x00000004;
inline constexpr uint32_t TLCS_ALTERNATEROWS = 0x00000008;
inline constexpr uint32_t TLCS_MULTISELECT = 0x00000010;
inline constexpr uint32_t TLCS_FOCUSCELL = 0x00000020;
inline constexpr uint32_t TLCS_STICKYSELECTION = 0x00000040;
inline constexpr uint32_t TLCS_ROWSELECT = 0x00000080;
inline constexpr uint32_t TLCS_SHOWHEADER = 0x00000100;
inline constexpr uint32_t TLCS_ROWLINES = 0x00000200;
inline constexpr uint32_t TLCS_COLUMNLINES = 0x00000400;
inline constexpr uint32_t TLCS_TREECOLUMNROWLINES = 0x00000800;
inline constexpr uint32_t TLCS_EMPTYROWLINES = 0x00001000;
inline constexpr uint32_t TLCS_EMPTYCOLUMNLINES = 0x00002000;
inline constexpr uint32_t TLCS_FULLWIDTHROWLINES = 0x00004000;
inline constexpr uint32_t TLCS_NOEDIT = 0x00008000;
inline constexpr uint32_t TLCS_DOTLINES = 0x00010000;
inline constexpr uint32_t TLCS_TOPLINES = 0x00020000;
inline constexpr uint32_t TLCS_EXPANDBUTTONS = 0x00040000;
inline constexpr uint32_t TLCS_CHECKBOXES = 0x00080000;
inline constexpr uint32_t TLCS_LOCKBOXES = 0x00100000;
inline constexpr uint32_t TLCS_ITEMIMAGES = 0x00200000;
inline constexpr uint32_t TLCS_HEADERSTYLE8 = 0x00400000;
inline constexpr uint32_t TLCS_DRAGITEMS = 0x01000000;
inline constexpr uint32_t TLCS_ACCEPTDROP = 0x02000000;
inline constexpr uint32_t TLCS_DROPONSELF = 0x04000000;
inline constexpr uint32_t TLCS_DROPONEMPTY = 0x08000000;
inline constexpr uint32_t TLCS_HEADERDRAG = 0x10000000;
inline constexpr uint32_t TLCS_HEADERFREEDRAG = 0x20000000;
inline constexpr uint32_t TLCS_CHECKNOPROPAGATE = 0x40000000;
inline constexpr uint32_t TLCS_LOCKNOPROPAGATE = 0x80000000;

// Header style word.
inline constexpr uint32_t TLHS_SHOW = 0x1;
inline constexpr uint32_t TLHS_DRAG = 0x2;
inline constexpr uint32_t TLHS_FREEDRAG = 0x4;
inline constexpr uint32_t TLHS_STYLE8 = 0x8;

// Status bits of the control.
inline constexpr uint32_t TLSTATUS_CREATED = 0x01;
inline constexpr uint32_t TLSTATUS_OFFSCREEN = 0x02;
inline constexpr uint32_t TLSTATUS_FOCUS = 0x04;
inline constexpr uint32_t TLSTATUS_CAPTURE = 0x08;
inline constexpr uint32_t TLSTATUS_EDITING = 0x10;
inline constexpr uint32_t TLSTATUS_ENDING = 0x20;
inline constexpr uint32_t TLSTATUS_DRAGGING = 0x40;

// Hit-test flags.
inline constexpr uint32_t TLHIT_ONINDENT = 0x01;
inline constexpr uint32_t TLHIT_ONBUTTON = 0x02;
inline constexpr uint32_t TLHIT_ONCHECKBOX = 0x04;
inline constexpr uint32_t TLHIT_ONLOCKBOX = 0x08;
inline constexpr uint32_t TLHIT_ONIMAGE = 0x10;
inline constexpr uint32_t TLHIT_ONLABEL = 0x20;
inline constexpr uint32_t TLHIT_ANY = 0x3F;

// Relation codes of GetNextItem.
inline constexpr uint32_t TLREL_ROOT = 0;
inline constexpr uint32_t TLREL_NEXT = 1;
inline constexpr uint32_t TLREL_PREVIOUS = 2;
inline constexpr uint32_t TLREL_PARENT = 3;
inline constexpr uint32_t TLREL_CHILD = 4;
inline constexpr uint32_t TLREL_FIRSTVISIBLE = 5;
inline constexpr uint32_t TLREL_NEXTVISIBLE = 6;
inline constexpr uint32_t TLREL_PREVIOUSVISIBLE = 7;
inline constexpr uint32_t TLREL_CARET = 9;
inline constexpr uint32_t TLREL_NEXTSELECTED = 10;

// GetNextItem by row.
inline constexpr uint32_t TLNI_PREVIOUSSIBLING = 0x0100;
inline constexpr uint32_t TLNI_NEXTSIBLING = 0x0200;

// Expansion codes.
inline constexpr int32_t TLEXP_EXPAND = 0;
inline constexpr int32_t TLEXP_CLOSE = 1;
inline constexpr int32_t TLEXP_TOGGLE = 2;
inline constexpr int32_t TLEXP_CLOSERESET = 3;

// Notification codes.
inline constexpr int32_t TVN_SELCHANGING = -401;
inline constexpr int32_t TVN_SELCHANGED = -402;
inline constexpr int32_t TVN_ITEMEXPANDING = -405;
inline constexpr int32_t TVN_ITEMEXPANDED = -406;
inline constexpr int32_t TVN_BEGINDRAG = -407;
inline constexpr int32_t TVN_DELETEITEM = -409;
inline constexpr int32_t TVN_BEGINLABELEDIT = -410;
inline constexpr int32_t TVN_ENDLABELEDIT = -411;
inline constexpr int32_t TLNM_COLUMNEDITED = -420;
inline constexpr int32_t TLNM_ITEMEDITED = -421;
inline constexpr int32_t TLNM_ENDEDIT = -422;
inline constexpr int32_t TLNM_DRAGENTER = -423;
inline constexpr int32_t TLNM_DRAGLEAVE = -424;
inline constexpr int32_t TLNM_DRAGOVER = -425;
inline constexpr int32_t TLNM_DROP = -426;
inline constexpr int32_t TLNM_CHECKCLICK = -427;
inline constexpr int32_t TLNM_LOCKCLICK = -428;
inline constexpr int32_t TLNM_CHECKCHANGED = -430;
// Sent after a handled left press: on a row with its column, or on no row
// (item null, column -1).
inline constexpr int32_t NM_CLICK = -2;

// Notification records. The owner's handler reads the code and takes the
// record as TLNMITEM or TLNMDRAG accordingly.
struct TLNMHDR {
  CTreeListCore* hwndFrom = nullptr;
  uint32_t idFrom = 0;
  int32_t code = 0;
};

struct TLNMITEM : TLNMHDR {
  CTreeListItem* item = nullptr;
  int32_t column = 0;
};

struct TLNMDRAG : TLNMHDR {
  CTreeListCore* source = nullptr;
  CTreeListItem* item = nullptr;
};

// The owner's notification handler; its reply is the notification's reply.
using TreeListNotifyHandler = std::function<int32_t(const TLNMHDR& record)>;

// Rectangles and points in pixels, right and bottom exclusive.
struct TLPoint {
  int32_t x = 0;
  int32_t y = 0;
};

struct TLRect {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;

  int32_t Width() const { return right - left; }
  int32_t Height() const { return bottom - top; }
  bool IsEmpty() const { return right <= left || bottom <= top; }
  bool Contains(int32_t x, int32_t y) const { return x >= left && x < right && y >= top && y < bottom; }
  TLRect Moved(int32_t dx, int32_t dy) const { return {left + dx, top + dy, right + dx, bottom + dy}; }
  bool operator==(const TLRect&) const = default;
};

// Text drawing flags, as the platform's text drawing takes them.
inline constexpr uint32_t TLDT_LEFT = 0x00000000;
inline constexpr uint32_t TLDT_TOP = 0x00000000;
inline constexpr uint32_t TLDT_CENTER = 0x00000001;
inline constexpr uint32_t TLDT_RIGHT = 0x00000002;
inline constexpr uint32_t TLDT_VCENTER = 0x00000004;
inline constexpr uint32_t TLDT_BOTTOM = 0x00000008;
inline constexpr uint32_t TLDT_SINGLELINE = 0x00000020;
inline constexpr uint32_t TLDT_WORD_ELLIPSIS = 0x00040000;

// Geometry every part of the tree list agrees on.
inline constexpr int32_t kTreeIndent = 16;     // a tree level, the button square
inline constexpr int32_t kBoxWidth = 16;       // check box and item image
inline constexpr int32_t kLockBoxWidth = 8;    // lock box
inline constexpr int32_t kCellMargin = 2;      // left of the first cell part
inline constexpr int32_t kButtonHalf = 4;      // the button is 9 x 9 round its centre

// Keys, as the platform's virtual-key codes.
inline constexpr int32_t TLKEY_TAB = 0x09;
inline constexpr int32_t TLKEY_RETURN = 0x0D;
inline constexpr int32_t TLKEY_ESCAPE = 0x1B;
inline constexpr int32_t TLKEY_SPACE = 0x20;
inline constexpr int32_t TLKEY_PRIOR = 0x21;
inline constexpr int32_t TLKEY_NEXT = 0x22;
inline constexpr int32_t TLKEY_END = 0x23;
inline constexpr int32_t TLKEY_HOME = 0x24;
inline constexpr int32_t TLKEY_LEFT = 0x25;
inline constexpr int32_t TLKEY_UP = 0x26;
inline constexpr int32_t TLKEY_RIGHT = 0x27;
inline constexpr int32_t TLKEY_DOWN = 0x28;
inline constexpr int32_t TLKEY_ADD = 0x6B;
inline constexpr int32_t TLKEY_SUBTRACT = 0x6D;

// Modifier and button flags of input messages.
inline constexpr uint32_t TLMK_LBUTTON = 0x01;
inline constexpr uint32_t TLMK_RBUTTON = 0x02;
inline constexpr uint32_t TLMK_SHIFT = 0x04;
inline constexpr uint32_t TLMK_CONTROL = 0x08;
inline constexpr uint32_t TLMK_MBUTTON = 0x10;
inline constexpr uint32_t TLMK_BUTTONS = TLMK_LBUTTON | TLMK_RBUTTON | TLMK_MBUTTON;

// Messages seen before they reach the control or its children.
enum class TLMessage {
  MouseMove,
  LButtonDown,
  LButtonDblClk,
  RButtonDown,
  RButtonDblClk,
  NcButtonDown,  // a press on the frame or a scroll bar
  KeyDown,
  OtherKey,      // key up, characters
  Command,
};

// Which window a message is addressed to.
enum class TLTarget { Control, Header, Child };

// What the filter does with a message.
enum class TLFilter { Pass, Swallow };

// Cursor ids of the control.
inline constexpr int32_t TLCURSOR_ARROW = 0;
inline constexpr int32_t TLCURSOR_BUTTON = 8005;
inline constexpr int32_t TLCURSOR_CHECKBOX = 8006;
inline constexpr int32_t TLCURSOR_LOCKBOX = 8007;
inline constexpr int32_t TLCURSOR_DROP = 8015;
inline constexpr int32_t TLCURSOR_NODROP = 8016;

// Timers of an item drag on the target.
inline constexpr int32_t TLTIMER_EXPAND = 1;
inline constexpr int32_t TLTIMER_SCROLL = 2;

// Colour table indexes (COLORREF values, 0x00BBGGRR).
inline constexpr int kColourCount = 20;
