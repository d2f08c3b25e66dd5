/*
 * Checks the checker: a model that breaks the rules on purpose, shown in a list, must make
 * TestModels report a failure.
 */
#include "ModelTesters.h"

#include <QAbstractListModel>
#include <QListView>
#include <QWidget>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

namespace {

// A model that announces one row and then has two.
class MiscountingModel final : public QAbstractListModel {
public:
    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : rows_;
    }
    QVariant data(const QModelIndex& index, int role) const override {
        return index.isValid() && role == Qt::DisplayRole ? QVariant(index.row()) : QVariant();
    }
    void AddTwoAnnounceOne() {
        // The range is first to last, both included: with rows_ at 0 it announces row 0 alone, yet
        // the count goes to 2.
        beginInsertRows({}, rows_, rows_);
        rows_ += 2;
        endInsertRows();
    }

private:
    int rows_ = 0;
};

void ChangeAMiscountingModelInAWindow() {
    QWidget window;
    MiscountingModel model;
    auto* list = new QListView(&window);
    list->setModel(&model);
    qttest::TestModels(window);
    model.AddTwoAnnounceOne();
}

TEST(ModelTesters, AFaultOfAListModelFailsTheTest) {
    // Passes only if the call yields exactly one non-fatal failure and its text contains these
    // words.
    EXPECT_NONFATAL_FAILURE(ChangeAMiscountingModelInAWindow(), "list model fault");
}

} // namespace
