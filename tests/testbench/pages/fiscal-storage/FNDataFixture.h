#pragma once

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTreeWidget>
#include <functional>
#include <optional>
#include <utility>

#include "testbench/pages/fiscal-storage/PageFixture.h"
#include "testbench/pages/fiscal-storage/fmuFNData.h"
#include "testbench/pages/fiscal-storage/fmuSelectFNDocumentRange.h"

// The document-data page's tests: the reading started through the range
// dialog and waited for with a deadline.
class FNDataTest : public FiscalPageTest
{
protected:
    static bool WaitUntil(const std::function<bool()> &done) { return QTest::qWaitFor(done, 20000); }

    // Clicks "Обновить список" and answers the range dialog: the range to
    // set and OK, or Cancel when none. What the dialog offered is kept.
    void StartReading(TfmFNData &page, std::optional<std::pair<int, int>> range)
    {
        WhenModal([this, range](QWidget *w) {
            auto *dialog = qobject_cast<TfmSelectFNDocumentRange *>(w);
            if (!dialog) {
                w->close();
                return;
            }
            Offered = {dialog->lblFNInfo->text(), dialog->edtFirstDocumentNumber->value(),
                       dialog->edtLastDocumentNumber->value(), dialog->edtLastDocumentNumber->maximum()};
            if (!range) {
                dialog->btnCancel->click();
                return;
            }
            dialog->edtFirstDocumentNumber->setValue(range->first);
            dialog->edtLastDocumentNumber->setValue(range->second);
            dialog->btnOK->click();
        });
        Click(page.btnUpdateDocuments);
    }

    // Reads first..last and waits for the end event.
    void ReadList(TfmFNData &page, int first, int last)
    {
        StartReading(page, std::make_pair(first, last));
        ASSERT_TRUE(WaitUntil([&] { return !page.InReadingState(); }));
    }

    static QList<QStringList> Rows(const TfmFNData &page)
    {
        QList<QStringList> rows;
        for (int i = 0; i < page.lvDocuments->topLevelItemCount(); ++i) {
            const QTreeWidgetItem *item = page.lvDocuments->topLevelItem(i);
            QStringList row;
            for (int c = 0; c < page.lvDocuments->columnCount(); ++c)
                row << item->text(c);
            rows << row;
        }
        return rows;
    }

    static bool AllButtonsEnabled(const TfmFNData &page)
    {
        for (const QPushButton *b : page.findChildren<QPushButton *>())
            if (!b->isEnabled())
                return false;
        return true;
    }

    struct OfferedRange
    {
        QString info;
        int first = 0;
        int last = 0;
        int maximum = 0;
    } Offered;
};
