#pragma once
// A tree list core for tests: it records every notification (with the
// editing status bits the owner would read), answers with replies chosen per
// code, and stands in for the in-place control, the tip, the pointer and the
// screen, where lists sit side by side.

#include <map>
#include <string>
#include <vector>

#include "programmer/treelist/tree_list_core.h"

struct Sent {
  int32_t code;
  CTreeListItem* item;
  int32_t column;
  bool operator==(const Sent&) const = default;
};

class RecordingList : public CTreeListCore {
 public:
  RecordingList() {
    SetNotifyHandler([this](const TLNMHDR& record) {
      int32_t column = 0;
      CTreeListItem* item = nullptr;
      if (record.code >= TLNM_DROP && record.code <= TLNM_DRAGENTER) {
        item = static_cast<const TLNMDRAG&>(record).item;
      } else if (record.code != TVN_BEGINDRAG) {
        item = static_cast<const TLNMITEM&>(record).item;
        column = static_cast<const TLNMITEM&>(record).column;
      }
      sent.push_back({record.code, item, column});
      if (shared) shared->push_back({record.code, item, column});
      if (record.code == TVN_ENDLABELEDIT) endingBits.push_back(GetStatus(TLSTATUS_ENDING) != 0);
      auto reply = replies.find(record.code);
      return reply == replies.end() ? 0 : reply->second;
    });
  }

  std::vector<int32_t> Codes() const {
    std::vector<int32_t> codes;
    for (const Sent& s : sent) codes.push_back(s.code);
    return codes;
  }
  using CTreeListCore::Relayout;

  std::vector<Sent> sent;
  std::vector<Sent>* shared = nullptr;
  std::map<int32_t, int32_t> replies;
  std::vector<bool> endingBits;

  // The in-place control.
  bool OpenInPlace(int32_t type, const TLRect& rect, const std::string& text, int32_t alignment,
                   const std::vector<std::string>& list, int32_t selection) override {
    editorType = type;
    editorRect = rect;
    editorText = text;
    editorAlignment = alignment;
    entries = list;
    selected = selection;
    editorShown = true;
    return true;
  }
  bool CloseInPlace(int32_t type, std::string* text) override {
    editorShown = false;
    if (type == TLCET_STATIC) return false;
    *text = editorText;
    return true;
  }
  void ReshowInPlace(int32_t, const TLRect&) override { editorShown = true; }
  int32_t editorType = -1;
  TLRect editorRect;
  std::string editorText;
  int32_t editorAlignment = -1;
  std::vector<std::string> entries;
  int32_t selected = -1;
  bool editorShown = false;

  // Tip, cursor, capture.
  void ShowTip(const TLRect& rect, const char* text, uint32_t) override {
    tipShown = true;
    tipRect = rect;
    tipText = text ? text : "";
  }
  void HideTip() override { tipShown = false; }
  bool IsTipVisible() const override { return tipShown; }
  void SetCursorShape(int32_t id) override { cursor = id; }
  void SetMouseCapture(bool on) override { capture = on; }
  bool tipShown = false;
  TLRect tipRect;
  std::string tipText;
  int32_t cursor = 0;
  bool capture = false;

  // Screen, pointer, drag windows and timers.
  TLPoint ClientToScreen(TLPoint p) const override { return {p.x + origin.x, p.y + origin.y}; }
  TLPoint ScreenToClient(TLPoint p) const override { return {p.x - origin.x, p.y - origin.y}; }
  TLPoint CursorScreenPos() const override { return pointer; }
  CTreeListCore* TreeListAt(TLPoint screen) const override {
    if (!desk) return nullptr;
    for (RecordingList* list : *desk) {
      const TLPoint local = list->ScreenToClient(screen);
      if (list->ClientRect().Contains(local.x, local.y)) return list;
    }
    return nullptr;
  }
  void ShowDragImage(const TLRect& rect) override {
    dragImage = true;
    dragImageRect = rect;
  }
  void ShowDropArrow(TLPoint screen) override {
    arrowShown = true;
    arrow = screen;
  }
  void HideDropArrow() override { arrowShown = false; }
  void DestroyDragWindows() override {
    dragImage = false;
    arrowShown = false;
  }
  void StartTimer(int32_t id, int32_t ms) override { timers[id] = ms; }
  void StopTimer(int32_t id) override { timers.erase(id); }
  TLPoint origin;
  TLPoint pointer;
  std::vector<RecordingList*>* desk = nullptr;
  bool dragImage = false;
  TLRect dragImageRect;
  bool arrowShown = false;
  TLPoint arrow;
  std::map<int32_t, int32_t> timers;
};

// A list with a window of 400 x 300, rows of 16 under a header of 20 and
// three columns of 100 (the middle one an edit box, the last a combo).
inline void SetUpWindowedList(RecordingList& list, uint32_t style) {
  list.SetFontHeight(-11);
  list.SetItemHeight(-1);
  list.GetHeaderCore().SetHeaderHeight(20);
  list.SetStyle(style | TLCS_SHOWHEADER);
  list.InsertColumn("Name", TLCF_DEFAULT, 100);
  list.InsertColumn("Address", TLCF_DEFAULT, 100);
  list.InsertColumn("Type", TLCF_DEFAULT, 100);
  list.SetColumnEditType(1, TLCET_EDIT);
  list.SetColumnEditType(2, TLCET_COMBO);
  list.SetWindowSize(400, 300);
}

// The middle of a row's cell in a column, in client space.
inline TLPoint CellPoint(const CTreeListCore& list, int32_t row, int32_t column) {
  return {column * 100 + 60, list.RowTop(row) + list.GetItemHeight() / 2};
}
