/*
 * Builds the memo and the save button for pages that report into text, and ties both to the
 * inherited line writer.
 */
#include "testbench/frame/ReportPage.h"

#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QPushButton>

TReportPage::TReportPage(QWidget *owner) : TPage(owner) {}

QPlainTextEdit *TReportPage::CreateReportMemo(MemoMode mode)
{
    Memo = new QPlainTextEdit(this);
    Memo->setObjectName(QStringLiteral("Memo"));
    Memo->setReadOnly(mode == MemoMode::ReadOnly);
    Memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The report lines are padded with blanks, so their columns align only in a fixed-pitch font.
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(ReportFontPixelSize);
    Memo->setFont(font);
    QPalette palette = Memo->palette();
    palette.setColor(QPalette::Text, Qt::black);
    Memo->setPalette(palette);
    // From here on the inherited line methods write into this memo; a page must not add lines
    // earlier.
    SetReportMemo(Memo);
    return Memo;
}

QPushButton *TReportPage::CreateSaveButton()
{
    btnSaveAs = new QPushButton(QStringLiteral("Сохранить..."), this);
    btnSaveAs->setObjectName(QStringLiteral("btnSaveAs"));
    Bind(btnSaveAs, &QPushButton::clicked, &TReportPage::btnSaveAsClick);
    return btnSaveAs;
}

void TReportPage::btnSaveAsClick()
{
    SaveReportAs(this);
}

void TReportPage::ClearReport()
{
    // A page that never created its memo has nothing to clear.
    if (Memo)
        Memo->clear();
}
