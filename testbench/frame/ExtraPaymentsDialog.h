#pragma once

#include <array>
#include <cstdint>

#include "shared/BaseForm.h"

class QLineEdit;
class QPushButton;

// The start-up dialogs that hold extra payment sums First..Last: one edit per
// sum ("Сумма n:"), restored from the saved control values at creation and
// stored at destruction; Summ changes in UpdateObject only, all sums or none.
class TExtraPaymentsDialog : public TBaseForm
{
    Q_OBJECT
public:
    static constexpr int MaxSumm = 16;

    // How one dialog differs from the other.
    struct TRange
    {
        const char *FormName;
        int First;
        int Last;
        // The number in the last edit's name (its saved value's name).
        int LastEditNumber;
        // Hints "Summ<n>" on the edits (the first one with a trailing blank).
        bool Hints;
        // At creation a refused saved text reads as 0 and the others still
        // count; otherwise its message shows and no sum is taken.
        bool ZeroRefusedAtStart;
    };

    explicit TExtraPaymentsDialog(const TRange &range, QWidget *parent = nullptr);
    ~TExtraPaymentsDialog() override;

    void LoadParams();
    void SaveParams();
    // Every edit read as an amount ("Summ<n>" names it in the message); the
    // first refused one raises its message and leaves Summ as it was.
    void UpdateObject();

    QLineEdit *Field(int n) const { return FEdits[n]; }

    std::array<int64_t, MaxSumm + 1> Summ{}; // elements First to Last; amount x 10000
    QPushButton *btnOk;

private:
    void btnOkClick();
    void ReadSavedSums();

    TRange FRange;
    std::array<QLineEdit *, MaxSumm + 1> FEdits{};
};
