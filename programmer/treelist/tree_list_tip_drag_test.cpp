// The tip's placement and fades, the lens's pixel rule and rows, and item
// drags between two lists side by side.

#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "programmer/treelist/tree_list_test_support.h"
#include "programmer/treelist/tree_list_tip_core.h"

namespace {

// Text 7 pixels a character; the control's client space sits at (1000, 500)
// on the screen.
class FakeTipHost : public CTreeListTipHost {
 public:
  int32_t MeasureTipText(const std::string& text) const override { return 7 * static_cast<int32_t>(text.size()); }
  TLPoint TipClientToScreen(TLPoint p) const override { return {p.x + 1000, p.y + 500}; }
  void PlaceTip(const TLRect& rect) override {
    placed = rect;
    visible = true;
    ++placements;
  }
  void RepaintTip() override {}
  void HideTipWindow() override { visible = false; }
  bool IsTipWindowVisible() const override { return visible; }
  void SetTipOpacity(int32_t alpha) override { opacity = alpha; }
  void StartTipTimer(int32_t id, int32_t ms) override { timers[id] = ms; }
  void StopTipTimer(int32_t id) override { timers.erase(id); }

  TLRect placed;
  bool visible = false;
  int placements = 0;
  int32_t opacity = -1;
  std::map<int32_t, int32_t> timers;
};

TEST(Tip, ShowsOnlyWhenTheTextDoesNotFit) {
  struct Case {
    int32_t cellWidth;
    uint32_t flags;
    bool shown;
    TLRect placed;
  };
  // "abcdefghij" is 70 pixels wide.
  const Case cases[] = {
      {75, TLDT_LEFT, false, {}},
      {74, TLDT_LEFT, true, {999, 519, 999 + 75, 535}},
      {74, TLDT_RIGHT, true, {1073 - 76, 519, 1073, 535}},
      {60, TLDT_CENTER, true, {999 - 8, 519, 1059 + 7, 535}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cellWidth);
    FakeTipHost host;
    // Each case gets a fresh host and core, so a cell rectangle remembered from an earlier case
    // cannot turn a show into a no-op.
    CTreeListTipCore tip(host, false);
    // Trace of the 74-wide left case: the cell's top-left (0, 20) maps to (1000, 520), and the
    // cell moves one pixel up and left to {999, 519, 1073, 535}. The right edge becomes 999 + 70 +
    // 5. Right alignment sets left to 1073 - 70 - 6. Centred, d = (70 - 60) / 2 = 5, which widens
    // it by 8 on the left and 7 on the right. At 75 the cell is exactly 70 + 5 wide, so the text
    // fits.
    EXPECT_EQ(tip.ShowTip({0, 20, c.cellWidth, 36}, "abcdefghij", c.flags), c.shown);
    EXPECT_EQ(host.visible, c.shown);
    if (c.shown) {
      EXPECT_EQ(host.placed, c.placed);
    }
  }
  FakeTipHost host;
  CTreeListTipCore tip(host, false);
  EXPECT_FALSE(tip.ShowTip({}, "x", 0));
}

TEST(Tip, FadesInAndOutOnTimers) {
  FakeTipHost host;
  CTreeListTipCore tip(host, true);
  // 500 ms spread over 255 / 10 = 25 steps gives 20 ms a tick, and 200 ms gives 8.
  EXPECT_EQ(tip.FadeInInterval(), 20);
  EXPECT_EQ(tip.FadeOutInterval(), 8);
  ASSERT_TRUE(tip.ShowTip({0, 0, 10, 16}, "long text", 0));
  EXPECT_EQ(host.timers, (std::map<int32_t, int32_t>{{TLTIP_FADEIN, 20}}));
  EXPECT_EQ(host.opacity, 0);
  // The same cell again does not restart anything.
  EXPECT_TRUE(tip.ShowTip({0, 0, 10, 16}, "long text", 0));
  EXPECT_EQ(host.placements, 1);
  int ticks = 0;
  while (host.timers.count(TLTIP_FADEIN)) {
    tip.OnTimer(TLTIP_FADEIN);
    ++ticks;
  }
  // Alpha climbs by 10 to 250 in 25 ticks. The 26th tick reaches 260, clamps to 255 and stops the
  // timer.
  EXPECT_EQ(ticks, 26);
  EXPECT_EQ(host.opacity, 255);

  tip.Hide();
  EXPECT_EQ(host.timers, (std::map<int32_t, int32_t>{{TLTIP_FADEOUT, 8}}));
  // A layered Hide only starts the fade-out, so the window stays visible until alpha reaches 0.
  EXPECT_TRUE(host.visible);
  ticks = 0;
  while (host.timers.count(TLTIP_FADEOUT)) {
    tip.OnTimer(TLTIP_FADEOUT);
    ++ticks;
  }
  // From 255, alpha falls by 10 to 5 in 25 ticks. The 26th tick goes below 0, clamps to 0, stops
  // the timer and hides the window.
  EXPECT_EQ(ticks, 26);
  EXPECT_FALSE(host.visible);
  EXPECT_EQ(host.opacity, 0);
}

TEST(Lens, PixelRule) {
  struct Case {
    int32_t k, j;
    uint32_t pixel;
    uint32_t result;
  };
  const Case cases[] = {
      {160, 160, 0x00FFFFFF, 0xA0A0A0A0},  // white painted stays
      {160, 160, 0x00FF8000, 0xA0A05000},
      {160, 160, 0xFFFFFFFF, 0},           // never painted
      {0, 160, 0x00FFFFFF, 0},             // 160 out
      {0, 0, 0x00FFFFFF, 0},
      {160, 80, 0x00FFFFFF, 0x50505050},   // 80 out: opacity 80
  };
  // Each case compares LensPixel's whole 32-bit result for a given k, j and pixel with the
  // expected value beside it.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.k) + "," + std::to_string(c.j));
    EXPECT_EQ(CTreeListCore::LensPixel(c.k, c.j, c.pixel), c.result);
  }
}

