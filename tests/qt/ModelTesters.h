// Qt's model tester on the list models of a window: a fault of a model (a wrong row count, a
// change announced wrongly) fails the running test.
#pragma once

class QWidget;

namespace qttest {

// Attaches a tester to the model of every list and drop-down list of window, for the model's
// lifetime.
void TestModels(const QWidget& window);

} // namespace qttest
