// The tree list widget offscreen: row colours read back from its pixels,
// divider and caption drags through the header with QTest, scroll bars, and
// a picture of the device list's style for the eye.

#include "programmer/treelist/tree_list_ctrl.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFocusEvent>
#include <QImage>
#include <QScrollBar>
#include <QTest>

#include "programmer/treelist/tree_list_header_ctrl.h"

// For every widget test of the tree list: one application, never destroyed,
// since widgets of a test may outlive any static order.
QApplication& TreeListTestApplication();

// The font configuration library keeps caches for the life of the process
// that the leak checker would report at exit; they are not ours.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

QApplication& TreeListTestApplication() {
  static int argc = 1;
  static char name[] = "treelist-test";
  static char* argv[] = {name, nullptr};
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

namespace {

void GiveFocus(CTreeListCtrl& list) {
  QFocusEvent in(QEvent::FocusIn, Qt::OtherFocusReason);
  QApplication::sendEvent(&list, &in);
}

// The colour of a row's middle at a column's middle, in widget pixels.
QRgb RowPixel(CTreeListCtrl& list, const QImage& image, int32_t row, int32_t x) {
  const int frame = list.frameWidth();
  const int y = list.RowTop(row) + list.GetItemHeight() / 2;
  return image.pixel(frame + x, frame + y) & 0xFFFFFF;
}

class TreeListWidget : public ::testing::Test {
 protected:
  void SetUp() override {
    TreeListTestApplication();
    list = std::make_unique<CTreeListCtrl>();
    list->resize(320, 220);
  }
  std::unique_ptr<CTreeListCtrl> list;
};

TEST_F(TreeListWidget, RowColoursFromPixels) {
  list->SetStyle(TLCS_ALTERNATEROWS | TLCS_ROWSELECT | TLCS_SHOWHEADER);
  list->InsertColumn("Name", TLCF_DEFAULT, 100);
  list->InsertColumn("Value", TLCF_DEFAULT, 100);
  list->InsertItem("zero");
  list->InsertItem("one");
  CTreeListItem* selected = list->InsertItem("two");
  list->SetItemState(selected, TLIF_SELECTED, 0);
  list->show();

  QImage image = list->grab().toImage();
  EXPECT_EQ(RowPixel(*list, image, 0, 150), 0xF8F8F8u);
  EXPECT_EQ(RowPixel(*list, image, 1, 150), 0xF0F0F0u);
  // Without the focus (and without sticky selection) no selection fill.
  EXPECT_EQ(RowPixel(*list, image, 2, 150), 0xF8F8F8u);
  // Past the last column the background.
  EXPECT_EQ(RowPixel(*list, image, 0, 250), 0xFCFCFCu);

  GiveFocus(*list);
  image = list->grab().toImage();
  EXPECT_EQ(RowPixel(*list, image, 2, 150), qRgb(0, 0, 160) & 0xFFFFFFu);
  EXPECT_EQ(RowPixel(*list, image, 1, 150), 0xF0F0F0u);
}

TEST_F(TreeListWidget, DividerDragStopsAtMinimumWidth) {
  list->SetStyle(TLCS_SHOWHEADER);
  list->InsertColumn("Name", TLCF_DEFAULT, 100, -1, 60);
  list->InsertColumn("Value", TLCF_DEFAULT, 100);
  list->show();
  CTreeListHeaderCtrl* header = list->GetHeaderCtrl();
  ASSERT_GT(header->height(), 0);

  QTest::mousePress(header, Qt::LeftButton, {}, QPoint(99, 5));
  QTest::mouseMove(header, QPoint(130, 5));
  EXPECT_EQ(list->GetColumnWidth(0), 131);
  QTest::mouseMove(header, QPoint(20, 5));
  QTest::mouseRelease(header, Qt::LeftButton, {}, QPoint(20, 5));
  EXPECT_EQ(list->GetColumnWidth(0), 60);
  EXPECT_FALSE(list->GetHeaderCore().IsResizing());
}

TEST_F(TreeListWidget, CaptionDragReordersPastTheThreshold) {
  list->SetStyle(TLCS_SHOWHEADER | TLCS_HEADERDRAG);
  for (const char* caption : {"A", "B", "C"}) list->InsertColumn(caption, TLCF_DEFAULT, 80);
  list->show();
  CTreeListHeaderCtrl* header = list->GetHeaderCtrl();
  const int nudge = QApplication::startDragDistance() - 1;

  QTest::mousePress(header, Qt::LeftButton, {}, QPoint(30, 5));
  QTest::mouseMove(header, QPoint(30 + nudge, 5));
  EXPECT_EQ(header->dragImage(), nullptr);
  QTest::mouseRelease(header, Qt::LeftButton, {}, QPoint(30 + nudge, 5));
  EXPECT_EQ(list->DisplayOrder(), (std::vector<int32_t>{0, 1, 2}));

  QTest::mousePress(header, Qt::LeftButton, {}, QPoint(30, 5));
  QTest::mouseMove(header, QPoint(230, 5));
  ASSERT_NE(header->dragImage(), nullptr);
  ASSERT_NE(header->dropMarker(), nullptr);
  EXPECT_TRUE(header->dropMarker()->isVisible());
  QTest::mouseRelease(header, Qt::LeftButton, {}, QPoint(230, 5));
  EXPECT_EQ(header->dragImage(), nullptr);
  EXPECT_EQ(list->DisplayOrder(), (std::vector<int32_t>{1, 2, 0}));
}

TEST_F(TreeListWidget, ScrollBarsAppearWithRows) {
  list->SetStyle(TLCS_SHOWHEADER);
  list->InsertColumn("Name", TLCF_DEFAULT, 100);
  list->show();
  EXPECT_FALSE(list->verticalScrollBar()->isVisible());
  for (int i = 0; i < 40; ++i) list->InsertItem("row");
  EXPECT_TRUE(list->verticalScrollBar()->isVisible());
  list->verticalScrollBar()->setValue(5);
  EXPECT_EQ(list->GetTopIndex(), 5);
  list->InsertColumn("Wide", TLCF_DEFAULT, 400);
  EXPECT_TRUE(list->horizontalScrollBar()->isVisible());
}

TEST_F(TreeListWidget, PictureOfTheDeviceListStyle) {
  list->resize(520, 200);
  list->SetStyle(0xF06F77F9);
  list->InsertColumn("Device", TLCF_DEFAULT, 130);
  list->InsertColumn("Address", TLCF_DEFAULT, 100);
  list->InsertColumn("Loaded", TLCF_DEFAULT, 90);
  list->InsertColumn("Available", TLCF_DEFAULT, 90);
  list->InsertColumn("Result", TLCF_DEFAULT, 90);
  const char* rows[][5] = {
      {"Qex processor", "192.168.0.10", "2.10", "2.12", ""},
      {"KV-41 unit", "192.168.0.11", "1.04", "1.04", "successful"},
      {"Harva device", "192.168.0.12", "3.00", "3.01", "skipped"},
  };
  std::vector<CTreeListItem*> items;
  for (const auto& row : rows) {
    CTreeListItem* item = list->InsertItem(row[0]);
    for (int32_t c = 1; c < 5; ++c) list->SetItemText(item, c, row[c]);
    items.push_back(item);
  }
  list->SetCheck(items[0], true);
  list->SetCheck(items[1], true);
  CTreeListItem* child = list->InsertItem("KV-13 unit 1", items[0]);
  list->SetItemText(child, 1, "unit 1");
  list->Expand(items[0], TLEXP_EXPAND);
  list->SetItemState(items[1], TLIF_SELECTED, 0);
  list->show();
  GiveFocus(*list);

  const QImage image = list->grab().toImage();
  const QString path = QString(VELMIRA_BINARY_DIR) + "/treelist.png";
  ASSERT_TRUE(image.save(path));
  EXPECT_FALSE(QImage(path).isNull());
  // A child starts with its checked parent's state.
  EXPECT_EQ(list->GetCheck(child), 1);
  EXPECT_EQ(list->GetItemIndex(child), 1);
}

}  // namespace
