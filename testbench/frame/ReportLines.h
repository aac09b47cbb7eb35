#pragma once

#include <QString>
#include <span>
#include <utility>

#include "kelvo/KelvoTypes.h"
#include "shared/ValueTexts.h"

class QPlainTextEdit;
class QWidget;

// A page's line widths: the padded name, the name of a yes-no line, the
// separator's dashes.
struct TReportWidths
{
    int Line = 24;
    int Bool = 40;
    int Separator = 40;
};

// What the save dialog of a page's report offers: Delphi-style filter pairs
// ("Текст|*.txt|Все|*.*") and the extension added to a bare name (none when empty).
struct TReportFilter
{
    QString Filter = QStringLiteral("*.txt|*.txt|*.*|*.*");
    QString DefaultExt = QStringLiteral("txt");
    QString FileName; // the name proposed (none when empty)
};

// Holds a widget's painting off while a long report is written.
class TUpdateSuspender
{
public:
    explicit TUpdateSuspender(QWidget *w);
    ~TUpdateSuspender();
    TUpdateSuspender(const TUpdateSuspender &) = delete;
    TUpdateSuspender &operator=(const TUpdateSuspender &) = delete;

private:
    QWidget *FWidget;
};

// The report lines of a page's memo: one blank, the name padded to a fixed
// width, ": " and the value; yes-no lines; separators of '-'. A page derives
// from it beside TPage and names its memo.
class TReportLines
{
public:
    explicit TReportLines(QPlainTextEdit *memo = nullptr, TReportWidths widths = {}, TReportFilter filter = {})
        : FReportMemo(memo), FWidths(widths), FFilter(std::move(filter))
    {
    }
    virtual ~TReportLines() = default;

    void SetReportMemo(QPlainTextEdit *memo) { FReportMemo = memo; }
    QPlainTextEdit *ReportMemo() const { return FReportMemo; }

    // One blank and Text.
    void AddMemoLine(const QString &Text);
    // Name left-aligned and padded to Width (a longer name is not cut), ": ", Value.
    void AddLineWidth(const QString &Name, const QString &Value, int Width);
    void AddLine(const QString &Name, const QString &Value);
    // "[да]" or "[нет]" after a name padded to the yes-no width.
    void AddBool(const QString &Name, bool Value);
    void AddSeparator();
    // Text as it is, without the leading blank; a CR LF inside starts a new line.
    void AddText(const QString &Text);

    // A bit block: Header with the whole value in decimal, then AddBits.
    //   constexpr TBitText WorkModeBits[] = {{0, "  Шифрование"}, {1, "  Автономный режим"}};
    //   AddBitBlock(GetRes("Режим работы"), Driver().WorkMode, WorkModeBits, TextKind::Res);
    void AddBitBlock(const QString &Header, int Value, std::span<const TBitText> Bits,
                     TextKind Kind = TextKind::Res, const QString &Prefix = {});
    // One yes-no line per row, in row order: Prefix and the row's text, whether its bit is set.
    void AddBits(int Value, std::span<const TBitText> Bits, TextKind Kind = TextKind::Res,
                 const QString &Prefix = {});

    // The save dialog with the page's filter; when confirmed the memo's lines
    // go to the file in the ANSI code page, CR LF after each. A file that
    // cannot be written raises an Exception (the guard's error box).
    void SaveReportAs(QWidget *parent);

    const TReportWidths &Widths() const { return FWidths; }
    void SetWidths(const TReportWidths &widths) { FWidths = widths; }
    void SetFilter(const TReportFilter &filter) { FFilter = filter; }

private:
    QPlainTextEdit *FReportMemo;
    TReportWidths FWidths;
    TReportFilter FFilter;
};

// Value formats of the reports.
// "03h, 3": at least two upper-case hex digits, "h", the decimal value.
QString HexDec(int Value);
// "04h, " and the value's text.
QString HexText(int Value, const QString &Text);
// The value as an unsigned 32-bit number (document numbers, fiscal signs).
QString UDec(int Value);
// The user's short date and long time (without a zone); the time is left out
// at exactly midnight.
QString DateTimeToStr(TDateTime Value);
// The user's short date of the value's date part.
QString DateToStr(TDateTime Value);
// The user's long time (without a zone) of the value's time of day.
QString TimeToStr(TDateTime Value);
