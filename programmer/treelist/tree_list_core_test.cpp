// The tree list's core without a window: the tree and its counters, check
// propagation, notifications, style and height rules, columns, scrolling,
// EnsureVisible, auto-size and the row hit test.

#include "programmer/treelist/tree_list_core.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "programmer/treelist/tree_list_test_support.h"

namespace {

std::vector<std::string> Texts(const CTreeListCore& list) {
  std::vector<std::string> out;
  for (CTreeListItem* item = list.GetFirstVisibleItem(); item; item = list.GetNextVisibleItem(item)) {
    out.push_back(item->GetText(0));
  }
  return out;
}

TEST(TreeListItems, NewItemStateAndCounters) {
  CTreeListItem item(3);
  EXPECT_EQ(item.GetState(0xFFFFFFFF), 0x02020030u);
  EXPECT_EQ(item.GetCheck(), 0);
  EXPECT_EQ(item.GetLock(), 0);
  EXPECT_EQ(item.m_nCount, 1);
  EXPECT_EQ(item.m_nVisible, 1);
  EXPECT_STREQ(item.GetText(2), "");
  EXPECT_EQ(item.GetText(3), nullptr);
  EXPECT_FALSE(item.SetText("x", 3));
  int32_t images[4] = {};
  item.GetImage(&images[0], &images[1], &images[2], &images[3]);
  EXPECT_EQ(std::vector<int32_t>(images, images + 4), (std::vector<int32_t>{0, 1, 2, 3}));

  // Expanding marks the item expanded once; clearing that collapses it too.
  item.SetState(TLIF_EXPANDED, 0);
  EXPECT_EQ(item.GetState(TLIF_EXPANDED | TLIF_EXPANDEDONCE), TLIF_EXPANDED | TLIF_EXPANDEDONCE);
  item.SetState(0, TLIF_EXPANDEDONCE);
  EXPECT_EQ(item.GetState(TLIF_EXPANDED | TLIF_EXPANDEDONCE), 0u);
}

TEST(TreeListItems, InsertionPlacesAndCounts) {
  RecordingList list;
  list.InsertColumn("Name");
  // InsertItem with only a text appends at the root; its third argument names the sibling to
  // follow, so "b" lands between "a" and "c".
  CTreeListItem* a = list.InsertItem("a");
  CTreeListItem* c = list.InsertItem("c");
  list.InsertItem("b", TLPOS_ROOT, a);
  list.InsertItem("first", TLPOS_ROOT, TLPOS_FIRST);
  list.InsertItem("last", TLPOS_ROOT, TLPOS_LAST_ALIAS);
  // An after that is not a child of the parent puts the item first.
  CTreeListItem* stranger = list.InsertItem("child", c);
  // stranger is a child of c, not a root item, so "front" goes ahead of "first" instead of after
  // it.
  list.InsertItem("front", TLPOS_ROOT, stranger);
  EXPECT_EQ(Texts(list), (std::vector<std::string>{"front", "first", "a", "b", "c", "last"}));
  // Root items sit at level 1, so a child of c is at level 2.
  EXPECT_EQ(stranger->m_nLevel, 2);
  // Insertion sends no notifications at all.
  EXPECT_TRUE(list.sent.empty());

  // Under a collapsed parent only the item counts grow.
  EXPECT_EQ(list.GetCount(), 7);
  // GetCount counts all seven items, but "child" sits under the collapsed "c", so only six rows
  // are visible.
  EXPECT_EQ(list.GetVisibleCount(), 6);
  list.InsertItem("grandchild", stranger);
  EXPECT_EQ(list.GetCount(), 8);
  // m_nCount includes the item itself, so c, child and grandchild make 3. The visible count stays
  // 6 because the new item lies under two collapsed parents.
  EXPECT_EQ(c->m_nCount, 3);
  EXPECT_EQ(list.GetVisibleCount(), 6);
  list.Expand(c, TLEXP_EXPAND);
  EXPECT_EQ(list.GetVisibleCount(), 7);
  // Each expand adds only the rows of the children it shows: expanding c shows "child" (7), then
  // expanding stranger shows "grandchild" (8).
  list.Expand(stranger, TLEXP_EXPAND);
  EXPECT_EQ(list.GetVisibleCount(), 8);
  EXPECT_EQ(Texts(list),
            (std::vector<std::string>{"front", "first", "a", "b", "c", "child", "grandchild", "last"}));

  // Rows and items map both ways through the counters.
  for (int32_t row = 0; row < list.GetVisibleCount(); ++row) {
    SCOPED_TRACE(row);
    // GetItemByIndex and GetItemIndex must undo each other over every visible row, 0 to 7.
    EXPECT_EQ(list.GetItemIndex(list.GetItemByIndex(row)), row);
  }
  // Row 8 is one past the last row and -1 is before the first, so both give null; a null item
  // gives row -1.
  EXPECT_EQ(list.GetItemByIndex(8), nullptr);
  EXPECT_EQ(list.GetItemByIndex(-1), nullptr);
  EXPECT_EQ(list.GetItemIndex(nullptr), -1);
  EXPECT_EQ(list.GetPrevVisibleItem(list.GetItemByIndex(7))->GetText(0), std::string("grandchild"));
  EXPECT_EQ(list.GetParentItem(a), nullptr);
  EXPECT_EQ(list.GetNextItem(a, 8), nullptr);
  // The rows are 0 front, 1 first, 2 a, 3 b, 4 c, 5 child, 6 grandchild, 7 last. So c's siblings
  // are b at row 3 and last at row 7, while child has no next sibling and gives -1.
  EXPECT_EQ(list.GetNextItem(4, TLNI_NEXTSIBLING), 7);
  EXPECT_EQ(list.GetNextItem(4, TLNI_PREVIOUSSIBLING), 3);
  EXPECT_EQ(list.GetNextItem(5, TLNI_NEXTSIBLING), -1);
}

TEST(TreeListItems, InsertByRow) {
  CTreeListCore list;
  list.InsertColumn("Name");
  // The row form returns the row the item ended up in. On an empty list row 5 still gives row 0.
  // Row 0 puts "front" first, row 1 puts the item after row 1 ("a"), and row 9, past the end,
  // appends at row 3.
  EXPECT_EQ(list.InsertItem(5, "a"), 0);
  EXPECT_EQ(list.InsertItem(0, "front"), 0);
  EXPECT_EQ(list.InsertItem(1, "after a"), 2);
  EXPECT_EQ(list.InsertItem(9, "end"), 3);
  EXPECT_EQ(Texts(list), (std::vector<std::string>{"front", "a", "after a", "end"}));
}

TEST(TreeListItems, ExpandNotifiesOnceForAChildlessItem) {
  RecordingList list;
  list.InsertColumn("Name");
  CTreeListItem* item = list.InsertItem("a");
  // The first expand of a childless item sends both notices, returns 0 and sets both expand bits.
  EXPECT_EQ(list.Expand(item, TLEXP_EXPAND), 0);
  EXPECT_EQ(list.sent, (std::vector<Sent>{{TVN_ITEMEXPANDING, item, 0}, {TVN_ITEMEXPANDED, item, 0}}));
  EXPECT_EQ(item->GetState(TLIF_EXPANDED | TLIF_EXPANDEDONCE), TLIF_EXPANDED | TLIF_EXPANDEDONCE);
  list.sent.clear();
  // Once the item has been expanded, closing and expanding again return 1 and send nothing.
  EXPECT_EQ(list.Expand(item, TLEXP_CLOSE), 1);
  EXPECT_EQ(list.Expand(item, TLEXP_EXPAND), 1);
  EXPECT_TRUE(list.sent.empty());
  // A null item returns 0.
  EXPECT_EQ(list.Expand(nullptr, TLEXP_EXPAND), 0);
}

TEST(TreeListItems, ExpandCodesAndVeto) {
  RecordingList list;
  list.InsertColumn("Name");
  CTreeListItem* parent = list.InsertItem("p");
  list.InsertItem("c1", parent);
  list.InsertItem("c2", parent);
  struct Case {
    int32_t code;
    int32_t result;
    bool expandedAfter;
  };
  // Each case starts from the state the one before it left. Toggle opens (0), expand on an open
  // item returns 1, toggle closes (0), close on a closed item returns 1, and code 7 returns 0 and
  // leaves the item closed. Three rows (parent plus two children) are visible when open, one when
  // closed.
  const Case cases[] = {
      {TLEXP_TOGGLE, 0, true}, {TLEXP_EXPAND, 1, true}, {TLEXP_TOGGLE, 0, false},
      {TLEXP_CLOSE, 1, false}, {7, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(list.Expand(parent, c.code), c.result);
    EXPECT_EQ(parent->GetState(TLIF_EXPANDED) != 0, c.expandedAfter);
    EXPECT_EQ(list.GetVisibleCount(), c.expandedAfter ? 3 : 1);
  }
  // Only exactly -1 vetoes.
  list.replies[TVN_ITEMEXPANDING] = -2;
  // A reply of -2 to TVN_ITEMEXPANDING does not stop the expand, so three rows show.
  EXPECT_EQ(list.Expand(parent, TLEXP_EXPAND), 0);
  EXPECT_EQ(list.GetVisibleCount(), 3);
  list.replies[TVN_ITEMEXPANDING] = -1;
  list.sent.clear();
  // With a reply of -1 the close is refused: the item stays open and only the TVN_ITEMEXPANDING
  // notice goes out.
  EXPECT_EQ(list.Expand(parent, TLEXP_CLOSE), 0);
  EXPECT_EQ(list.GetVisibleCount(), 3);
  EXPECT_EQ(list.sent.size(), 1u);

  // Collapse-reset deletes the children and leaves a childless item that
  // was expanded once.
  list.replies[TVN_ITEMEXPANDING] = 0;
  // After TLEXP_CLOSERESET the parent's own counters fall back to 1, and ShowsButton is false
  // because no children remain after its first expand.
  EXPECT_EQ(list.Expand(parent, TLEXP_CLOSERESET), 0);
  EXPECT_EQ(list.GetCount(), 1);
  EXPECT_EQ(parent->m_nCount, 1);
  EXPECT_EQ(parent->m_nVisible, 1);
  EXPECT_TRUE(parent->GetState(TLIF_EXPANDEDONCE));
  EXPECT_FALSE(list.ShowsButton(*parent));
}

TEST(TreeListItems, DeletionCountsAndNotifies) {
  RecordingList list;
  list.InsertColumn("Name");
  CTreeListItem* a = list.InsertItem("a");
  CTreeListItem* a1 = list.InsertItem("a1", a);
  CTreeListItem* a2 = list.InsertItem("a2", a);
  CTreeListItem* b = list.InsertItem("b");
  list.Expand(a, TLEXP_EXPAND);
  list.sent.clear();

  // DeleteItem returns 1 when the item exists, and the item's whole subtree goes with it.
  EXPECT_EQ(list.DeleteItem(a), 1);
  // Children first, each with its selection notice before the deletion.
  EXPECT_EQ(list.sent, (std::vector<Sent>{{TVN_SELCHANGING, a1, 0},
                                          {TVN_DELETEITEM, a1, 0},
                                          {TVN_SELCHANGING, a2, 0},
                                          {TVN_DELETEITEM, a2, 0},
                                          {TVN_SELCHANGING, a, 0},
                                          {TVN_DELETEITEM, a, 0}}));
  // Only b remains, so it becomes the root's first item and has no previous sibling.
  EXPECT_EQ(list.GetCount(), 1);
  EXPECT_EQ(list.GetVisibleCount(), 1);
  EXPECT_EQ(list.GetRootItem(), b);
  EXPECT_EQ(b->m_pPrev, nullptr);

  // Row 5 does not exist, so nothing is deleted and 0 is returned.
  EXPECT_EQ(list.DeleteItem(5), 0);
  // TLPOS_ROOT deletes every item. On an already empty list it still returns 1 but sends no
  // notices.
  EXPECT_EQ(list.DeleteItem(TLPOS_ROOT), 1);
  EXPECT_EQ(list.GetCount(), 0);
  list.sent.clear();
  EXPECT_EQ(list.DeleteItem(TLPOS_ROOT), 1);
  EXPECT_TRUE(list.sent.empty());
}

TEST(TreeListItems, CheckAndLockPropagation) {
  CTreeListCore list;
  list.SetStyle(TLCS_TREECOLUMN | TLCS_CHECKBOXES);
  list.InsertColumn("Name");
  CTreeListItem* parent = list.InsertItem("p");
  CTreeListItem* one = list.InsertItem("1", parent);
  CTreeListItem* two = list.InsertItem("2", parent);
  CTreeListItem* unboxed = list.InsertItem("3", parent);
  unboxed->SetCheckBox(false);
  CTreeListItem* deep = list.InsertItem("1.1", one);

  // GetCheck reads 0 for clear, 1 for checked and 2 for mixed. Checking the parent checks every
  // descendant, including the child without a box.
  list.SetCheck(parent, true);
  for (CTreeListItem* item : {one, two, unboxed, deep}) EXPECT_EQ(list.GetCheck(item), 1);
  list.SetCheck(two, false);
  // With one boxed child clear and the others checked, the parent reads mixed.
  EXPECT_EQ(list.GetCheck(parent), 2);
  // A child without a box has no say.
  list.SetCheck(two, true);
  // unboxed is cleared, yet the parent goes back to checked, because only boxed children count.
  list.SetCheck(unboxed, false);
  EXPECT_EQ(list.GetCheck(parent), 1);

  // New children take a clear state from the parent, none from a mixed one.
  EXPECT_EQ(list.GetCheck(list.InsertItem("new", parent)), 1);
  list.SetCheck(one, false);
  // Clearing one also clears its child deep. The parent is left mixed because two is still
  // checked.
  EXPECT_EQ(list.GetCheck(deep), 0);
  ASSERT_EQ(list.GetCheck(parent), 2);
  EXPECT_EQ(list.GetCheck(list.InsertItem("newer", parent)), 0);

  // Without propagation only the item changes; the lock always propagates.
  list.SetStyle(TLCS_TREECOLUMN | TLCS_CHECKBOXES | TLCS_CHECKNOPROPAGATE);
  // With TLCS_CHECKNOPROPAGATE, clearing the parent leaves two checked.
  list.SetCheck(parent, false);
  EXPECT_EQ(list.GetCheck(two), 1);
  // Locking the parent still reaches deep, two levels down.
  list.SetLock(parent, true);
  EXPECT_EQ(list.GetLock(deep), 1);
  // Unlocking deep clears one, whose only child is deep, and leaves the parent mixed.
  list.SetLock(deep, false);
  EXPECT_EQ(list.GetLock(one), 0);
  EXPECT_EQ(list.GetLock(parent), 2);
}

TEST(TreeListItems, SwapAndMoveKeepCounters) {
  CTreeListCore list;
  list.InsertColumn("Name");
  CTreeListItem* a = list.InsertItem("a");
  CTreeListItem* b = list.InsertItem("b");
  CTreeListItem* c = list.InsertItem("c");
  CTreeListItem* child = list.InsertItem("child", a);
  // SwapItems exchanges the places of two siblings: first a with b, then c with b.
  list.SwapItems(a, b);
  EXPECT_EQ(Texts(list), (std::vector<std::string>{"b", "a", "c"}));
  list.SwapItems(c, b);
  EXPECT_EQ(Texts(list), (std::vector<std::string>{"c", "a", "b"}));
  list.SwapItems(a, child);  // different parents: nothing
  EXPECT_EQ(Texts(list), (std::vector<std::string>{"c", "a", "b"}));
  // MoveItem puts the first item after the second; a null second item puts it first.
  list.MoveItem(c, b);
  EXPECT_EQ(Texts(list), (std::vector<std::string>{"a", "b", "c"}));
  list.MoveItem(c, nullptr);
  EXPECT_EQ(Texts(list), (std::vector<std::string>{"c", "a", "b"}));
  // child is still counted, but a is collapsed, so b sits at row 2.
  EXPECT_EQ(list.GetCount(), 4);
  EXPECT_EQ(list.GetItemIndex(b), 2);
}

TEST(TreeListItems, RowFormsWithoutAnItemChangeNothing) {
  CTreeListCore list;
  list.InsertColumn("Name");
  list.InsertItem("a");
  // Row 3 has no item, so setting fails, its text is null and its data reads 0.
  EXPECT_FALSE(list.SetItemText(3, 0, "x"));
  EXPECT_EQ(list.GetItemText(3, 0), nullptr);
  EXPECT_EQ(list.GetItemData(3), 0u);
  // Row 0 is "a"; its data and text can be set through the row.
  list.SetItemData(0, 42);
  EXPECT_EQ(list.GetItemData(0), 42u);
  EXPECT_TRUE(list.SetItemText(0, 0, "b"));
  EXPECT_STREQ(list.GetItemText(0, 0), "b");
  // Items made before a column was added have no text for it.
  list.InsertColumn("Later");
  EXPECT_EQ(list.GetItemText(0, 1), nullptr);
  EXPECT_FALSE(list.SetItemText(0, 1, "x"));
}

TEST(TreeListControl, StyleNormalisation) {
  struct Case {
    uint32_t style;
    uint32_t stored;
    uint32_t headerStyle;
  };
  // Each case sets the style on a fresh list, where SetStyle returns 0, and checks what GetStyle
  // and the header core read back. Without TLCS_TREECOLUMN the first case keeps nothing.
  // TLCS_EMPTYROWLINES is lost in the third case, and the fourth keeps none of its bits. In the
  // fifth, both drag bits are dropped from the stored style and reach the header only in the last
  // case.
  const Case cases[] = {
      {0x00070000, 0, 0},
      {TLCS_TREECOLUMN | 0x00070000, TLCS_TREECOLUMN | 0x00070000, 0},
      {TLCS_ROWLINES | TLCS_COLUMNLINES | TLCS_EMPTYROWLINES, TLCS_ROWLINES | TLCS_COLUMNLINES, 0},
      {TLCS_TREECOLUMNROWLINES | TLCS_EMPTYCOLUMNLINES | TLCS_FULLWIDTHROWLINES, 0, 0},
      {TLCS_HEADERDRAG | TLCS_HEADERFREEDRAG | TLCS_HEADERSTYLE8, TLCS_HEADERSTYLE8, TLHS_STYLE8},
      {0xF06F77F9, 0xF06F77F9, TLHS_SHOW | TLHS_DRAG | TLHS_FREEDRAG | TLHS_STYLE8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.style);
    CTreeListCore list;
    EXPECT_EQ(list.SetStyle(c.style), 0u);
    EXPECT_EQ(list.GetStyle(), c.stored);
    EXPECT_EQ(list.GetHeaderCore().GetHeaderStyle(), c.headerStyle);
  }
}

TEST(TreeListControl, RowAndHeaderHeights) {
  struct Case {
    int32_t fontHeight;
    int32_t row;
    int32_t header;
  };
  // With an item height of -1, each font height gives the row and header heights in the table. For
  // example, font -12 gives 18 for both, while 13 gives 18 for rows but 19 for the header.
  const Case cases[] = {{-12, 18, 18}, {13, 18, 19}, {0, 20, 20}, {14, 20, 20}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fontHeight);
    CTreeListCore list;
    list.SetFontHeight(c.fontHeight);
    list.SetItemHeight(-1);
    EXPECT_EQ(list.GetItemHeight(), c.row);
    CTreeListHeaderCore& header = list.GetHeaderCore();
    header.SetHeaderStyle(TLHS_SHOW);
    header.SetFontHeight(c.fontHeight);
    header.SetHeaderHeight(-1);
    EXPECT_EQ(header.GetHeaderHeight(), c.header);
  }
  CTreeListCore list;
  // An item height of 15 is stored as 16.
  list.SetItemHeight(15);
  EXPECT_EQ(list.GetItemHeight(), 16);
  // A height that would divide by zero or flip the rows is refused.
  for (int32_t bad : {0, -2, -20}) {
    // SetItemHeight returns the height held after the call, here 16 for each refused value.
    EXPECT_EQ(list.SetItemHeight(bad), 16);
    EXPECT_EQ(list.GetItemHeight(), 16);
  }
  // Without the show bit the header takes no room.
  list.GetHeaderCore().SetHeaderHeight(24);
  EXPECT_EQ(list.GetHeaderCore().GetHeaderHeight(), 0);
}

TEST(TreeListControl, ColoursAndTextWidth) {
  CTreeListCore list;
  // SetTextColor returns the colour it replaces.
  EXPECT_EQ(list.SetTextColor(0x123456), 0x000000u);
  EXPECT_EQ(list.SetTextColor(0x000000), 0x123456u);
  EXPECT_EQ(list.GetBkColor(0), 0xFCFCFCu);
  EXPECT_EQ(list.GetBkColor(1), 0xF0F0F0u);
  EXPECT_EQ(list.GetBkColor(2), 0xF8F8F8u);
  EXPECT_EQ(list.GetBkColor(7), 0xFFFFE0u);
  // Index 9 returns the colour held at index 7.
  EXPECT_EQ(list.SetBkColor(0x010203, 9), 0xFFFFE0u);
  // The width measure gives 30 for three characters. Later expected widths are built from
  // GetTextWidth, not from fixed numbers.
  EXPECT_EQ(list.GetTextWidth("abc"), 30);
}

TEST(TreeListControl, ColumnWidthsAndBadIndexes) {
  CTreeListCore list;
  list.InsertColumn("A");
  list.InsertColumn("B", TLCF_DEFAULT | TLCF_HIDDEN);
  list.InsertColumn("C", TLCF_DEFAULT | TLCF_SHOW_SORTMARK | TLCF_SORT);
  // DisplayOrder leaves out the hidden column 1, and SortList holds only the column flagged
  // TLCF_SORT.
  EXPECT_EQ(list.DisplayOrder(), (std::vector<int32_t>{0, 2}));
  EXPECT_EQ(list.SortList(), (std::vector<int32_t>{2}));

  // The numbers after the index act as width, minimum and maximum. The width of 50 is raised to
  // the minimum 80, and the maximum 60, being below the minimum, is lifted to 80.
  list.SetColumnWidth(0, 50, 80, 60);
  EXPECT_EQ(list.GetColumnWidth(0), 80);
  EXPECT_EQ(list.Column(0)->GetMaxWidth(), 80);
  // Here 500 is cut to the maximum 100, and a negative minimum is kept as 0.
  list.SetColumnWidth(0, 500, -5, 100);
  EXPECT_EQ(list.GetColumnWidth(0), 100);
  EXPECT_EQ(list.Column(0)->GetMinWidth(), 0);

  // Indexes outside the table change nothing.
  for (int32_t bad : {-1, 3, 100}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(list.DeleteColumn(bad));
    EXPECT_EQ(list.SetColumnWidth(bad, 10), 0);
    EXPECT_EQ(list.GetColumnWidth(bad), -1);
    EXPECT_EQ(list.SetColumnFormat(bad, 1, 0), 0u);
    EXPECT_EQ(list.SetColumnText(bad, "x"), 0);
    EXPECT_EQ(list.GetColumnText(bad), nullptr);
    EXPECT_EQ(list.SetColumnEditType(bad, 1), -1);
    EXPECT_EQ(list.SetColumnImage(bad, 1), -1);
    EXPECT_EQ(list.SetColumnChoiceList(bad, "a"), 0);
    // An order array with one bad entry is refused as a whole, so the display order stays {0, 2}.
    const int32_t order[] = {0, bad};
    EXPECT_EQ(list.SetColumnOrderArray(2, order), 0);
  }
  EXPECT_EQ(list.GetColumnCount(), 3);
  EXPECT_EQ(list.DisplayOrder(), (std::vector<int32_t>{0, 2}));
}

TEST(TreeListControl, DeletingAColumnTakesItsTextsAlong) {
  CTreeListCore list;
  for (const char* caption : {"A", "B", "C"}) list.InsertColumn(caption);
  CTreeListItem* parent = list.InsertItem("a0");
  CTreeListItem* child = list.InsertItem("c0", parent);
  for (CTreeListItem* item : {parent, child}) {
    list.SetItemText(item, 1, (std::string(item->GetText(0)) + "-1").c_str());
    list.SetItemText(item, 2, (std::string(item->GetText(0)) + "-2").c_str());
  }
  const int32_t order[] = {2, 1, 0};
  // The display order becomes C, B, A before B is deleted.
  list.SetColumnOrderArray(3, order);
  ASSERT_TRUE(list.DeleteColumn(1));
  // After the deletion column C is renumbered 1, so the order C, A reads {1, 0}.
  EXPECT_EQ(list.DisplayOrder(), (std::vector<int32_t>{1, 0}));
  EXPECT_STREQ(list.GetColumnText(1), "C");
  // Each item's texts shift down with their columns: slot 1 now holds the old column-2 text, and
  // slot 2 no longer exists.
  EXPECT_STREQ(list.GetItemText(parent, 1), "a0-2");
  EXPECT_STREQ(list.GetItemText(child, 1), "c0-2");
  EXPECT_EQ(list.GetItemText(child, 2), nullptr);
}

// A list with a window: 5 columns of 60 pixels, rows of 16, a header of 20.
class WindowedList : public ::testing::Test {
 protected:
  void SetUp() override {
    list.SetFontHeight(-11);
    list.SetItemHeight(-1);  // 16
    list.GetHeaderCore().SetFontHeight(-14);
    list.GetHeaderCore().SetHeaderHeight(-1);  // 20
    list.SetStyle(TLCS_TREECOLUMN | TLCS_SHOWHEADER | TLCS_EXPANDBUTTONS | TLCS_CHECKBOXES | TLCS_LOCKBOXES |
                  TLCS_ITEMIMAGES);
    // Five columns of 60 make 300 pixels of columns, wider than some of the windows below.
    for (int i = 0; i < 5; ++i) list.InsertColumn("Col", TLCF_DEFAULT, 60);
    list.SetScrollBarExtents(16, 16);
  }
  CTreeListCore list;
};

TEST_F(WindowedList, ScrollBarsFollowContent) {
  list.SetWindowSize(400, 200);
  EXPECT_FALSE(list.VScroll().shown);
  EXPECT_FALSE(list.HScroll().shown);
  // With no rows neither bar shows, and the rows area is everything below the 20-pixel header.
  EXPECT_EQ(list.RowsRect(), (TLRect{0, 20, 400, 200}));

  for (int i = 0; i < 20; ++i) list.InsertItem(std::to_string(i).c_str());
  // 20 rows need 320 pixels, more than the 180 below the header, so the vertical bar appears. It
  // takes 16 pixels off the client width (400 - 16 = 384), and its max is the last row, 19.
  EXPECT_TRUE(list.VScroll().shown);
  EXPECT_EQ(list.VScroll().max, 19);
  EXPECT_EQ(list.VScroll().page, 11);  // 180 / 16
  EXPECT_EQ(list.ClientRect().right, 384);

  // Narrower than the columns: a horizontal bar in pixels as well.
  list.SetWindowSize(250, 200);
  EXPECT_TRUE(list.HScroll().shown);
  // The horizontal range is in pixels: max is 300 - 1 and the page is the client width, 250 - 16 =
  // 234. So scrolling to the bottom puts the position at 300 - 234 = 66.
  EXPECT_EQ(list.HScroll().max, 299);
  EXPECT_EQ(list.HScroll().page, 234);
  list.OnHScroll(TLSB_BOTTOM);
  EXPECT_EQ(list.HScroll().pos, 300 - 234);

  list.OnVScroll(TLSB_PAGEDOWN);
  // With the horizontal bar shown, the rows area is 200 - 20 - 16 = 164 high, a page of 10 rows.
  // So page down moves the top from 0 to 10, and bottom leaves 20 - 10.
  EXPECT_EQ(list.GetTopIndex(), 10);
  list.OnVScroll(TLSB_BOTTOM);
  EXPECT_EQ(list.GetTopIndex(), 20 - list.VScroll().page);

  // Deleting the rows and scrolling back to the top lets the bar go.
  list.DeleteAllItems();
  list.OnVScroll(TLSB_TOP);
  EXPECT_FALSE(list.VScroll().shown);
}

TEST_F(WindowedList, WheelPagesBySignAndAddsPartialDeltas) {
  list.SetWindowSize(400, 200);
  for (int i = 0; i < 60; ++i) list.InsertItem("r");
  list.OnVScroll(TLSB_THUMBTRACK, 30);
  ASSERT_EQ(list.GetTopIndex(), 30);
  struct Step {
    int32_t delta;
    int32_t top;
  };
  // Each 120 of summed wheel delta moves one page of 11 rows (180 / 16), positive deltas up. 60
  // alone does nothing, and the second 60 completes 120 and moves the top from 30 to 19. -40 plus
  // -80 makes -120 and returns to 30, and -120 moves to 41. Then 30 does nothing until 120 more
  // moves back up to 30.
  const Step steps[] = {{60, 30}, {60, 19}, {-40, 19}, {-80, 30}, {-120, 41}, {30, 41}, {120, 30}};
  for (const Step& s : steps) {
    SCOPED_TRACE(s.delta);
    list.OnMouseWheel(s.delta);
    EXPECT_EQ(list.GetTopIndex(), s.top);
  }
}

TEST_F(WindowedList, EnsureVisibleScrollsBothWays) {
  list.SetWindowSize(200, 100);  // both bars: rows area 64 high, 4 rows
  std::vector<CTreeListItem*> items;
  for (int i = 0; i < 30; ++i) items.push_back(list.InsertItem("r"));
  // The rows area holds 4 rows, so showing row 20 at the bottom needs top 20 - 4 + 1 = 17. Column
  // 4 spans 240..300, so the horizontal position goes to the end: 300 minus the client width.
  list.EnsureVisible(items[20], 4);
  EXPECT_EQ(list.GetTopIndex(), 17);
  EXPECT_EQ(list.HScroll().pos, 300 - list.ClientRect().Width());
  // An item above the top becomes the top row, and column 0 brings the horizontal position back to
  // 0.
  list.EnsureVisible(items[3], 0);
  EXPECT_EQ(list.GetTopIndex(), 3);
  EXPECT_EQ(list.HScroll().pos, 0);
}

TEST_F(WindowedList, HitTestParts) {
  list.SetWindowSize(400, 200);
  CTreeListItem* parent = list.InsertItem("parent");
  CTreeListItem* child = list.InsertItem("child", parent);
  list.Expand(parent, TLEXP_EXPAND);
  child->SetImageShown(true);
  // Row 0 spans y 20..35, its button centre is (9, 27); row 1 is level 2.
  struct Case {
    int32_t x, y;
    CTreeListItem* item;
    uint32_t flags;
    int32_t column;
  };
  // The button is hit from x 5 to 13 and y 23 to 31 around its centre, while x 4, x 14, y 32 and x
  // 0 fall on the indent. The child row spans y 36..51: x 65 is in column 1 (60..120), x 299 in
  // column 4, x 300 past every column, y 52 below the last row and y 10 in the header. Each miss
  // returns null and sets flags and column to 0, overwriting the 99 placed before.
  const Case cases[] = {
      {9, 27, parent, TLHIT_ONBUTTON, 0},   {5, 23, parent, TLHIT_ONBUTTON, 0},
      {13, 31, parent, TLHIT_ONBUTTON, 0},  {4, 27, parent, TLHIT_ONINDENT, 0},
      {14, 27, parent, TLHIT_ONINDENT, 0},  {9, 32, parent, TLHIT_ONINDENT, 0},
      {0, 27, parent, TLHIT_ONINDENT, 0},   {18, 21, parent, TLHIT_ONCHECKBOX, 0},
      {34, 21, parent, TLHIT_ONLOCKBOX, 0}, {42, 21, parent, TLHIT_ONINDENT, 0},
      {44, 21, parent, TLHIT_ONLABEL, 0},   {44, 40, child, TLHIT_ONCHECKBOX, 0},
      {50, 40, child, TLHIT_ONLOCKBOX, 0},  {58, 40, child, TLHIT_ONIMAGE, 0},
      {59, 40, child, TLHIT_ONIMAGE, 0},    {65, 40, child, TLHIT_ONLABEL, 1},
      {299, 40, child, TLHIT_ONLABEL, 4},   {300, 40, nullptr, 0, 0},
      {10, 52, nullptr, 0, 0},              {10, 10, nullptr, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
    uint32_t flags = 99;
    int32_t column = 99;
    EXPECT_EQ(list.HitTest(c.x, c.y, &flags, &column, nullptr), c.item);
    EXPECT_EQ(flags, c.flags);
    EXPECT_EQ(column, c.column);
  }

  // A childless item expanded once has no button; width-0 columns are
  // never hit.
  list.Expand(child, TLEXP_EXPAND);
  uint32_t flags = 0;
  // y 43 is the middle of the child's row. Since the child has no children after its first expand,
  // x 25 reads as indent instead of a button.
  list.HitTest(25, 43, &flags, nullptr, nullptr);
  EXPECT_EQ(flags, TLHIT_ONINDENT);
  list.SetColumnWidth(1, 0);
  int32_t column = -1;
  // With column 1 at width 0, column 2 starts at 60, so x 65 falls in column 2.
  list.HitTest(65, 40, &flags, &column, nullptr);
  EXPECT_EQ(column, 2);
}

TEST_F(WindowedList, ItemRectsAndAutoSize) {
  list.SetWindowSize(400, 200);
  CTreeListItem* parent = list.InsertItem("parent");
  CTreeListItem* child = list.InsertItem("a much longer child", parent);
  TLRect rect;
  // The child's row is hidden while its parent is collapsed, so no rectangle is given.
  EXPECT_FALSE(list.GetItemRect(child, 0, &rect, false));  // parent collapsed
  list.Expand(parent, TLEXP_EXPAND);
  ASSERT_TRUE(list.GetItemRect(child, 1, &rect, false));
  // Row 1 spans y 36..52, below the 20-pixel header and the 16 of row 0, and column 1 spans x
  // 60..120.
  EXPECT_EQ(rect, (TLRect{60, 36, 120, 52}));
  ASSERT_TRUE(list.GetItemRect(parent, 0, &rect, true));
  // The parent's text starts at 44, the same x where the hit test first reports the label.
  EXPECT_EQ(rect.left, 2 + 16 + 16 + 8 + 2);
  // The child's parts fill its whole cell: no room for text.
  EXPECT_FALSE(list.GetItemRect(child, 0, &rect, true));
  ASSERT_TRUE(list.GetRowRect(parent, &rect));
  // The row rectangle spans all columns, from 0 to 300.
  EXPECT_EQ(rect, (TLRect{0, 20, 300, 36}));

  // Auto-size: widest text plus the parts before it, or the caption.
  list.SetColumnWidth(0, -1);
  // Width -1 takes the widest text plus the parts ahead of it. The level-2 child's parts add up to
  // 60, 16 more than the parent's 44, which is also why its text had no room in a 60-wide cell.
  EXPECT_EQ(list.GetColumnWidth(0), list.GetTextWidth("a much longer child") + 2 + 16 + 16 + 16 + 8 + 2);
  list.SetColumnWidth(1, -2);
  // Width -2 gives the caption width plus 4 here.
  EXPECT_EQ(list.GetColumnWidth(1), list.GetTextWidth("Col") + 4);
  list.SetColumnWidth(1, -3, 5);
  // Width -3 gives the text width plus 2, measured here on the empty texts the items hold in
  // column 1.
  EXPECT_EQ(list.GetColumnWidth(1), list.GetTextWidth("") + 2);
}

TEST_F(WindowedList, PaintColoursOfRowsAndSelection) {
  list.SetStyle(list.GetStyle() | TLCS_ALTERNATEROWS | TLCS_ROWSELECT);
  CTreeListItem* item = list.InsertItem("a");
  uint32_t colour = 0;
  // With alternate rows, row 0 takes the colour at background index 2 and row 1 the one at index
  // 1, even though row 1 has no item.
  ASSERT_TRUE(list.RowFillColour(0, &colour));
  EXPECT_EQ(colour, 0xF8F8F8u);
  ASSERT_TRUE(list.RowFillColour(1, &colour));
  EXPECT_EQ(colour, 0xF0F0F0u);
  list.SetItemState(item, TLIF_SELECTED, 0);
  // A selected item gets no selection fill until the list has focus.
  EXPECT_FALSE(list.SelectionFillColour(*item, &colour));
  list.SetFocusState(true);
  ASSERT_TRUE(list.SelectionFillColour(*item, &colour));
  EXPECT_EQ(colour, 0xA00000u);
  list.SetEnabled(false);
  // Disabling the list changes the fill of row 1.
  ASSERT_TRUE(list.RowFillColour(1, &colour));
  EXPECT_EQ(colour, 0xC0C0C0u);
}

}  // namespace
