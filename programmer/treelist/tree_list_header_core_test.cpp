// The header's hit tests, divider drag and column drag without a window.

#include "programmer/treelist/tree_list_header_core.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "programmer/treelist/tree_list_core.h"

namespace {

// Records what the header asks of its window.
class FakeHost : public CTreeListHeaderHost {
 public:
  void SetHeaderCapture(bool on) override { capture = on; }
  void SetHeaderCursor(int32_t id) override { cursor = id; }
  void RedrawHeader() override {}
  void ShowDragImage(int32_t, const TLRect& rect) override {
    imageShown = true;
    image = rect;
  }
  void ShowDropMarker(int32_t x, int32_t) override {
    markerShown = true;
    markerX = x;
  }
  void HideDropMarker() override { markerShown = false; }
  void DestroyDragWindows() override {
    imageShown = false;
    markerShown = false;
  }
  TLPoint DragThreshold() const override { return {4, 4}; }

  bool capture = false;
  int32_t cursor = -1;
  bool imageShown = false;
  TLRect image;
  bool markerShown = false;
  int32_t markerX = 0;
};

// Columns of widths 50, 0, 40 (sort mark and image), 30 (fixed) and 60.
class Header : public ::testing::Test {
 protected:
  void SetUp() override {
    list.SetStyle(TLCS_SHOWHEADER | TLCS_HEADERDRAG);
    header().SetHeaderHeight(20);
    header().SetHost(&host);
    list.InsertColumn("A", TLCF_DEFAULT, 50);
    list.InsertColumn("B", TLCF_DEFAULT, 0);
    list.InsertColumn("C", TLCF_DEFAULT | TLCF_SHOW_SORTMARK | TLCF_SHOW_IMAGE, 40, 1);
    list.InsertColumn("D", TLCF_DEFAULT | TLCF_FIXED_WIDTH, 30);
    list.InsertColumn("E", TLCF_DEFAULT, 60);
  }
  CTreeListHeaderCore& header() { return list.GetHeaderCore(); }
  CTreeListCore list;
  FakeHost host;
};

TEST_F(Header, DividerZones) {
  struct Case {
    int32_t x, y;
    bool hit;
    int32_t kind;
    int32_t column;
  };
  const Case cases[] = {
      {46, 5, false, 0, 0},   {47, 5, true, 1, 0},   {49, 5, true, 1, 0},
      // Column B (width 0) shares the edge at 50: on it or right of it wins.
      {50, 5, true, 2, 1},    {52, 5, true, 2, 1},   {53, 5, false, 0, 0},
      {89, 5, true, 1, 2},    {92, 5, true, 1, 2},
      // The fixed column has no divider of its own.
      {120, 5, false, 0, 0},  {118, 5, false, 0, 0}, {181, 5, true, 1, 4},
      {182, 5, false, 0, 0},  {49, 20, false, 0, 0}, {49, -1, false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
    int32_t kind = 0;
    int32_t column = 0;
    EXPECT_EQ(header().HitTestDivider(c.x, c.y, &kind, &column), c.hit);
    EXPECT_EQ(kind, c.kind);
    EXPECT_EQ(column, c.column);
  }
  // Hidden header: nothing is hit.
  list.SetStyle(0);
  EXPECT_EQ(header().GetHeaderHeight(), 0);
  EXPECT_FALSE(header().HitTestDivider(49, 0, nullptr, nullptr));
  EXPECT_FALSE(header().HitTestColumn(10, 0, nullptr, nullptr));
}

TEST_F(Header, DropPositions) {
  struct Case {
    int32_t x;
    bool hit;
    int32_t side;
    int32_t column;
  };
  const Case cases[] = {
      {-17, false, 0, 0},          {-16, true, kDropBefore, 0}, {20, true, kDropBefore, 0},
      {25, true, kDropBefore, 0},  {30, true, kDropAfter, 0},   {45, true, kDropAfter, 0},
      {50, true, kDropAfter, 1},   {179, true, kDropAfter, 4},  {195, true, kDropAfter, 4},
      {196, false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    int32_t side = 0;
    int32_t column = 0;
    EXPECT_EQ(header().HitTestDropPosition(c.x, 5, &side, &column), c.hit);
    EXPECT_EQ(side, c.side);
    EXPECT_EQ(column, c.column);
  }
}

TEST_F(Header, CaptionParts) {
  struct Case {
    int32_t x;
    uint32_t parts;
    int32_t column;
  };
  // Column C spans 50..90: inner 52..87, sort mark 79..87, image 52..68.
  const Case cases[] = {{51, kHeaderPartMargin, 2},  {55, kHeaderPartImage, 2},
                        {70, kHeaderPartCaption, 2}, {80, kHeaderPartSortMark, 2},
                        {88, kHeaderPartMargin, 2},  {10, kHeaderPartCaption, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    uint32_t parts = 0;
    int32_t column = -1;
    ASSERT_TRUE(header().HitTestColumn(c.x, 5, &parts, &column));
    EXPECT_EQ(parts, c.parts);
    EXPECT_EQ(column, c.column);
  }
  EXPECT_FALSE(header().HitTestColumn(180, 5, nullptr, nullptr));
  // The ring for a column outside a non-empty sort list, none at all
  // without one.
  EXPECT_EQ(header().GetSortRank(2), -1);
  EXPECT_EQ(header().SortMarkImage(2), 0);
}

TEST_F(Header, DividerDragStopsAtMinimum) {
  list.Column(2)->SetWidth(40, 25, 0);
  header().OnLButtonDown(89, 5);
  EXPECT_TRUE(header().IsResizing());
  EXPECT_TRUE(host.capture);
  EXPECT_EQ(host.cursor, kCursorDivider);
  header().OnMouseMove(100, 5);
  EXPECT_EQ(list.GetColumnWidth(2), 51);
  header().OnMouseMove(40, 5);
  EXPECT_EQ(list.GetColumnWidth(2), 25);
  header().OnLButtonUp(20, 5);
  EXPECT_EQ(list.GetColumnWidth(2), 25);
  EXPECT_FALSE(header().IsResizing());
  EXPECT_FALSE(host.capture);

  // The divider of a hidden column shows its own cursor.
  header().OnMouseMove(51, 5);
  EXPECT_EQ(host.cursor, kCursorHiddenDivider);
  header().OnMouseMove(10, 5);
  EXPECT_EQ(host.cursor, kCursorArrow);
}

TEST_F(Header, DoubleClickOnADividerSizesFromTheCaption) {
  header().OnLButtonDblClk(49, 5);
  EXPECT_EQ(list.GetColumnWidth(0), list.GetTextWidth("A") + 4);
}

TEST_F(Header, ColumnDragReordersOnlyPastTheThreshold) {
  header().OnLButtonDown(20, 10);
  ASSERT_TRUE(header().IsDragging());
  header().OnMouseMove(23, 13);
  EXPECT_FALSE(host.imageShown);
  EXPECT_TRUE(host.markerShown);
  EXPECT_EQ(host.markerX, 0);
  header().OnLButtonUp(23, 13);
  EXPECT_EQ(list.DisplayOrder(), (std::vector<int32_t>{0, 1, 2, 3, 4}));
  EXPECT_FALSE(host.capture);

  header().OnLButtonDown(20, 10);
  header().OnMouseMove(170, 12);
  EXPECT_TRUE(host.imageShown);
  // Along the header only, moved by the pointer's travel.
  EXPECT_EQ(host.image, (TLRect{150, 0, 200, 20}));
  EXPECT_EQ(host.markerX, 180);
  header().OnLButtonUp(170, 12);
  EXPECT_FALSE(host.imageShown);
  EXPECT_EQ(list.DisplayOrder(), (std::vector<int32_t>{1, 2, 3, 4, 0}));

  // Dropping the last column at the end changes nothing.
  header().OnLButtonDown(160, 10);
  header().OnMouseMove(100, 10);
  header().OnCancelMode(190, 10);
  EXPECT_EQ(list.DisplayOrder(), (std::vector<int32_t>{1, 2, 3, 4, 0}));

  // Without the drag style a press on a caption starts nothing.
  list.SetStyle(TLCS_SHOWHEADER);
  header().OnLButtonDown(160, 10);
  EXPECT_FALSE(header().IsDragging());
}

}  // namespace
