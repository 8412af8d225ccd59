// Selection, clicks, keys, the message filter and the tip requests of the
// tree list's core.

#include <gtest/gtest.h>

#include <vector>

#include "programmer/treelist/tree_list_test_support.h"

namespace {

// Fixture around a RecordingList: list.sent records each notification as code, item and column,
// and list.replies sets the reply returned for a given code.
class Input : public ::testing::Test {
 protected:
  // Clears sent after the three inserts, so each test sees only the notifications its own actions
  // produce.
  void Build(uint32_t style) {
    SetUpWindowedList(list, style);
    a = list.InsertItem("a");
    b = list.InsertItem("b");
    c = list.InsertItem("c");
    list.sent.clear();
  }
  // Passes the same modifier flags to both press and release, so Click(row, col, TLMK_CONTROL)
  // acts as a control-click.
  void Click(int32_t row, int32_t column, uint32_t keys = 0) {
    const TLPoint at = CellPoint(list, row, column);
    list.OnLButtonDown(keys, at.x, at.y);
    list.OnLButtonUp(keys, at.x, at.y);
  }
  RecordingList list;
  CTreeListItem* a = nullptr;
  CTreeListItem* b = nullptr;
  CTreeListItem* c = nullptr;
};

// The second click names b and column 1 in all three records, and the selection mark is b's row
// index, 1.
TEST_F(Input, SingleSelectionMovesWithClicks) {
  Build(0);
  Click(0, 0);
  list.sent.clear();
  Click(1, 1);
  EXPECT_EQ(list.sent, (std::vector<Sent>{{TVN_SELCHANGING, b, 1}, {TVN_SELCHANGED, b, 1}, {NM_CLICK, b, 1}}));
  EXPECT_FALSE(a->IsSelected());
  EXPECT_TRUE(b->IsSelected());
  EXPECT_EQ(list.GetSelectedItem(), b);
  EXPECT_EQ(list.GetFocusColumn(), 1);
  EXPECT_EQ(list.GetSelectionMark(), 1);

  // The caret again with the same column: nothing; with another: both.
  list.sent.clear();
  // SelectItem with the current item and column sends nothing; a new column on the same item still
  // sends the changing and changed pair.
  list.SelectItem(b, 1, true);
  EXPECT_TRUE(list.sent.empty());
  list.SelectItem(b, 2, true);
  EXPECT_EQ(list.Codes(), (std::vector<int32_t>{TVN_SELCHANGING, TVN_SELCHANGED}));

  // A click on no row clears the selection and still reports the click.
  list.sent.clear();
  // Only a press is sent here, yet NM_CLICK already appears, so the click is reported on the
  // press.
  list.OnLButtonDown(0, 350, 40);
  EXPECT_EQ(list.Codes(), (std::vector<int32_t>{TVN_SELCHANGING, TVN_SELCHANGED, NM_CLICK}));
  EXPECT_EQ(list.GetSelectedItem(), nullptr);
  EXPECT_FALSE(b->IsSelected());
}

// Only a reply of -1 to TVN_SELCHANGING blocks the change; -2 lets a's selection through. A
// blocked change sends no TVN_SELCHANGED but still sends NM_CLICK.
TEST_F(Input, OnlyMinusOneVetoesASelectionChange) {
  Build(0);
  list.replies[TVN_SELCHANGING] = -2;
  Click(0, 0);
  EXPECT_TRUE(a->IsSelected());
  list.replies[TVN_SELCHANGING] = -1;
  list.sent.clear();
  Click(1, 0);
  EXPECT_EQ(list.Codes(), (std::vector<int32_t>{TVN_SELCHANGING, NM_CLICK}));
  EXPECT_TRUE(a->IsSelected());
  EXPECT_FALSE(b->IsSelected());
}

// In multi-selection, SelectionList puts the most recently selected row first, so control-clicking
// b after a gives {b, a}.
TEST_F(Input, ControlClicksInMultiSelection) {
  Build(TLCS_MULTISELECT);
  Click(0, 0);
  Click(1, 0, TLMK_CONTROL);
  EXPECT_EQ(list.SelectionList(), (std::vector<CTreeListItem*>{b, a}));
  // Ctrl on a selected row only brings it to the front, silently.
  list.sent.clear();
  // Control on an already selected row sends only NM_CLICK, moves a to the front and makes it the
  // focus.
  Click(0, 0, TLMK_CONTROL);
  EXPECT_EQ(list.Codes(), (std::vector<int32_t>{NM_CLICK}));
  EXPECT_EQ(list.SelectionList(), (std::vector<CTreeListItem*>{a, b}));
  EXPECT_EQ(list.FocusItem(), a);
  // A toggle through SelectItem takes a row out and leaves it the focus.
  list.SelectItem(b, 0, false);
  EXPECT_EQ(list.SelectionList(), (std::vector<CTreeListItem*>{a}));
  EXPECT_EQ(list.FocusItem(), b);
  // A plain click replaces the selection.
  Click(2, 0);
  EXPECT_EQ(list.SelectionList(), (std::vector<CTreeListItem*>{c}));
}

// TLCS_CHECKNOPROPAGATE keeps a box click from changing the children; the check box test presses
// directly, without a release.
TEST_F(Input, CheckBoxClicks) {
  Build(TLCS_TREECOLUMN | TLCS_CHECKBOXES | TLCS_CHECKNOPROPAGATE);
  CTreeListItem* child = list.InsertItem("child", a);
  list.Expand(a, TLEXP_EXPAND);
  list.sent.clear();
  // Level 1: the box spans 2..18.
  const int32_t y = list.RowTop(0) + 5;
  // x = 10 falls inside the 2..18 box, so the press toggles a's check without selecting it and
  // sets the check box cursor.
  list.OnLButtonDown(0, 10, y);
  EXPECT_EQ(list.Codes(), (std::vector<int32_t>{TLNM_CHECKCLICK, TLNM_CHECKCHANGED, NM_CLICK}));
  EXPECT_EQ(list.GetCheck(a), 1);
  EXPECT_EQ(list.GetCheck(child), 0);
  EXPECT_FALSE(a->IsSelected());
  EXPECT_EQ(list.cursor, TLCURSOR_CHECKBOX);

  // With propagation the children follow; a veto leaves everything.
  list.SetStyle(TLCS_TREECOLUMN | TLCS_CHECKBOXES | TLCS_SHOWHEADER);
  list.OnLButtonDown(0, 10, y);
  list.OnLButtonDown(0, 10, y);
  EXPECT_EQ(list.GetCheck(child), 1);
  // A reply of -1 to TLNM_CHECKCLICK vetoes the toggle: TLNM_CHECKCHANGED is never sent and a
  // stays at 1.
  list.replies[TLNM_CHECKCLICK] = -1;
  list.sent.clear();
  list.OnLButtonDown(0, 10, y);
  EXPECT_EQ(list.Codes(), (std::vector<int32_t>{TLNM_CHECKCLICK, NM_CLICK}));
  EXPECT_EQ(list.GetCheck(a), 1);

  // A right click on a box selects without toggling.
  list.OnRButtonDown(0, 10, y);
  EXPECT_TRUE(a->IsSelected());
  EXPECT_EQ(list.GetCheck(a), 1);
}

// x = 9 and a y just above the row's middle hit a's expand button. The filter lets the press
// through to OnLButtonDown, which expands a.
TEST_F(Input, DoubleClickOnAButtonIsTwoPresses) {
  Build(TLCS_TREECOLUMN | TLCS_EXPANDBUTTONS);
  list.InsertItem("child", a);
  const int32_t x = 9;
  const int32_t y = list.RowTop(0) + list.GetItemHeight() / 2 - 1;
  ASSERT_EQ(list.PreTranslate(TLMessage::LButtonDown, TLTarget::Control, 0, x, y), TLFilter::Pass);
  list.OnLButtonDown(0, x, y);
  EXPECT_TRUE(a->GetState(TLIF_EXPANDED));
  // The filter swallows a double click on the button and handles it as a second press, so a
  // collapses again and only a, b and c are visible.
  EXPECT_EQ(list.PreTranslate(TLMessage::LButtonDblClk, TLTarget::Control, 0, x, y), TLFilter::Swallow);
  EXPECT_FALSE(a->GetState(TLIF_EXPANDED));
  EXPECT_EQ(list.GetVisibleCount(), 3);

  // On a label a double click toggles once.
  const TLPoint label = CellPoint(list, 0, 0);
  // Over the label the double click passes the filter, and OnLButtonDblClk toggles a once,
  // expanding it.
  EXPECT_EQ(list.PreTranslate(TLMessage::LButtonDblClk, TLTarget::Control, 0, label.x, label.y), TLFilter::Pass);
  list.OnLButtonDblClk(0, label.x, label.y);
  EXPECT_TRUE(a->GetState(TLIF_EXPANDED));
}

// Column 1 of a was never set, so the typed text being thrown away leaves "". The edit-end records
// come before the selection records.
TEST_F(Input, RightClickOnEmptySpaceClearsSelectionAndCancelsEditing) {
  Build(0);
  Click(0, 0);
  ASSERT_TRUE(list.EditItem(a, 1));
  list.editorText = "typed";
  list.sent.clear();
  EXPECT_EQ(list.PreTranslate(TLMessage::RButtonDown, TLTarget::Control, 0, 350, 200), TLFilter::Pass);
  list.OnRButtonDown(0, 350, 200);
  EXPECT_FALSE(list.IsEditing());
  EXPECT_STREQ(a->GetText(1), "");
  EXPECT_EQ(list.GetSelectedItem(), nullptr);
  EXPECT_EQ(list.Codes(),
            (std::vector<int32_t>{TVN_ENDLABELEDIT, TLNM_ENDEDIT, TVN_SELCHANGING, TVN_SELCHANGED}));

  // On another row while editing the press only cancels.
  ASSERT_TRUE(list.EditItem(a, 1));
  const TLPoint other = CellPoint(list, 2, 0);
  // A right press on another row during an edit is swallowed after cancelling, so it neither
  // selects nor clears the selection.
  EXPECT_EQ(list.PreTranslate(TLMessage::RButtonDown, TLTarget::Control, 0, other.x, other.y), TLFilter::Swallow);
  EXPECT_FALSE(list.IsEditing());
}

// Each step presses a key and then checks the selected row and the focus column. Down with no
// selection picks a; Right moves the column up to 2 and stops there. Shift+Right expands b, so the
// next Down reaches child. End goes to c, Home to a, and Up on a stays on a. The column carries
// over between rows.
TEST_F(Input, KeysMoveTheSelection) {
  Build(TLCS_TREECOLUMN);
  CTreeListItem* child = list.InsertItem("child", b);
  struct Step {
    int32_t key;
    uint32_t keys;
    CTreeListItem* selected;
    int32_t column;
  };
  const Step steps[] = {
      {TLKEY_DOWN, 0, a, 0},  {TLKEY_DOWN, 0, b, 0},         {TLKEY_RIGHT, 0, b, 1},
      {TLKEY_RIGHT, 0, b, 2}, {TLKEY_RIGHT, 0, b, 2},        {TLKEY_RIGHT, TLMK_SHIFT, b, 2},
      {TLKEY_DOWN, 0, child, 2}, {TLKEY_END, 0, c, 2},       {TLKEY_HOME, 0, a, 2},
      {TLKEY_UP, 0, a, 2},    {TLKEY_LEFT, 0, a, 1},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.key);
    EXPECT_EQ(list.PreTranslate(TLMessage::KeyDown, TLTarget::Control, s.keys, 0, 0, s.key), TLFilter::Swallow);
    EXPECT_EQ(list.GetSelectedItem(), s.selected);
    EXPECT_EQ(list.GetFocusColumn(), s.column);
  }
  EXPECT_TRUE(b->GetState(TLIF_EXPANDED));
  // Space toggles the focus row; other keys pass on.
  list.SelectItem(b, 0, true);
  // Space collapses the focus row b that Shift+Right had expanded, and a key with no meaning
  // passes the filter.
  EXPECT_EQ(list.PreTranslate(TLMessage::KeyDown, TLTarget::Control, 0, 0, 0, TLKEY_SPACE), TLFilter::Swallow);
  EXPECT_FALSE(b->GetState(TLIF_EXPANDED));
  EXPECT_EQ(list.PreTranslate(TLMessage::KeyDown, TLTarget::Control, 0, 0, 0, 'X'), TLFilter::Pass);
}