TEST(Lens, RowsAroundThePress) {
  RecordingList list;
  SetUpWindowedList(list, 0);
  for (int i = 0; i < 100; ++i) list.InsertItem("r");
  EXPECT_EQ(list.GetItemHeight(), 16);
  CTreeListCore::LensRows rows = list.LensRowsAt({50, 30});
  EXPECT_EQ(rows.first, 0);
  // With 100 rows of 16 under a 20-pixel header and the press at y 30, the lens starts at row 0.
  EXPECT_EQ(rows.count, 22);
  list.OnVScroll(TLSB_THUMBTRACK, 40);
  rows = list.LensRowsAt({50, 30});
  // After scrolling 40 rows, the expected first row is the press's row-space y less 160, counted
  // in rows. That y is 30 minus the header's 20, plus 40 rows of 16, so (10 + 640 - 160) / 16 =
  // 30.
  EXPECT_EQ(rows.first, (10 + 40 * 16 - 160) / 16);
}

// Two lists side by side on the screen: the source at (0, 0), the target at
// (500, 0), both 400 x 300.
class TwoLists : public ::testing::Test {
 protected:
  // Both lists share the desk, so TreeListAt can find the target from the source's pointer. They
  // also share one sent vector, so the notification order across both lists can be checked.
  void SetUp() override {
    SetUpWindowedList(source, TLCS_TREECOLUMN | TLCS_DRAGITEMS);
    SetUpWindowedList(target, TLCS_TREECOLUMN | TLCS_ACCEPTDROP);
    target.origin = {500, 0};
    for (RecordingList* list : {&source, &target}) {
      list->desk = &desk;
      list->shared = &sent;
    }
    dragged = source.InsertItem("dragged");
    source.InsertItem("stays");
    onto = target.InsertItem("onto");
    target.InsertItem("also");
  }
  std::vector<int32_t> Codes() const {
    std::vector<int32_t> codes;
    for (const Sent& s : sent) {
      if (s.code != TVN_SELCHANGING && s.code != TVN_SELCHANGED && s.code != NM_CLICK) codes.push_back(s.code);
    }
    return codes;
  }
  RecordingList source;
  RecordingList target;
  std::vector<RecordingList*> desk{&source, &target};
  std::vector<Sent> sent;
  CTreeListItem* dragged = nullptr;
  CTreeListItem* onto = nullptr;
};

