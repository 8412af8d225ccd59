// The Update's own windows: the progress bar, the progress dialog around a
// job on its worker, "Add device" and the version choice, driven as a user
// drives them. Screenshots go to the build folder.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QAbstractItemView>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <atomic>
#include <string>
#include <vector>

#include "platform/dialog_support.h"
#include "platform/widget_testing.h"
#include "programmer/add_device_dlg.h"
#include "programmer/progress_dlg.h"
#include "programmer/save_to_progress.h"
#include "programmer/version_select_dlg.h"

namespace {

// Each row is checked against the percentage and the split of a 200-pixel bar. For 3 of 0..8,
// 300/8 gives 37 and 600/8 gives 75, both truncated. 1 of 0..7 gives 14 and 28. For 0x80000000 of
// 0xFFFFFFFF to come out as 50, the product 0x80000000 × 100 must not be taken in 32 bits.
TEST(SaveToProgress, PercentAndSplit) {
  struct Case {
    uint32_t lower, upper, position;
    uint32_t percent;
    int32_t split;  // of a bar 200 pixels wide
  };
  const Case cases[] = {
      {0, 0, 0, 0, 0},       // an empty range shows 0%
      {0, 8, 3, 37, 75},     // integer division
      {0, 8, 8, 100, 200},   {0, 100, 50, 50, 100},
      // A range under 100 still counts.
      {0, 50, 49, 98, 196},  {0, 7, 1, 14, 28},
      // Byte counts in the gigabytes do not overflow.
      {0, 0xFFFFFFFF, 0x80000000, 50, 100}, {0, 0xFFFFFFFF, 0xFFFFFFFF, 100, 200},
      // Outside the range: held at its ends.
      {10, 20, 5, 0, 0},     {0, 8, 9, 100, 200},
  };
  for (const Case& c : cases) {
    // Labels a failure with, for example, "3 of 0..8", so the failing row of the table can be told
    // apart.
    SCOPED_TRACE(std::to_string(c.position) + " of " + std::to_string(c.lower) + ".." + std::to_string(c.upper));
    EXPECT_EQ(ProgressPercent(c.lower, c.upper, c.position), c.percent);
    EXPECT_EQ(ProgressSplit(200, c.lower, c.upper, c.position), c.split);
  }
  EXPECT_EQ(ProgressText(37), "37%");
}

// With a range of 0..1000, the positions 1, 5 and 9 all truncate to 0%, so only the first of them
// paints. Position 10 is the first to reach 1% and gives the second repaint.
TEST(SaveToProgress, RepaintsOnlyWhenThePercentageChanges) {
  TestWidgetApplication();
  CSaveToProgress bar;
  bar.SetRange(0, 1000);
  bar.SetPos(1);  // the first position always paints
  bar.SetPos(5);
  bar.SetPos(9);
  EXPECT_EQ(bar.Repaints(), 1u);
  bar.SetPos(10);
  EXPECT_EQ(bar.Repaints(), 2u);
  EXPECT_EQ(bar.Percent(), 1u);
}

// A job that reports 3 of 8 and then waits to be aborted.
int32_t WaitingJob(JobRecord& job, ProgressNotify& notify) {
  notify.SetText("Transferring firmware...");
  notify.SetRange(8);
  notify.SetPos(3);
  // The dialog tests end this job with an abort and expect kJobCancelled, so Pause must return
  // false once the job is aborted. The earlier 3 of 8 is the 37% that those tests wait for.
  return job.Pause(20000) ? kJobSucceeded : kJobCancelled;
}

// Every exit must abort the job so that DoModal returns kJobCancelled. Return on the Abort button
// and Enter on the dialog must leave both the dialog and the job running.
TEST(ProgressDialog, EnterDoesNothingAndEveryWayOutAborts) {
  TestWidgetApplication();
  struct Case {
    const char* name;
    std::function<void(CProgressDlg*)> leave;
  };
  const Case cases[] = {
      {"Escape", [](CProgressDlg* d) { QTest::keyClick(d, Qt::Key_Escape); }},
      {"the close box", [](CProgressDlg* d) { d->close(); }},
      {"&Abort", [](CProgressDlg* d) { QTest::mouseClick(d->abortButton(), Qt::LeftButton); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    JobRecord job;
    CProgressDlg dialog;
    dialog.SetJob(&job, WaitingJob);
    bool shownAfterEnter = false;
    std::string textAfterLeaving;
    // The one handler runs while DoModal shows the dialog. driver.done() confirms afterwards that
    // it ran exactly once.
    ModalDriver driver({[&](QWidget* modal) {
      auto* progress = qobject_cast<QDialog*>(modal);
      ASSERT_EQ(progress, &dialog);
      // The job reports from its worker thread, so this waits up to 5 seconds for 3 of 8 to reach
      // the bar as 37%.
      ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.bar()->Percent() == 37; }, 5000));
      EXPECT_EQ(dialog.textLabel()->text().toStdString(), "Transferring firmware...");
      // Only one of the three cases saves the screenshot, so the file is written once.
      if (std::string(c.name) == "Escape") {
        EXPECT_TRUE(SaveScreenshot(&dialog, "pennock-progress"));
      }
      // Both keys are sent, and then 50 ms pass for any effect to show. The dialog still visible
      // with no abort requested proves that neither key aborted.
      QTest::keyClick(dialog.abortButton(), Qt::Key_Return);
      QTest::keyClick(&dialog, Qt::Key_Enter);
      QTest::qWait(50);
      shownAfterEnter = dialog.isVisible() && !job.AbortRequested();
      c.leave(&dialog);
      // Read straight after leaving, while the job is still winding down; the test expects
      // "Aborting...".
      textAfterLeaving = dialog.textLabel()->text().toStdString();
    }});
    // DoModal returns only after the job has ended, so it carries the job's result.
    EXPECT_EQ(dialog.DoModal(), kJobCancelled);
    EXPECT_TRUE(shownAfterEnter);
    EXPECT_EQ(textAfterLeaving, "Aborting...");
    EXPECT_EQ(driver.done(), 1u);
  }
}

