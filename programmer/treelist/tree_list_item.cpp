/*
 * Holds one tree node's texts (one per column), state bits, user data and four image indexes.
 * SetState keeps the expanded bit and the expanded-once bit linked. Check and lock each use an on
 * bit and an off bit, and TriState reads them as 0, 1 or 2.
 */
#include "programmer/treelist/tree_list_item.h"

// A count of zero or less gives no texts, so GetText returns null for every column.
CTreeListItem::CTreeListItem(int32_t columnCount)
    : m_arTexts(static_cast<size_t>(columnCount > 0 ? columnCount : 0)) {}

CTreeListItem::~CTreeListItem() {
  while (!m_arTexts.empty()) m_arTexts.pop_back();
}

// Set is applied before clear, so a bit in both ends cleared: SetState(TLIF_EXPANDED,
// TLIF_EXPANDEDONCE) leaves both bits off.
void CTreeListItem::SetState(uint32_t set, uint32_t clear) {
  if (set & TLIF_EXPANDED) set |= TLIF_EXPANDEDONCE;
  m_dwState |= set;
  if (clear & TLIF_EXPANDEDONCE) clear |= TLIF_EXPANDED;
  m_dwState &= ~clear;
}

// Both bits set means mixed (2). Otherwise the on bit alone decides between 1 and 0.
int32_t CTreeListItem::TriState(uint32_t on, uint32_t off) const {
  if ((m_dwState & on) && (m_dwState & off)) return 2;
  return (m_dwState & on) ? 1 : 0;
}

void CTreeListItem::SetCheck(bool on) {
  // Setting one bit while clearing the other also ends a mixed state.
  on ? SetState(TLIF_CHECKED, TLIF_UNCHECKED) : SetState(TLIF_UNCHECKED, TLIF_CHECKED);
}

void CTreeListItem::SetLock(bool on) {
  on ? SetState(TLIF_LOCKED, TLIF_UNLOCKED) : SetState(TLIF_UNLOCKED, TLIF_LOCKED);
}

const char* CTreeListItem::GetText(int32_t column) const {
  if (column < 0 || column >= TextCount()) return nullptr;
  return m_arTexts[static_cast<size_t>(column)].c_str();
}

bool CTreeListItem::SetText(const char* text, int32_t column) {
  if (column < 0 || column >= TextCount()) return false;
  // A null text is stored as an empty string.
  m_arTexts[static_cast<size_t>(column)] = text ? text : "";
  return true;
}

// Null out-pointers are skipped, so callers can ask for one index only.
void CTreeListItem::GetImage(int32_t* normal, int32_t* expanded, int32_t* selected,
                             int32_t* expandedSelected) const {
  if (normal) *normal = m_nImage[0];
  if (expanded) *expanded = m_nImage[1];
  if (selected) *selected = m_nImage[2];
  if (expandedSelected) *expandedSelected = m_nImage[3];
}

void CTreeListItem::SetImage(int32_t normal, int32_t expanded, int32_t selected, int32_t expandedSelected) {
  m_nImage[0] = normal;
  m_nImage[1] = expanded;
  m_nImage[2] = selected;
  m_nImage[3] = expandedSelected;
}
