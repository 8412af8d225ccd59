// The tree list widget driven with QTest offscreen: clicks and keys through
// the message filter, in-place editing with the real controls, the tip, the
// lens, and a drag from one list onto another. Pictures of the edit box,
// the combo, the tip and the lens land in the build folder.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

#include <QApplication>
#include <QMouseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QImage>
#include <QLineEdit>
#include <QTest>

#include "programmer/treelist/tree_list_ctrl.h"
#include "programmer/treelist/tree_list_drag_windows.h"
#include "programmer/treelist/tree_list_header_ctrl.h"
#include "programmer/treelist/tree_list_inplace.h"
#include "programmer/treelist/tree_list_tip_ctrl.h"

// SetUp calls this before creating any widget, since Qt widgets need a QApplication instance.
QApplication& TreeListTestApplication();

namespace {

// Writes to VELMIRA_BINARY_DIR/name. A failed save fails the test, but ASSERT_TRUE returns only
// from this helper.
void SavePicture(const QImage& image, const char* name) {
  const QString path = QString(VELMIRA_BINARY_DIR) + "/" + name;
  ASSERT_TRUE(image.save(path)) << name;
}

// A list in an active window, recording the codes it sends.
class Interaction : public ::testing::Test {
 protected:
  // The list fills a 420 by 240 top-level window. The handler records every code and the item it
  // names, and returns the value in replies for that code, or 0.
  void SetUp() override {
    TreeListTestApplication();
    window = std::make_unique<QWidget>();
    window->resize(420, 240);
    list = new CTreeListCtrl(window.get());
    list->setGeometry(0, 0, 420, 240);
    list->SetNotifyHandler([this](const TLNMHDR& record) {
      codes.push_back(record.code);
      // TVN_BEGINDRAG and codes from TLNM_DROP up to TLNM_DRAGENTER are not read as TLNMITEM; a
      // null item is recorded for them so items stays aligned with codes.
      if (record.code != TVN_BEGINDRAG && (record.code > TLNM_DRAGENTER || record.code < TLNM_DROP)) {
        items.push_back(static_cast<const TLNMITEM&>(record).item);
      } else {
        items.push_back(nullptr);
      }
      auto reply = replies.find(record.code);
      return reply == replies.end() ? 0 : reply->second;
    });
    window->show();
    window->activateWindow();
    // Keys and focus reach the list only once the window is active, so SetUp fails if it never
    // becomes active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    list->setFocus();
  }
  void Fill(uint32_t style) {
    // TLCS_SHOWHEADER is always added. Column 1 edits in a line edit, and column 2 in a combo
    // offering "a" and "b".
    list->SetStyle(style | TLCS_SHOWHEADER);
    list->InsertColumn("Device", TLCF_DEFAULT, 120);
    list->InsertColumn("Address", TLCF_DEFAULT, 120);
    list->InsertColumn("Type", TLCF_DEFAULT, 120);
    list->SetColumnEditType(1, TLCET_EDIT);
    list->SetColumnEditType(2, TLCET_COMBO);
    list->SetColumnChoiceList(2, "a|b");
    for (const char* name : {"first", "second", "third"}) {
      CTreeListItem* item = list->InsertItem(name);
      list->SetItemText(item, 1, "192.168.0.1");
      list->SetItemText(item, 2, "c");
      rows.push_back(item);
    }
    codes.clear();
    items.clear();
  }
  // A point on a row's cell, in viewport space.
  QPoint Cell(int32_t row, int32_t column, int32_t dx = 60) const {
    // x is the column's left edge plus dx, where the default 60 is the middle of a 120-wide
    // column: row 0, column 1 gives x = 180. y is the row's middle, moved into viewport space by
    // subtracting the top of the rows rectangle.
    return QPoint(column * 120 + dx, list->RowTop(row) - list->RowsRect().top + list->GetItemHeight() / 2);
  }
  std::unique_ptr<QWidget> window;
  CTreeListCtrl* list = nullptr;
  std::vector<CTreeListItem*> rows;
  std::vector<int32_t> codes;
  std::vector<CTreeListItem*> items;
  std::map<int32_t, int32_t> replies;
};

TEST_F(Interaction, ClicksAndKeys) {
  Fill(TLCS_TREECOLUMN | TLCS_EXPANDBUTTONS | TLCS_CHECKBOXES | TLCS_CHECKNOPROPAGATE);
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, Cell(0, 1));
  codes.clear();
  items.clear();
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, Cell(1, 1));
  EXPECT_EQ(codes, (std::vector<int32_t>{TVN_SELCHANGING, TVN_SELCHANGED, NM_CLICK}));
  EXPECT_EQ(items[0], rows[1]);
  EXPECT_FALSE(rows[0]->IsSelected());

  // The check box of a level-1 row sits at 18..34 past the button square.
  CTreeListItem* child = list->InsertItem("child", rows[2]);
  list->Expand(rows[2], TLEXP_EXPAND);
  list->SetCheck(rows[2], false);
  codes.clear();
  // dx = 26 lands inside the check box, so the click toggles only rows[2], because of
  // TLCS_CHECKNOPROPAGATE.
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, Cell(2, 0, 26));
  EXPECT_EQ(codes, (std::vector<int32_t>{TLNM_CHECKCLICK, TLNM_CHECKCHANGED, NM_CLICK}));
  EXPECT_EQ(list->GetCheck(rows[2]), 1);
  EXPECT_EQ(list->GetCheck(child), 0);

  // A double click on the button (press, release, double click, release)
  // toggles twice and leaves the row as it was.
  const QPoint button = Cell(2, 0, 9);
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, button);
  EXPECT_FALSE(rows[2]->GetState(TLIF_EXPANDED));
  QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, button);
  QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, button);
  EXPECT_TRUE(rows[2]->GetState(TLIF_EXPANDED));

  // Down from rows[1], selected by the first clicks, moves to rows[2]; Home moves to rows[0].
  QTest::keyClick(list, Qt::Key_Down);
  EXPECT_EQ(list->GetSelectedItem(), rows[2]);
  QTest::keyClick(list, Qt::Key_Home);
  EXPECT_EQ(list->GetSelectedItem(), rows[0]);

  // A right click on empty space cancels the edit and clears the selection.
  ASSERT_TRUE(list->EditItem(rows[0], 1));
  list->editCtrl()->setText("typed");
  // (400, 150) lies below the four shown rows. The edit is cancelled, so the cell keeps its old
  // text.
  QTest::mouseClick(list->viewport(), Qt::RightButton, {}, QPoint(400, 150));
  EXPECT_FALSE(list->IsEditing());
  EXPECT_STREQ(rows[0]->GetText(1), "192.168.0.1");
  EXPECT_EQ(list->GetSelectedItem(), nullptr);
}