// Runs once for a succeeding job and once for a failing one; either result must come back from
// DoModal. A message box raised from the worker must hold the worker until the user closes it.
TEST(ProgressDialog, EndsWithTheJobsResultAndShowsItsMessagesWhileItWaits) {
  TestWidgetApplication();
  for (int32_t result : {kJobSucceeded, kJobFailed}) {
    SCOPED_TRACE(result);
    JobRecord job;
    CProgressDlg dialog;
    std::atomic<bool> pastMessage{false};
    bool waitedForTheUser = false;
    std::string shown;
    dialog.SetJob(&job, [&](JobRecord&, ProgressNotify&) {
      // The box is shown on the dialog's thread. pastMessage is set only once this call returns,
      // which lets the handler see whether the worker was held.
      CallOnThreadOf(&dialog, [&] { ShowMessageBox(&dialog, "Cannot load firmware file for QEX."); });
      pastMessage = true;
      return result;
    });
    // The progress dialog itself may come up first; it ends with its job.
    auto answer = [&](QWidget* modal) {
      // Windows other than message boxes are ignored. Two handlers cover the progress dialog
      // showing up first as well as the box.
      auto* box = qobject_cast<QMessageBox*>(modal);
      if (!box) return;
      shown = box->text().toStdString();
      QTest::qWait(50);
      // After 50 ms with the box still open, a false pastMessage means the worker is still waiting
      // on the user.
      waitedForTheUser = !pastMessage;
      box->close();
    };
    ModalDriver driver({answer, answer});
    EXPECT_EQ(dialog.DoModal(), result);
    EXPECT_EQ(shown, "Cannot load firmware file for QEX.");
    EXPECT_TRUE(waitedForTheUser);
  }
}

