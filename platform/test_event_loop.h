#pragma once
// For tests of event-loop code: one QCoreApplication per test program and a
// bounded wait that keeps the loop turning.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <functional>

inline QCoreApplication& TestApplication() {
  static int argc = 1;
  static char name[] = "velmira-test";
  static char* argv[] = {name, nullptr};
  // Never destroyed: Qt objects of a test may outlive any static order.
  static QCoreApplication* app = new QCoreApplication(argc, argv);
  return *app;
}

// Runs the event loop until `done` answers true or `milliseconds` pass;
// returns what `done` answers at the end.
inline bool RunEventsUntil(const std::function<bool()>& done, int milliseconds) {
  TestApplication();
  if (done()) return true;
  QElapsedTimer clock;
  clock.start();
  QEventLoop loop;
  QTimer poll;
  poll.setInterval(5);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (done() || clock.elapsed() >= milliseconds) loop.quit();
  });
  poll.start();
  loop.exec();
  return done();
}
