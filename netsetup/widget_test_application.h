#pragma once
// For tests of the dialogs: one QApplication per test program, never
// destroyed, since widgets of a test may outlive any static order.

class QApplication;

namespace wistra {
QApplication& TestWidgetApplication();
}  // namespace wistra
