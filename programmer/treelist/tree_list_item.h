#pragma once
// One node of the tree list. The control owns every item and links them into
// its tree; callers hold item pointers only as handles.

#include <cstdint>
#include <string>
#include <vector>

#include "programmer/treelist/tree_list_types.h"

class CTreeListItem {
 public:
  // One empty text per column the control had when the item was made.
  explicit CTreeListItem(int32_t columnCount);
  virtual ~CTreeListItem();

  CTreeListItem(const CTreeListItem&) = delete;
  CTreeListItem& operator=(const CTreeListItem&) = delete;

  uint32_t GetState(uint32_t mask) const { return m_dwState & mask; }
  // Setting TLIF_EXPANDED marks the item expanded once; clearing
  // TLIF_EXPANDEDONCE also collapses it.
  void SetState(uint32_t set, uint32_t clear);
  void MarkExpanded() { SetState(TLIF_EXPANDED, 0); }
  void MarkCollapsed() { SetState(0, TLIF_EXPANDED); }

  bool IsSelected() const { return (m_dwState & TLIF_SELECTED) != 0; }
  void Select(bool on) { on ? SetState(TLIF_SELECTED, 0) : SetState(0, TLIF_SELECTED); }

  // 0 off, 1 on, 2 mixed (both bits, only by propagation).
  int32_t GetCheck() const { return TriState(TLIF_CHECKED, TLIF_UNCHECKED); }
  void SetCheck(bool on);
  int32_t GetLock() const { return TriState(TLIF_LOCKED, TLIF_UNLOCKED); }
  void SetLock(bool on);

  bool HasCheckBox() const { return (m_dwState & TLIF_CHECKBOX) != 0; }
  void SetCheckBox(bool on) { SetFlag(TLIF_CHECKBOX, on); }
  bool HasLockBox() const { return (m_dwState & TLIF_LOCKBOX) != 0; }
  void SetLockBox(bool on) { SetFlag(TLIF_LOCKBOX, on); }
  bool HasImage() const { return (m_dwState & TLIF_IMAGE) != 0; }
  void SetImageShown(bool on) { SetFlag(TLIF_IMAGE, on); }

  // Null when the item has no text for that column.
  const char* GetText(int32_t column) const;
  bool SetText(const char* text, int32_t column);
  int32_t TextCount() const { return static_cast<int32_t>(m_arTexts.size()); }

  uint32_t GetData() const { return m_dwData; }
  void SetData(uint32_t value) { m_dwData = value; }

  void GetImage(int32_t* normal, int32_t* expanded, int32_t* selected, int32_t* expandedSelected) const;
  void SetImage(int32_t normal, int32_t expanded, int32_t selected, int32_t expandedSelected);
  int32_t ImageIndex(int32_t which) const { return m_nImage[which]; }

  CTreeListItem* m_pParent = nullptr;
  CTreeListItem* m_pChild = nullptr;
  CTreeListItem* m_pPrev = nullptr;
  CTreeListItem* m_pNext = nullptr;
  int32_t m_nLevel = 0;
  int32_t m_nCount = 1;
  int32_t m_nVisible = 1;

 private:
  friend class CTreeListCore;

  int32_t TriState(uint32_t on, uint32_t off) const;
  void SetFlag(uint32_t bit, bool on) { on ? SetState(bit, 0) : SetState(0, bit); }

  uint32_t m_dwState = TLIF_INITIAL;
  uint32_t m_dwData = 0;
  int32_t m_nImage[4] = {0, 1, 2, 3};
  std::vector<std::string> m_arTexts;
};
