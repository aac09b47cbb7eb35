#pragma once

#include "testbench/frame/ReportLines.h"
#include "testbench/frame/untPages.h"

class QPlainTextEdit;
class QPushButton;

// The skeleton of a page that reports into a memo:
//
//   class TfmX : public TReportPage
//   {
//       Q_OBJECT
//   public:
//       explicit TfmX(QWidget *owner = nullptr);
//       void btnXClick();
//   };
//
//   TfmX::TfmX(QWidget *owner) : TReportPage(owner)
//   {
//       CreateReportMemo(MemoMode::ReadOnly);  // Memo, the report's target
//       CreateSaveButton();                    // btnSaveAs, bound to btnSaveAsClick
//       ... the button table (ButtonTable.h), the layout ...
//   }
//
// CheckedOp rows and RunChecked clear Memo before the call.
class TReportPage : public TPage, public TReportLines
{
    Q_OBJECT
public:
    explicit TReportPage(QWidget *owner = nullptr);

    QPlainTextEdit *Memo = nullptr;
    QPushButton *btnSaveAs = nullptr;

    // The memo's lines to a text file chosen in the save dialog (SaveReportAs).
    void btnSaveAsClick();

protected:
    enum class MemoMode { ReadOnly, Editable };

    // The standard report memo "Memo": fixed-pitch font of ReportFontPixelSize,
    // black text, no wrapping, both scroll bars. An editable memo keeps its
    // text among the saved control values; a read-only one does not.
    QPlainTextEdit *CreateReportMemo(MemoMode mode);
    // "Сохранить..." as btnSaveAs, run in the guard (no page action).
    QPushButton *CreateSaveButton();

    void ClearReport() override;
};

constexpr int ReportFontPixelSize = 13;
