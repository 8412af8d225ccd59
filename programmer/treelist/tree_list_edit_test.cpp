// In-place editing in the tree list's core: what Enter, Escape, Tab, clicks
// and combo choices send, what they keep and what they roll back.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "programmer/treelist/tree_list_test_support.h"

namespace {

class Editing : public ::testing::Test {
 protected:
  void SetUp() override {
    SetUpWindowedList(list, 0);
    row = list.InsertItem("device");
    list.SetItemText(row, 1, "10.0.0.1");
    list.SetItemText(row, 2, "KV-41");
    other = list.InsertItem("other");
    list.sent.clear();
  }
  // True when `PreTranslate` swallows the key, meaning the list acted on it instead of leaving it
  // to the in-place control.
  bool Key(int32_t key, uint32_t keys = 0) {
    return list.PreTranslate(TLMessage::KeyDown, TLTarget::Control, keys, 0, 0, key) == TLFilter::Swallow;
  }
  RecordingList list;
  CTreeListItem* row = nullptr;
  CTreeListItem* other = nullptr;
};

TEST_F(Editing, OpeningTheEditBox) {
  ASSERT_TRUE(list.EditItem(row, 1));
  EXPECT_TRUE(list.IsEditing());
  EXPECT_EQ(list.Codes(), (std::vector<int32_t>{TVN_BEGINLABELEDIT}));
  EXPECT_EQ(list.editorType, TLCET_EDIT);
  EXPECT_EQ(list.editorText, "10.0.0.1");
  EXPECT_EQ(list.editorAlignment, 0);
  EXPECT_EQ(list.editorRect, (TLRect{100, 20, 200, 36}));
  EXPECT_EQ(list.GetEditCtrlType(row, 1), TLCET_EDIT);
  // There is no column 7, so the edit type reports -1.
  EXPECT_EQ(list.GetEditCtrlType(row, 7), -1);

  RecordingList refusing;
  // With the no-edit style, `EditItem` refuses and no edit starts.
  SetUpWindowedList(refusing, TLCS_NOEDIT);
  EXPECT_FALSE(refusing.EditItem(refusing.InsertItem("x"), 1));
  EXPECT_FALSE(refusing.IsEditing());
}

TEST_F(Editing, EnterWithAndWithoutAChange) {
  ASSERT_TRUE(list.EditItem(row, 1));
  list.sent.clear();
  EXPECT_TRUE(Key(TLKEY_RETURN));
  // With the text unchanged, Enter sends only the two end notifications, both on column 1, and no
  // edited notification.
  EXPECT_EQ(list.sent, (std::vector<Sent>{{TVN_ENDLABELEDIT, row, 1}, {TLNM_ENDEDIT, row, 1}}));
  EXPECT_FALSE(list.IsEditing());
  EXPECT_EQ(list.endingBits, (std::vector<bool>{true}));

  ASSERT_TRUE(list.EditItem(row, 1));
  list.editorText = "10.0.0.2";
  list.sent.clear();
  EXPECT_TRUE(Key(TLKEY_RETURN));
  // With a change, the column notification comes first, then the item notification. Those two,
  // like the final end notice, carry column 0.
  EXPECT_EQ(list.sent, (std::vector<Sent>{{TVN_ENDLABELEDIT, row, 1},
                                          {TLNM_COLUMNEDITED, row, 1},
                                          {TLNM_ITEMEDITED, row, 0},
                                          {TLNM_ENDEDIT, row, 0}}));
  EXPECT_STREQ(row->GetText(1), "10.0.0.2");
}

TEST_F(Editing, RefusedColumnKeepsTheTextOnEnterAndRollsBackOnAClick) {
  // A -1 reply to the column notification refuses the column.
  list.replies[TLNM_COLUMNEDITED] = -1;
  ASSERT_TRUE(list.EditItem(row, 1));
  list.editorText = "bad";
  EXPECT_TRUE(Key(TLKEY_RETURN));
  // After the refusal the editor stays open, and the cell already holds the rejected text.
  EXPECT_TRUE(list.IsEditing());
  EXPECT_TRUE(list.editorShown);
  EXPECT_STREQ(row->GetText(1), "bad");

  list.sent.clear();
  const TLPoint at = CellPoint(list, 1, 0);
  // The click is passed on to the list rather than swallowed. Ending the edit restores the old
  // text, and the click still selects the other row.
  EXPECT_EQ(list.PreTranslate(TLMessage::LButtonDown, TLTarget::Control, 0, at.x, at.y), TLFilter::Pass);
  list.OnLButtonDown(0, at.x, at.y);
  EXPECT_FALSE(list.IsEditing());
  EXPECT_STREQ(row->GetText(1), "10.0.0.1");
  EXPECT_EQ(list.sent[0], (Sent{TVN_ENDLABELEDIT, row, 1}));
  EXPECT_EQ(list.sent[1], (Sent{TLNM_COLUMNEDITED, row, 1}));
  EXPECT_EQ(list.sent[2], (Sent{TLNM_ENDEDIT, row, 0}));
  EXPECT_EQ(list.GetSelectedItem(), other);
}

TEST_F(Editing, RefusedItemRollsBackEveryColumnWhenMovingToAnotherRow) {
  // Refusing the item leaves each column commit standing until the row is left. Leaving the row
  // then undoes columns 1 and 2 together, and `EditItem` on the other row fails.
  list.replies[TLNM_ITEMEDITED] = -1;
  ASSERT_TRUE(list.EditItem(row, 1));
  list.editorText = "10.0.0.9";
  EXPECT_TRUE(Key(TLKEY_TAB));
  EXPECT_EQ(list.GetEditColumn(), 2);
  list.editorText = "Qex";
  EXPECT_FALSE(list.EditItem(other, 1));
  EXPECT_FALSE(list.IsEditing());
  EXPECT_STREQ(row->GetText(1), "10.0.0.1");
  EXPECT_STREQ(row->GetText(2), "KV-41");
}

TEST_F(Editing, EscapeRestoresEveryColumn) {
  ASSERT_TRUE(list.EditItem(row, 1));
  list.editorText = "10.0.0.7";
  EXPECT_TRUE(Key(TLKEY_TAB));
  // Moving on committed the first column.
  EXPECT_STREQ(row->GetText(1), "10.0.0.7");
  EXPECT_EQ(list.editorType, TLCET_COMBO);
  list.editorText = "Harva";
  list.sent.clear();
  EXPECT_TRUE(Key(TLKEY_ESCAPE));
  // Escape sends no edited notifications. The closing notice carries column 1, the first column
  // this edit touched, even though the editor was on column 2.
  EXPECT_EQ(list.sent, (std::vector<Sent>{{TVN_ENDLABELEDIT, row, 2}, {TLNM_ENDEDIT, row, 1}}));
  EXPECT_EQ(list.endingBits.back(), false);
  EXPECT_STREQ(row->GetText(1), "10.0.0.1");
  EXPECT_STREQ(row->GetText(2), "KV-41");
}

TEST_F(Editing, TabStopsOnlyAtEditBoxesAndCombos) {
  list.InsertColumn("Note", TLCF_DEFAULT, 60);
  // Column 3 is static, so Tab from column 2 finds nothing editable to stop at.
  list.SetColumnEditType(3, TLCET_STATIC);
  ASSERT_TRUE(list.EditItem(row, 2));
  EXPECT_TRUE(Key(TLKEY_TAB));  // nothing editable to the right
  EXPECT_EQ(list.GetEditColumn(), 2);
  EXPECT_TRUE(Key(TLKEY_TAB, TLMK_SHIFT));
  EXPECT_EQ(list.GetEditColumn(), 1);
  // Column 0 has no control: Shift+Tab stays.
  EXPECT_TRUE(Key(TLKEY_TAB, TLMK_SHIFT));
  EXPECT_EQ(list.GetEditColumn(), 1);
  // Other keys belong to the in-place control.
  EXPECT_FALSE(Key('A'));
}

TEST_F(Editing, ComboEntriesAndChoice) {
  struct Case {
    const char* choices;
    const char* cell;
    std::vector<std::string> entries;
    int32_t selected;
  };
  // The cases show how the choices and cell text combine. A cell text matching no choice goes
  // first and is selected. "kv" finds "KV-41" at index 1 without adding an entry. Empty pieces
  // between or after bars stay as entries. An empty cell adds nothing and leaves index 0.
  const Case cases[] = {
      {"a|b", "c", {"c", "a", "b"}, 0},
      {"Qex|KV-41|Harva", "kv", {"Qex", "KV-41", "Harva"}, 1},
      {"a||b|", "", {"a", "", "b", ""}, 0},
      {"", "x", {"x", ""}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.choices);
    int32_t selected = -1;
    EXPECT_EQ(CTreeListCore::ComboEntries(c.choices, c.cell, &selected), c.entries);
    EXPECT_EQ(selected, c.selected);
  }

  list.SetColumnChoiceList(2, "Qex|Harva");
  ASSERT_TRUE(list.EditItem(row, 2));
  // The cell text "KV-41" is missing from the choice list, so it is put first.
  EXPECT_EQ(list.entries, (std::vector<std::string>{"KV-41", "Qex", "Harva"}));
  // The combo starts one pixel above the edit box's 20..36. Its bottom leaves room for six
  // 16-pixel entries below.
  EXPECT_EQ(list.editorRect.top, 19);
  EXPECT_EQ(list.editorRect.bottom, 35 + 6 * 16);
  // A choice counts as a change against the text from before the edit.
  list.editorText = "Qex";
  list.sent.clear();
  // Ending the combo choice runs the same notification sequence as Enter with a change.
  list.OnComboSelEndOk();
  EXPECT_EQ(list.Codes(), (std::vector<int32_t>{TVN_ENDLABELEDIT, TLNM_COLUMNEDITED, TLNM_ITEMEDITED,
                                                TLNM_ENDEDIT}));
  EXPECT_STREQ(row->GetText(2), "Qex");
}

TEST_F(Editing, ClickOnTheEditedRowMovesTheEditor) {
  ASSERT_TRUE(list.EditItem(row, 1));
  list.editorText = "10.0.0.3";
  // The press on column 2 of the same row commits column 1 and moves the editor there without
  // ending the edit.
  const TLPoint at = CellPoint(list, 0, 2);
  EXPECT_EQ(list.PreTranslate(TLMessage::LButtonDown, TLTarget::Control, 0, at.x, at.y), TLFilter::Pass);
  list.OnLButtonDown(0, at.x, at.y);
  EXPECT_TRUE(list.IsEditing());
  EXPECT_EQ(list.GetEditColumn(), 2);
  EXPECT_STREQ(row->GetText(1), "10.0.0.3");
  // A press on the header commits; a refusal swallows it.
  list.replies[TLNM_ITEMEDITED] = -1;
  // The header press tries to commit. With the item refused, the edit goes on and the press is
  // swallowed; with no refusal, it ends and the press passes.
  EXPECT_EQ(list.PreTranslate(TLMessage::LButtonDown, TLTarget::Header, 0, 50, 5), TLFilter::Swallow);
  EXPECT_TRUE(list.IsEditing());
  list.replies.clear();
  EXPECT_EQ(list.PreTranslate(TLMessage::LButtonDown, TLTarget::Header, 0, 50, 5), TLFilter::Pass);
  EXPECT_FALSE(list.IsEditing());
}

TEST_F(Editing, DeletingTheEditedRowCancelsFirst) {
  CTreeListItem* child = list.InsertItem("child", row);
  list.Expand(row, TLEXP_EXPAND);
  ASSERT_TRUE(list.EditItem(child, 1));
  list.sent.clear();
  // Deleting the parent of the edited child cancels the edit. Both end notices go out before the
  // selection starts to change.
  list.DeleteItem(row);
  EXPECT_FALSE(list.IsEditing());
  EXPECT_EQ(list.sent[0], (Sent{TVN_ENDLABELEDIT, child, 1}));
  EXPECT_EQ(list.sent[1], (Sent{TLNM_ENDEDIT, child, 1}));
  EXPECT_EQ(list.sent[2], (Sent{TVN_SELCHANGING, child, 0}));
  EXPECT_EQ(list.GetEditItem(), nullptr);

  // Deleting the edited column ends the edit too.
  ASSERT_TRUE(list.EditItem(other, 1));
  // Removing the column being edited also ends the edit.
  ASSERT_TRUE(list.DeleteColumn(1));
  EXPECT_FALSE(list.IsEditing());
}

TEST_F(Editing, NestedEndRequestsAnswerAtOnce) {
  ASSERT_TRUE(list.EditItem(row, 1));
  int32_t nested = 0;
  list.SetNotifyHandler([&](const TLNMHDR& record) {
    // Inside the end notification, a second `EndEdit` and `CancelEdit` each return true at once.
    // So `nested` becomes 1 + 2×1 = 3, and the outer cancel still completes.
    if (record.code == TVN_ENDLABELEDIT) nested += list.EndEdit() + 2 * list.CancelEdit();
    return 0;
  });
  EXPECT_TRUE(list.CancelEdit());
  EXPECT_EQ(nested, 3);
  EXPECT_FALSE(list.IsEditing());
}

}  // namespace
