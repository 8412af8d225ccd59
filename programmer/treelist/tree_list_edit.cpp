// The tree list's in-place editing: opening the in-place control over a
// cell, committing, ending and cancelling, with the backup copy of the row
// that decides what changed and what is rolled back.

#include <algorithm>
#include <cctype>
#include <cstring>

#include "programmer/treelist/tree_list_core.h"

namespace {

// ASCII case folding; the cast keeps tolower defined for bytes above 127. An empty prefix matches
// any text.
bool BeginsWithIgnoringCase(const std::string& text, const std::string& prefix) {
  if (prefix.size() > text.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(text[i])) != std::tolower(static_cast<unsigned char>(prefix[i]))) {
      return false;
    }
  }
  return true;
}

bool IsEditorType(int32_t type) { return type == TLCET_STATIC || type == TLCET_EDIT || type == TLCET_COMBO; }

}  // namespace

std::vector<std::string> CTreeListCore::ComboEntries(const std::string& choices, const std::string& cellText,
                                                     int32_t* selected) {
  std::vector<std::string> entries;
  size_t start = 0;
  for (;;) {
    const size_t bar = choices.find('|', start);
    // Pieces are kept even when empty: "a||b" gives "a", "", "b", and empty choices give one empty
    // entry.
    entries.push_back(choices.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
    if (bar == std::string::npos) break;
    start = bar + 1;
  }
  for (size_t i = 0; i < entries.size(); ++i) {
    // The first entry that begins with the cell text, case ignored, is selected; choices
    // "Low|High" with cell text "hi" select 1, and "mid" gives {"mid", "Low", "High"} with 0
    // selected.
    if (BeginsWithIgnoringCase(entries[i], cellText)) {
      if (selected) *selected = static_cast<int32_t>(i);
      return entries;
    }
  }
  entries.insert(entries.begin(), cellText);
  if (selected) *selected = 0;
  return entries;
}

int32_t CTreeListCore::GetEditCtrlType(const CTreeListItem* item, int32_t column) const {
  if (!IsEditing() || !item || !Column(column)) return -1;
  return Column(column)->GetEditType();
}

bool CTreeListCore::InPlaceRect(int32_t type, TLRect* rect) const {
  TLRect cell;
  *rect = {};
  // The whole cell decides whether the row is on the page; the text part is what the control
  // covers. The rect is cleared first so a failure leaves it empty.
  if (!GetItemRect(editItem_, editColumn_, &cell, false)) return false;
  GetItemRect(editItem_, editColumn_, rect, true);
  if (rect->IsEmpty()) return false;
  if (type == TLCET_COMBO) {
    *rect = rect->Moved(0, -1);
    return true;
  }
  const CTreeListColumnInfo* info = Column(editColumn_);
  const int32_t width = rect->Width();
  // A column narrower than its minimum or than the cell text gets a control as wide as the column.
  if (width < info->GetMinWidth() || width < GetTextWidth(editItem_->GetText(editColumn_))) {
    rect->right = rect->left + info->GetWidth();
  }
  // The frame covers the grid lines.
  if (style_ & TLCS_ROWLINES) rect->top -= 1;
  if (style_ & TLCS_COLUMNLINES) rect->left -= 1;
  return true;
}

bool CTreeListCore::OpenEditor() {
  const int32_t type = Column(editColumn_)->GetEditType();
  if (!IsEditorType(type)) return false;
  TLRect rect;
  const bool onPage = InPlaceRect(type, &rect);
  // The owner hears TVN_BEGINLABELEDIT even when the cell is off the page and no control opens.
  NotifyItem(TVN_BEGINLABELEDIT, editItem_, editColumn_);
  if (!onPage) return false;
  const char* value = editItem_->GetText(editColumn_);
  const std::string text = value ? value : "";
  const CTreeListColumnInfo* info = Column(editColumn_);
  if (type == TLCET_COMBO) {
    // The combo's rectangle reaches six rows below the cell for its list.
    rect.bottom += 6 * rowHeight_;
    int32_t selected = 0;
    const std::vector<std::string> entries = ComboEntries(info->GetChoiceList(), text, &selected);
    return OpenInPlace(type, rect, text, 0, entries, selected);
  }
  // 0 left, 1 centre, 2 right; left is checked first and wins when several flags are set.
  int32_t alignment = 0;
  if (info->GetFormat(TLCF_TEXT_LEFT)) {
    alignment = 0;
  } else if (info->GetFormat(TLCF_TEXT_RIGHT)) {
    alignment = 2;
  } else if (info->GetFormat(TLCF_TEXT_CENTER)) {
    alignment = 1;
  }
  return OpenInPlace(type, rect, text, alignment, {}, -1);
}

void CTreeListCore::ReshowEditor() {
  const int32_t type = Column(editColumn_)->GetEditType();
  TLRect rect;
  if (IsEditorType(type) && InPlaceRect(type, &rect)) ReshowInPlace(type, rect);
}

void CTreeListCore::CloseEditor(bool commit) {
  const int32_t type = Column(editColumn_) ? Column(editColumn_)->GetEditType() : TLCET_NONE;
  std::string text;
  // The control's text reaches the cell only when CloseInPlace reports one.
  if (IsEditorType(type) && CloseInPlace(type, &text)) editItem_->SetText(text.c_str(), editColumn_);
  // The owner tells a commit from a cancel by this bit.
  commit ? SetStatus(TLSTATUS_ENDING, 0) : SetStatus(0, TLSTATUS_ENDING);
  NotifyItem(TVN_ENDLABELEDIT, editItem_, editColumn_);
}

bool CTreeListCore::ColumnDiffers(int32_t column) const {
  const char* now = editItem_->GetText(column);
  const char* before = backup_->GetText(column);
  // A null and a non-null text differ; two nulls do not.
  if (!now || !before) return now != before;
  return std::strcmp(now, before) != 0;
}

bool CTreeListCore::AnyColumnDiffers() const {
  for (int32_t c = 0; c < editItem_->TextCount(); ++c) {
    if (ColumnDiffers(c)) return true;
  }
  return false;
}

void CTreeListCore::RestoreColumn(int32_t column) {
  // A column with no text in the backup keeps the typed text.
  if (const char* before = backup_->GetText(column)) editItem_->SetText(before, column);
}

void CTreeListCore::FinishEdit() {
  backup_.reset();
  editItem_ = nullptr;
  editColumn_ = -1;
  SetStatus(0, TLSTATUS_EDITING | TLSTATUS_ENDING);
  Repaint();
}

bool CTreeListCore::EditItem(CTreeListItem* item, int32_t column) {
  if ((style_ & TLCS_NOEDIT) || !item || !Column(column)) return false;
  if (!IsEditing()) {
    editItem_ = item;
    editColumn_ = column;
    // The backup holds every text from before the edit, so ColumnDiffers and RestoreColumn can
    // compare and roll back. True once editing starts, even when no control opens over the cell.
    backup_ = std::make_unique<CTreeListItem>(GetColumnCount());
    for (int32_t c = 0; c < item->TextCount(); ++c) backup_->SetText(item->GetText(c), c);
    SetStatus(TLSTATUS_EDITING, 0);
    OpenEditor();
    Repaint();
    return true;
  }
  if (item == editItem_) {
    // Moving within the row commits the current column first; a refusal reopens the control over
    // it and keeps the column.
    if (!CommitColumn()) {
      ReshowEditor();
      return false;
    }
    editColumn_ = column;
    return OpenEditor();
  }
  // Another row: the current edit ends with refused changes rolled back, and only when nothing was
  // refused does the new edit start, through the first branch once editing has finished.
  if (!EndEditRollingBack()) return false;
  return EditItem(item, column);
}

bool CTreeListCore::CommitColumn() {
  // endRunning_ keeps an end from starting again while an owner's notification runs.
  if (endRunning_ || !IsEditing()) return true;
  endRunning_ = true;
  CloseEditor(true);
  bool accepted = true;
  if (ColumnDiffers(editColumn_) && NotifyItem(TLNM_COLUMNEDITED, editItem_, editColumn_) < 0) {
    RestoreColumn(editColumn_);
    accepted = false;
  }
  // Editing goes on over the row either way.
  SetStatus(0, TLSTATUS_ENDING);
  endRunning_ = false;
  return accepted;
}

bool CTreeListCore::EndEdit() {
  if (endRunning_) return true;
  if (!IsEditing()) return false;
  endRunning_ = true;
  CloseEditor(true);
  // TLNM_ENDEDIT carries 0 when any column changed and 1 when none did.
  bool refused = ColumnDiffers(editColumn_) && NotifyItem(TLNM_COLUMNEDITED, editItem_, editColumn_) < 0;
  if (!refused) {
    if (AnyColumnDiffers()) {
      refused = NotifyItem(TLNM_ITEMEDITED, editItem_, 0) < 0;
      if (!refused) NotifyItem(TLNM_ENDEDIT, editItem_, 0);
    } else {
      NotifyItem(TLNM_ENDEDIT, editItem_, 1);
    }
  }
  if (refused) {
    // The typed texts stay and the same control comes back over the cell.
    SetStatus(TLSTATUS_EDITING, TLSTATUS_ENDING);
    endRunning_ = false;
    ReshowEditor();
    Repaint();
    return false;
  }
  endRunning_ = false;
  FinishEdit();
  return true;
}

bool CTreeListCore::EndEditRollingBack() {
  if (endRunning_) return true;
  if (!IsEditing()) return true;
  endRunning_ = true;
  CloseEditor(true);
  bool accepted = true;
  // Unlike EndEdit, a refusal rolls back the refused column or, for the row, every column, and
  // editing still finishes; false tells the caller something was refused.
  if (ColumnDiffers(editColumn_) && NotifyItem(TLNM_COLUMNEDITED, editItem_, editColumn_) < 0) {
    RestoreColumn(editColumn_);
    NotifyItem(TLNM_ENDEDIT, editItem_, 0);
    accepted = false;
  } else if (AnyColumnDiffers()) {
    if (NotifyItem(TLNM_ITEMEDITED, editItem_, 0) < 0) {
      for (int32_t c = 0; c < editItem_->TextCount(); ++c) RestoreColumn(c);
      accepted = false;
    }
    NotifyItem(TLNM_ENDEDIT, editItem_, 0);
  } else {
    NotifyItem(TLNM_ENDEDIT, editItem_, 1);
  }
  endRunning_ = false;
  FinishEdit();
  return accepted;
}

bool CTreeListCore::CancelEdit() {
  if (endRunning_) return true;
  if (!IsEditing()) return false;
  endRunning_ = true;
  CloseEditor(false);
  // Every column goes back to its backup text and the owner hears an end with nothing changed.
  for (int32_t c = 0; c < editItem_->TextCount(); ++c) RestoreColumn(c);
  NotifyItem(TLNM_ENDEDIT, editItem_, 1);
  endRunning_ = false;
  FinishEdit();
  return true;
}

void CTreeListCore::CancelEditWithin(const CTreeListItem* item) {
  if (!IsEditing() || endRunning_) return;
  // Cancels when the edited item is the given item or any of its descendants.
  for (const CTreeListItem* p = editItem_; p; p = p->m_pParent) {
    if (p == item) {
      CancelEdit();
      return;
    }
  }
}

bool CTreeListCore::OnEditKey(int32_t key, uint32_t keys) {
  // True means the key was used; with no columns every key is used.
  if (order_.empty()) return true;
  switch (key) {
    case TLKEY_TAB: {
      // Tab stops at the cells a control edits.
      const int32_t step = (keys & TLMK_SHIFT) ? -1 : 1;
      auto it = std::find(order_.begin(), order_.end(), editColumn_);
      // A column missing from the order starts the walk before the first or after the last. With
      // order {2, 0, 1} while editing column 0, Tab goes to 1 if it has an edit or combo type,
      // Shift+Tab to 2; static cells are passed over and nothing moves at the ends.
      int32_t index = it == order_.end() ? (step > 0 ? -1 : static_cast<int32_t>(order_.size()))
                                         : static_cast<int32_t>(it - order_.begin());
      for (index += step; index >= 0 && index < static_cast<int32_t>(order_.size()); index += step) {
        const int32_t type = Column(order_[static_cast<size_t>(index)])->GetEditType();
        if (type == TLCET_EDIT || type == TLCET_COMBO) {
          EditItem(editItem_, order_[static_cast<size_t>(index)]);
          break;
        }
      }
      return true;
    }
    case TLKEY_RETURN:
      EndEdit();
      return true;
    case TLKEY_ESCAPE:
      CancelEdit();
      return true;
    default:
      return false;
  }
}

void CTreeListCore::OnComboSelEndOk() {
  // The choice reaches the cell when the combo closes, so EndEdit sees it
  // against the text from before the edit.
  EndEdit();
}