// The ParseOctet table: surrounding spaces are accepted (" 17 " gives 17), while 256, 300, an
// empty string, "-1" and "1a" all fail.
TEST(AddDevice, OctetsOutsideTheRangeKeepTheDialogOpen) {
  TestWidgetApplication();
  struct OctetCase {
    const char* text;
    bool ok;
    uint8_t octet;
  };
  const OctetCase octets[] = {{"0", true, 0}, {"255", true, 255}, {" 17 ", true, 17}, {"256", false, 0},
                              {"300", false, 0}, {"", false, 0},  {"-1", false, 0},   {"1a", false, 0}};
  for (const OctetCase& c : octets) {
    SCOPED_TRACE(c.text);
    uint8_t octet = 0;
    EXPECT_EQ(ParseOctet(c.text, &octet), c.ok);
    if (c.ok) {
      // The value is compared only on success; nothing is expected of it after a failed parse.
      EXPECT_EQ(octet, c.octet);
    }
  }

  CDlgAddDevice dialog;
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  EXPECT_EQ(dialog.windowTitle().toStdString(), "Add device");
  EXPECT_EQ(dialog.octetEdit()->text().toStdString(), "0");
  EXPECT_EQ(dialog.typeList()->currentText().toStdString(), "QEX");
  EXPECT_EQ(dialog.typeList()->count(), 2);
  EXPECT_TRUE(SaveScreenshot(&dialog, "pennock-add-device"));

  std::string message;
  // Records the message box's text and then closes whichever modal window came up, so that
  // accept() can return.
  ModalDriver driver({[&](QWidget* modal) {
    if (auto* box = qobject_cast<QMessageBox*>(modal)) message = box->text().toStdString();
    modal->close();
  }});
  dialog.octetEdit()->setText("300");
  // An octet of 300 must bring up kOctetRangeMessage and leave the dialog open with a Rejected
  // result.
  dialog.accept();
  EXPECT_EQ(message, kOctetRangeMessage);
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_EQ(dialog.result(), QDialog::Rejected);

  dialog.octetEdit()->setText("0");
  // Index 1 is the second of the two types, which the last check expects to read "KV-41".
  dialog.typeList()->setCurrentIndex(1);
  dialog.accept();
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(dialog.octet(), 0);
  EXPECT_EQ(dialog.typeText(), "KV-41");
}

TEST(VersionSelect, APickEndsWithOKAndTheListClosedWithoutOneWithCancel) {
  TestWidgetApplication();
  struct Case {
    const char* name;
    std::vector<int> keys;  // in the open list
    int result;
    std::string chosen;
  };
  const Case cases[] = {
      {"another version", {Qt::Key_Down, Qt::Key_Return}, QDialog::Accepted, "build 55"},
      {"the same one confirmed", {Qt::Key_Return}, QDialog::Accepted, "v1.003"},
      {"Escape", {Qt::Key_Down, Qt::Key_Escape}, QDialog::Rejected, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The rectangle places the selector; the handler checks that geometry() still equals it once
    // the list is open.
    CVersionSelect select(QRect(100, 120, 160, 22));
    for (const char* version : {"v1.002", "v1.003", "build 55"}) select.AddVersion(version);
    select.SetCurrentVersion("v1.003");
    bool opened = false;
    ModalDriver driver({[&](QWidget*) {
      QAbstractItemView* view = select.list()->view();
      // The list pops up inside exec(), so the handler waits up to 3 seconds for its view before
      // sending any keys.
      opened = QTest::qWaitFor([&] { return view->isVisible(); }, 3000);
      if (!opened) return;
      EXPECT_EQ(select.list()->currentText().toStdString(), "v1.003");
      EXPECT_EQ(select.geometry(), QRect(100, 120, 160, 22));
      // Only the "another version" case saves the screenshot: it is accepted and sends two keys.
      if (c.result == QDialog::Accepted && c.keys.size() == 2) {
        EXPECT_TRUE(SaveScreenshot(view->window(), "pennock-version-select"));
      }
      // The keys go to the open list, starting from v1.003. Down then Return picks "build 55",
      // Return alone confirms v1.003, and Escape ends with Rejected.
      for (int key : c.keys) QTest::keyClick(view, static_cast<Qt::Key>(key));
    }});
    EXPECT_EQ(select.exec(), c.result);
    EXPECT_TRUE(opened);
    // A chosen version is compared only when the dialog ended with OK.
    if (c.result == QDialog::Accepted) {
      EXPECT_EQ(select.GetChosenVersion(), c.chosen);
    }
  }
}

}  // namespace