TEST_F(TwoLists, DragOntoTheOtherList) {
  const TLPoint press = CellPoint(source, 0, 0);
  source.OnLButtonDown(0, press.x, press.y);
  EXPECT_TRUE(source.IsDragRunning());
  EXPECT_TRUE(source.capture);
  source.OnMouseMove(TLMK_LBUTTON, press.x + 3, press.y);
  EXPECT_FALSE(source.dragImage);
  // Over the target's first row, in source client space.
  const TLPoint over = CellPoint(target, 0, 1);
  // The source sits at screen (0, 0) and the target at (500, 0), so adding 500 turns a target
  // client point into the source client point over the same screen spot.
  source.OnMouseMove(TLMK_LBUTTON, over.x + 500, over.y);
  EXPECT_TRUE(source.dragImage);
  EXPECT_EQ(source.dragImageRect, (TLRect{over.x + 500 - 160, over.y - 160, over.x + 500 + 160, over.y + 160}));
  EXPECT_TRUE(source.arrowShown);
  // The drop arrow is in screen space. x 500 is the target's left edge, and y is the middle of its
  // first 16-pixel row.
  EXPECT_EQ(source.arrow.x, 500);
  EXPECT_EQ(source.arrow.y, target.RowTop(0) + 8);
  EXPECT_EQ(source.cursor, TLCURSOR_DROP);
  EXPECT_EQ(target.DropHighlightItem(), onto);
  EXPECT_EQ(target.timers, (std::map<int32_t, int32_t>{{TLTIMER_EXPAND, 1000}, {TLTIMER_SCROLL, 200}}));

  source.OnLButtonUp(0, over.x + 500, over.y);
  // Releasing over the target ends with a drop on the hovered item, after the target's enter, two
  // overs and a leave.
  EXPECT_EQ(Codes(), (std::vector<int32_t>{TVN_BEGINDRAG, TLNM_DRAGENTER, TLNM_DRAGOVER, TLNM_DRAGOVER,
                                           TLNM_DRAGLEAVE, TLNM_DROP}));
  EXPECT_EQ(sent.back().item, onto);
  EXPECT_FALSE(source.IsDragRunning());
  EXPECT_FALSE(source.capture);
  EXPECT_FALSE(source.dragImage);
  EXPECT_EQ(target.DropHighlightItem(), nullptr);
}

TEST_F(TwoLists, RefusalsAndDropsBelowTheRows) {
  // A -1 reply to TLNM_DRAGOVER refuses the drop, yet the target still tracks its hover row.
  target.replies[TLNM_DRAGOVER] = -1;
  const TLPoint press = CellPoint(source, 0, 0);
  source.OnLButtonDown(0, press.x, press.y);
  // Source x 650 is target client x 150, in the target's second column, and y is the middle of its
  // second row.
  source.OnMouseMove(TLMK_LBUTTON, 500 + 150, CellPoint(target, 1, 0).y);
  EXPECT_EQ(source.cursor, TLCURSOR_NODROP);
  EXPECT_FALSE(source.arrowShown);
  EXPECT_EQ(target.HoverItem(), target.GetItemByIndex(1));
  // Below the rows, with drops on empty space allowed: the arrow under the
  // last row.
  target.SetStyle(target.GetStyle() | TLCS_DROPONEMPTY);
  source.OnMouseMove(TLMK_LBUTTON, 500 + 150, 250);
  EXPECT_TRUE(source.arrowShown);
  // With two rows, RowTop(2) is the bottom edge of the last row, which is where the arrow goes for
  // a drop on empty space.
  EXPECT_EQ(source.arrow.y, target.RowTop(2));
  sent.clear();
  source.OnLButtonUp(0, 500 + 150, 250);
  ASSERT_FALSE(sent.empty());
  // A drop below the rows carries a null item. The drag record has no column, so the recorder
  // leaves 0.
  EXPECT_EQ(sent.back(), (Sent{TLNM_DROP, nullptr, 0}));

  // A refused entry leaves the source without a target.
  target.replies[TLNM_DRAGENTER] = -1;
  source.OnLButtonDown(0, press.x, press.y);
  source.OnMouseMove(TLMK_LBUTTON, 500 + 150, 40);
  EXPECT_EQ(source.cursor, TLCURSOR_NODROP);
  source.OnCancelMode();
  EXPECT_FALSE(source.IsDragRunning());
}