// Build's 3 rows and 40 more give 43. Next first moves to the last row of the page (0 + 16 = 16).
// From there it scrolls so 17 is at the top and lands on 17 + 16 = 33. Prior goes to the top row
// 17, then scrolls back to 0.
TEST_F(Input, PageKeys) {
  Build(0);
  for (int i = 0; i < 40; ++i) list.InsertItem("r");
  // 280 / 16 = 17 rows fit: a page is 16.
  list.OnKeyDown(TLKEY_HOME, 0);
  list.OnKeyDown(TLKEY_NEXT, 0);
  EXPECT_EQ(list.GetSelectionMark(), 16);
  EXPECT_EQ(list.GetTopIndex(), 0);
  list.OnKeyDown(TLKEY_NEXT, 0);
  EXPECT_EQ(list.GetTopIndex(), 17);
  EXPECT_EQ(list.GetSelectionMark(), 33);
  list.OnKeyDown(TLKEY_PRIOR, 0);
  EXPECT_EQ(list.GetSelectionMark(), 17);
  list.OnKeyDown(TLKEY_PRIOR, 0);
  EXPECT_EQ(list.GetTopIndex(), 0);
  EXPECT_EQ(list.GetSelectionMark(), 0);
}

// A RecordingList that was never set up has no columns, yet OnKeyDown still reports the key as
// handled and selects nothing.
TEST_F(Input, NoColumnsSwallowEveryKey) {
  RecordingList empty;
  empty.InsertItem("x");
  EXPECT_TRUE(empty.OnKeyDown(TLKEY_DOWN, 0));
  EXPECT_EQ(empty.GetSelectedItem(), nullptr);
}

