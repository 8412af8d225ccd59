#pragma once
// The progress dialog of a programming job: the job runs in a worker thread
// of the dialog and reports through ProgressNotify, whose calls reach the
// dialog queued on its own thread, as does the job's end, which ends the
// dialog with the job's result. "&Abort", Escape and the close box ask the
// job to stop; the dialog stays until the job has ended.

#include <QDialog>
#include <cstdint>
#include <memory>
#include <thread>

#include "programmer/protocol/progress_job.h"

class CSaveToProgress;
class QLabel;
class QPushButton;

class CProgressDlg : public QDialog {
  Q_OBJECT
 public:
  explicit CProgressDlg(QWidget* parent = nullptr);
  // Waits for the worker, which has ended or is about to once the dialog
  // has ended.
  ~CProgressDlg() override;

  // Before DoModal: the job record (which must outlive the dialog) and its
  // function. The abort function is JobRecord::Abort.
  void SetJob(JobRecord* job, JobFunction function);
  // Runs the dialog and the job: kJobSucceeded, kJobCancelled or
  // kJobFailed, also when no worker could be started.
  int32_t DoModal();

  QLabel* textLabel() const { return text_; }
  CSaveToProgress* bar() const { return bar_; }
  QPushButton* abortButton() const { return abort_; }

 protected:
  // Escape: the abort request.
  void reject() override;
  void closeEvent(QCloseEvent* event) override;
  // Enter does nothing: no button of this dialog takes it.
  void keyPressEvent(QKeyEvent* event) override;

 private:
  class X_ProgressNotify;

  void StartWorker();
  void Abort();
  void OnJobEnded(int32_t result);

  JobRecord* job_ = nullptr;
  JobFunction function_;
  QLabel* text_ = nullptr;
  CSaveToProgress* bar_ = nullptr;
  QPushButton* abort_ = nullptr;
  std::unique_ptr<X_ProgressNotify> notify_;
  std::thread worker_;
  int32_t result_ = kJobFailed;
};