TEST_F(TwoLists, ReleaseInsideTheThresholdOnItsOwnListDropsNothing) {
  const TLPoint press = CellPoint(source, 1, 0);
  source.OnLButtonDown(0, press.x, press.y);
  // After a (2, 1) move and a release back on its own list, the drag that opened with
  // TVN_BEGINDRAG at the press ends with a leave and no drop.
  source.OnMouseMove(TLMK_LBUTTON, press.x + 2, press.y + 1);
  source.OnLButtonUp(0, press.x + 2, press.y + 1);
  const std::vector<int32_t> codes = Codes();
  EXPECT_EQ(codes, (std::vector<int32_t>{TVN_BEGINDRAG, TLNM_DRAGLEAVE}));
  EXPECT_FALSE(source.IsDragRunning());
}

TEST_F(TwoLists, DeletingTheHoverRowMidDrag) {
  target.SetStyle(target.GetStyle() | TLCS_DROPONSELF);
  target.replies[TLNM_DRAGOVER] = -1;
  const TLPoint press = CellPoint(source, 0, 0);
  source.OnLButtonDown(0, press.x, press.y);
  source.OnMouseMove(TLMK_LBUTTON, 500 + 150, CellPoint(target, 0, 0).y);
  ASSERT_EQ(target.HoverItem(), onto);
  // Deleting the hovered item mid-drag also clears the target's hover pointer.
  target.DeleteItem(onto);
  EXPECT_EQ(target.HoverItem(), nullptr);
  // The expand timer finds no hover row and stops.
  target.pointer = {500 + 150, CellPoint(target, 0, 0).y};
  target.OnTimer(TLTIMER_EXPAND);
  EXPECT_EQ(target.timers.count(TLTIMER_EXPAND), 0u);
  source.OnLButtonUp(0, 500 + 150, CellPoint(target, 0, 0).y);
  EXPECT_FALSE(source.IsDragRunning());
}

TEST_F(TwoLists, AutoExpandAndScrollOnTheTarget) {
  // Row 2 becomes a collapsed parent, and 40 more rows make the target taller than a page, so it
  // can scroll.
  CTreeListItem* parent = target.InsertItem("parent");
  target.InsertItem("child", parent);
  for (int i = 0; i < 40; ++i) target.InsertItem("r");
  const TLPoint press = CellPoint(source, 0, 0);
  source.OnLButtonDown(0, press.x, press.y);
  const TLPoint over = CellPoint(target, 2, 1);
  source.OnMouseMove(TLMK_LBUTTON, over.x + 500, over.y);
  ASSERT_EQ(target.HoverItem(), parent);
  target.pointer = {over.x + 500, over.y};
  target.OnTimer(TLTIMER_EXPAND);
  EXPECT_TRUE(parent->GetState(TLIF_EXPANDED));
  // On the last row of the page the list scrolls down a line a tick.
  const int32_t lastRow = target.GetCountPerPage() - 1;
  target.pointer = {500 + 150, target.RowTop(lastRow) + 4};
  // The scroll timer is entered in the map by hand, so the check after the tick shows that the
  // tick leaves it running.
  target.StartTimer(TLTIMER_SCROLL, 200);
  target.OnTimer(TLTIMER_SCROLL);
  EXPECT_EQ(target.GetTopIndex(), 1);
  EXPECT_EQ(target.timers.count(TLTIMER_SCROLL), 1u);
  source.OnCancelMode();
}

}  // namespace