// No tip appears without keyboard focus. With focus, the tip covers cell rect {100, 20, 200, 36}.
// A move with the left button held hides it, as does a move over the header.
TEST_F(Input, TipFollowsTheLabelUnderThePointer) {
  Build(0);
  list.SetItemText(a, 1, "a text");
  const TLPoint at = CellPoint(list, 0, 1);
  list.OnMouseMove(0, at.x, at.y);
  EXPECT_FALSE(list.tipShown);  // no focus
  list.SetFocusState(true);
  list.OnMouseMove(0, at.x, at.y);
  EXPECT_TRUE(list.tipShown);
  EXPECT_EQ(list.tipText, "a text");
  EXPECT_EQ(list.tipRect, (TLRect{100, 20, 200, 36}));
  list.OnMouseMove(TLMK_LBUTTON, at.x, at.y);
  EXPECT_FALSE(list.tipShown);
  list.OnMouseMove(0, at.x, at.y);
  EXPECT_EQ(list.PreTranslate(TLMessage::MouseMove, TLTarget::Header, 0, 50, 5), TLFilter::Pass);
  EXPECT_FALSE(list.tipShown);
}

// The second argument says whether focus goes to one of the control's own windows. Only a loss to
// another window ends the edit and clears TLSTATUS_FOCUS.
TEST_F(Input, FocusChanges) {
  Build(0);
  list.OnFocusChange(true, false);
  EXPECT_TRUE(list.GetStatus(TLSTATUS_FOCUS));
  ASSERT_TRUE(list.EditItem(a, 1));
  // To one of our own windows: nothing changes.
  list.OnFocusChange(false, true);
  EXPECT_TRUE(list.IsEditing());
  list.OnFocusChange(false, false);
  EXPECT_FALSE(list.IsEditing());
  EXPECT_FALSE(list.GetStatus(TLSTATUS_FOCUS));
}

}  // namespace
