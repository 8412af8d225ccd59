#pragma once
// For tests of the programs' dialogs, compiled into each test program: one
// QApplication per test program, never destroyed, since widgets of a test may
// outlive any static order; a driver that plays the user in the modal windows
// a call opens; and screenshots for a person to look at.

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <string>
#include <vector>

class QAbstractButton;
class QApplication;
class QWidget;

QApplication& TestWidgetApplication();

// Hands each modal window that comes up, in order, to the next step, which
// acts in it and closes it. Looks every 20 ms, from inside the modal loops.
class ModalDriver : public QObject {
 public:
  using Step = std::function<void(QWidget* modal)>;
  explicit ModalDriver(std::vector<Step> steps);

  // Steps that have run.
  size_t done() const { return next_; }

 private:
  void Poll();

  std::vector<Step> steps_;
  size_t next_ = 0;
  QTimer timer_;
};

// Writes the window as a person would see it to
// <build folder>/screenshots/<name>.png; true when the file was written and
// the picture is not of one colour.
bool SaveScreenshot(QWidget* window, const std::string& name);


// Opens a main dialog's About box from its button and then by F1, as a user
// does, and closes each. Gives what each box showed ("title / version
// line", or "not an About box", "no icon"); the first box is saved as the
// screenshot `name`. The dialog must be shown.
std::vector<std::string> AboutBoxesFromButtonAndF1(QWidget* dialog, QAbstractButton* button,
                                                   const std::string& name);