// Return without changes ends the edit with no edited notifications. Tab stores the typed address
// and opens the combo in the next column. The combo lists the cell's current text first, then the
// choices, and selects the current text.
TEST_F(Interaction, EditingWithTheRealControls) {
  Fill(0);
  ASSERT_TRUE(list->EditItem(rows[0], 1));
  CTreeListEditCtrl* edit = list->editCtrl();
  ASSERT_TRUE(edit->isVisible());
  EXPECT_EQ(list->GetEditCtrl(rows[0], 1), edit);
  EXPECT_EQ(edit->text(), "192.168.0.1");
  EXPECT_EQ(edit->selectedText(), "192.168.0.1");
  SavePicture(list->grab().toImage(), "treelist_edit.png");

  QTest::keyClick(edit, Qt::Key_Return);
  EXPECT_EQ(codes, (std::vector<int32_t>{TVN_BEGINLABELEDIT, TVN_ENDLABELEDIT, TLNM_ENDEDIT}));
  EXPECT_FALSE(edit->isVisible());

  ASSERT_TRUE(list->EditItem(rows[1], 1));
  QTest::keyClicks(list->editCtrl(), "10.0.0.5");
  QTest::keyClick(list->editCtrl(), Qt::Key_Tab);
  QComboBox* combo = list->comboCtrl();
  ASSERT_TRUE(combo->isVisible());
  ASSERT_EQ(combo->count(), 3);
  EXPECT_EQ(combo->itemText(0), "c");
  EXPECT_EQ(combo->itemText(1), "a");
  EXPECT_EQ(combo->itemText(2), "b");
  EXPECT_EQ(combo->currentIndex(), 0);
  SavePicture(list->grab().toImage(), "treelist_combo.png");
  EXPECT_STREQ(rows[1]->GetText(1), "10.0.0.5");
  codes.clear();
  // Escape cancels the whole edit, putting back the address that Tab had stored, so rows[1] shows
  // its old text again.
  QTest::keyClick(combo, Qt::Key_Escape);
  EXPECT_EQ(codes, (std::vector<int32_t>{TVN_ENDLABELEDIT, TLNM_ENDEDIT}));
  EXPECT_STREQ(rows[1]->GetText(1), "192.168.0.1");
  EXPECT_FALSE(list->IsEditing());

  // A combo choice ends the edit as a change.
  ASSERT_TRUE(list->EditItem(rows[2], 2));
  codes.clear();
  combo->setCurrentIndex(2);
  // activated is emitted by hand because setCurrentIndex alone does not emit it. The choice ends
  // the edit with column and item edited notifications and stores "b".
  emit combo->activated(2);
  EXPECT_EQ(codes, (std::vector<int32_t>{TVN_ENDLABELEDIT, TLNM_COLUMNEDITED, TLNM_ITEMEDITED, TLNM_ENDEDIT}));
  EXPECT_STREQ(rows[2]->GetText(2), "b");
}

TEST_F(Interaction, DeletingTheEditedRow) {
  Fill(0);
  ASSERT_TRUE(list->EditItem(rows[1], 1));
  QTest::keyClicks(list->editCtrl(), "x");
  // Deleting the row under edit has to close the editor first; the test checks that both the
  // editing state and the edit box are gone.
  list->DeleteItem(rows[1]);
  EXPECT_FALSE(list->IsEditing());
  EXPECT_FALSE(list->editCtrl()->isVisible());
  EXPECT_EQ(list->GetCount(), 2);
}

