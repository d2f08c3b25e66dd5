/*
 * Puts Qt's model tester on the models found in a window and turns its warnings into test
 * failures. TestModels installs a message handler once, gathers the models and attaches the
 * testers; whatever they report later arrives in ReportModelFaults.
 */
#include "ModelTesters.h"

#include <QAbstractItemModelTester>
#include <QAbstractItemView>
#include <QComboBox>
#include <QSet>
#include <cstring>
#include <gtest/gtest.h>

namespace qttest {

namespace {

QtMessageHandler previousHandler = nullptr;

// The testers report each fault as a warning of their own category: it becomes a test failure.
void ReportModelFaults(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type != QtDebugMsg && type != QtInfoMsg && context.category &&
        std::strcmp(context.category, "qt.modeltest") == 0)
        ADD_FAILURE() << "list model fault: " << text.toStdString();
    // Messages of every kind go on to the handler that was there before, faults included.
    if (previousHandler) previousHandler(type, context, text);
}

} // namespace

void TestModels(const QWidget& window) {
    // A static initializer runs once per process. Installing again would hand back
    // ReportModelFaults itself as the previous handler, and it would call itself without end.
    static const bool installed =
        (previousHandler = qInstallMessageHandler(ReportModelFaults), true);
    (void)installed;
    // A set, since views may share a model and each needs one tester only.
    QSet<QAbstractItemModel*> models;
    for (const auto* view : window.findChildren<QAbstractItemView*>())
        models.insert(view->model());
    for (const auto* box : window.findChildren<QComboBox*>())
        models.insert(box->model());
    models.remove(nullptr);
    for (QAbstractItemModel* model : models)
        new QAbstractItemModelTester(model, QAbstractItemModelTester::FailureReportingMode::Warning,
                                     model);
}

} // namespace qttest
