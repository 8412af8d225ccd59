/*
 * Runs a programming job on a worker thread while a modal dialog shows its progress. SetJob must
 * come first. DoModal then schedules StartWorker to run inside exec, and the worker calls the job
 * function with the notifier, whose text, position and range updates are queued to the dialog's
 * thread. The job's result is queued the same way to OnJobEnded, which ends exec with it. Abort,
 * Escape and the close box only ask the job to stop.
 */
#include "programmer/progress_dlg.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <system_error>

#include "programmer/save_to_progress.h"

// The job's side of the dialog: every call is queued to the dialog's
// thread, so the worker never waits for the window.
class CProgressDlg::X_ProgressNotify : public ProgressNotify {
 public:
  explicit X_ProgressNotify(CProgressDlg* dialog) : dialog_(dialog) {}

  void SetText(const std::string& text) override {
    Post([text](CProgressDlg* d) { d->text_->setText(QString::fromStdString(text)); });
  }
  void SetPos(uint32_t position) override {
    Post([position](CProgressDlg* d) { d->bar_->SetPos(position); });
  }
  void SetRange(uint32_t upper) override {
    Post([upper](CProgressDlg* d) { d->bar_->SetRange(0, upper); });
  }

 private:
  template <typename F>
  void Post(F&& f) {
    CProgressDlg* dialog = dialog_;
    // The lambda holds the dialog, not the notifier, and runs later in the dialog's event loop, so
    // the worker never touches widgets directly.
    QMetaObject::invokeMethod(dialog, [dialog, f = std::forward<F>(f)] { f(dialog); }, Qt::QueuedConnection);
  }

  CProgressDlg* dialog_;
};

CProgressDlg::CProgressDlg(QWidget* parent)
    : QDialog(parent), notify_(std::make_unique<X_ProgressNotify>(this)) {
  setWindowTitle("Progress");
  setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
  const QFontMetrics metrics = fontMetrics();
  // 143 x 83 dialog units.
  setFixedSize(143 * metrics.averageCharWidth() / 4, 83 * metrics.height() / 8);

  auto* layout = new QVBoxLayout(this);
  text_ = new QLabel(this);
  text_->setAlignment(Qt::AlignCenter);
  text_->setWordWrap(true);
  text_->setMinimumHeight(27 * metrics.height() / 8);
  bar_ = new CSaveToProgress(this);
  bar_->setFixedHeight(14 * metrics.height() / 8);
  abort_ = new QPushButton("&Abort", this);
  // Keeps Enter from pressing Abort, together with keyPressEvent.
  abort_->setAutoDefault(false);
  layout->addWidget(text_);
  layout->addWidget(bar_);
  layout->addWidget(abort_, 0, Qt::AlignCenter);
  connect(abort_, &QPushButton::clicked, this, [this] { Abort(); });
}

CProgressDlg::~CProgressDlg() {
  if (worker_.joinable()) worker_.join();
}

void CProgressDlg::SetJob(JobRecord* job, JobFunction function) {
  job_ = job;
  function_ = std::move(function);
}

int32_t CProgressDlg::DoModal() {
  // The worker starts once the dialog stands.
  QTimer::singleShot(0, this, [this] { StartWorker(); });
  exec();
  // exec only returns once the worker has posted its result, so this join waits at most for the
  // thread's last steps.
  if (worker_.joinable()) worker_.join();
  return result_;
}

void CProgressDlg::StartWorker() {
  // This runs inside exec, so done() here ends the dialog at once.
  if (!job_ || !function_) {
    OnJobEnded(kJobFailed);
    return;
  }
  try {
    worker_ = std::thread([this] {
      const int32_t result = function_(*job_, *notify_);
      // The result is queued because done() must run on the dialog's thread.
      QMetaObject::invokeMethod(this, [this, result] { OnJobEnded(result); }, Qt::QueuedConnection);
    });
  } catch (const std::system_error&) {
    // Without a worker nothing would ever end the dialog: the job failed.
    OnJobEnded(kJobFailed);
  }
}

void CProgressDlg::OnJobEnded(int32_t result) {
  result_ = result;
  done(result);
}

void CProgressDlg::Abort() {
  text_->setText("Aborting...");
  if (job_) job_->Abort();
}

void CProgressDlg::reject() { Abort(); }

void CProgressDlg::closeEvent(QCloseEvent* event) {
  // Ignoring the event keeps the window open until the job ends.
  event->ignore();
  Abort();
}

void CProgressDlg::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}