TEST_F(Interaction, TipOverATruncatedCell) {
  Fill(0);
  list->SetItemText(rows[0], 1, "a text far too long for a column of this width");
  QTest::mouseMove(list->viewport(), Cell(0, 1));
  // Besides QTest's move, a button-less move event is sent straight to the viewport, with its
  // global position, to drive the tip's hover logic.
  QMouseEvent move(QEvent::MouseMove, Cell(0, 1), list->viewport()->mapToGlobal(Cell(0, 1)), Qt::NoButton,
                   Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(list->viewport(), &move);
  CTreeListTipCtrl* tip = list->tipCtrl();
  ASSERT_TRUE(tip->isVisible());
  // The text is wider than the 120-pixel column, so the tip is wider than the cell.
  EXPECT_GT(tip->width(), 120);
  SavePicture(tip->grab().toImage(), "treelist_tip.png");
  // Over the header the tip goes.
  QMouseEvent header(QEvent::MouseMove, QPoint(10, 5), list->GetHeaderCtrl()->mapToGlobal(QPoint(10, 5)),
                     Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(list->GetHeaderCtrl(), &header);
  // Either outcome is accepted over the header: a hidden tip, or a tip whose core is in layered
  // mode.
  EXPECT_TRUE(!tip->isVisible() || tip->core().layered());
}

// TLCS_DRAGITEMS makes the press itself start the drag. The drag image exists after the first
// move, and the release removes it.
TEST_F(Interaction, LensOfAnItemDrag) {
  Fill(TLCS_DRAGITEMS | TLCS_ALTERNATEROWS | TLCS_ROWLINES | TLCS_COLUMNLINES);
  for (int i = 0; i < 30; ++i) list->InsertItem("row");
  const QPoint press = Cell(1, 0);
  QTest::mousePress(list->viewport(), Qt::LeftButton, {}, press);
  ASSERT_TRUE(list->IsDragRunning());
  QTest::mouseMove(list->viewport(), press + QPoint(40, 40));
  ASSERT_NE(list->dragImage(), nullptr);
  const QImage lens = list->dragImage()->BuildLens();
  SavePicture(lens, "treelist_lens.png");
  // Expected lens alpha: 160 at the centre (160, 160), 1 at the middle of the right edge (319,
  // 160), and 0 in the corner.
  EXPECT_EQ(qAlpha(lens.pixel(160, 160)), 160);
  EXPECT_EQ(qAlpha(lens.pixel(0, 0)), 0);
  EXPECT_EQ(qAlpha(lens.pixel(319, 160)), 1);
  // No rows above the first: the top of the lens stays clear.
  EXPECT_EQ(qAlpha(lens.pixel(160, 1)), 0);
  QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, press + QPoint(40, 40));
  EXPECT_FALSE(list->IsDragRunning());
  EXPECT_EQ(list->dragImage(), nullptr);
}

TEST_F(Interaction, DragOntoAnotherList) {
  Fill(TLCS_DRAGITEMS);
  list->setGeometry(0, 0, 200, 240);
  auto* other = new CTreeListCtrl(window.get());
  other->setGeometry(210, 0, 200, 240);
  other->SetStyle(TLCS_SHOWHEADER | TLCS_ACCEPTDROP);
  other->InsertColumn("Device", TLCF_DEFAULT, 150);
  other->InsertItem("target");
  other->SetNotifyHandler([this](const TLNMHDR& record) {
    codes.push_back(record.code);
    return 0;
  });
  other->show();
  QApplication::processEvents();

  const QPoint press = Cell(0, 0);
  // The target is a point in the other list's first row, mapped into this list's viewport, so the
  // move and release sent to this viewport land over the other list.
  const QPoint target =
      list->viewport()->mapFromGlobal(other->viewport()->mapToGlobal(QPoint(50, list->GetItemHeight() / 2)));
  QTest::mousePress(list->viewport(), Qt::LeftButton, {}, press);
  QTest::mouseMove(list->viewport(), target);
  QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, target);
  std::vector<int32_t> drag;
  // Both lists' handlers write into codes, so only the drag codes are kept for comparison.
  for (int32_t code : codes) {
    if (code == TVN_BEGINDRAG || (code >= TLNM_DROP && code <= TLNM_DRAGENTER)) drag.push_back(code);
  }
  EXPECT_EQ(drag, (std::vector<int32_t>{TVN_BEGINDRAG, TLNM_DRAGENTER, TLNM_DRAGOVER, TLNM_DRAGOVER,
                                        TLNM_DRAGLEAVE, TLNM_DROP}));

  // Released inside the threshold on its own list: no drop.
  codes.clear();
  // A press and a release one pixel away, inside the threshold, still send TVN_BEGINDRAG once, but
  // no TLNM_DROP.
  QTest::mousePress(list->viewport(), Qt::LeftButton, {}, press);
  QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, press + QPoint(1, 1));
  EXPECT_EQ(std::count(codes.begin(), codes.end(), TLNM_DROP), 0);
  EXPECT_EQ(std::count(codes.begin(), codes.end(), TVN_BEGINDRAG), 1);
}

}  // namespace
