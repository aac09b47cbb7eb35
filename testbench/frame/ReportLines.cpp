/*
 * Formats a page's report as plain text lines, appends them to the memo and writes the memo to a
 * file. The line helpers build their text and pass it down through AddMemoLine, which adds the
 * leading blank, to AddText, the one place that touches the document. A memo must be set before a
 * line is added or saved. The free functions turn numbers and day-count dates into the value
 * texts; the date ones share SplitDays, which rounds to whole seconds first.
 */
#include "testbench/frame/ReportLines.h"

#include <QDate>
#include <QFile>
#include <QLocale>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <cmath>

#include "platform/Dialogs.h"
#include "platform/Exceptions.h"
#include "shared/CodePages.h"
#include "shared/DelphiFormat.h"
#include "shared/BinUtils.h"
#include "shared/untTypes.h"

namespace {
// The first block's user state when it holds an empty line that was added.
constexpr int EmptyFirstLine = 1;
} // namespace

TUpdateSuspender::TUpdateSuspender(QWidget *w) : FWidget(w)
{
    FWidget->setUpdatesEnabled(false);
}

TUpdateSuspender::~TUpdateSuspender()
{
    FWidget->setUpdatesEnabled(true);
}

void TReportLines::AddMemoLine(const QString &Text)
{
    AddText(QLatin1Char(' ') + Text);
}

void TReportLines::AddLineWidth(const QString &Name, const QString &Value, int Width)
{
    AddMemoLine(Name.leftJustified(Width) + QStringLiteral(": ") + Value);
}

void TReportLines::AddLine(const QString &Name, const QString &Value)
{
    AddLineWidth(Name, Value, FWidths.Line);
}

void TReportLines::AddBool(const QString &Name, bool Value)
{
    AddLineWidth(Name, BoolToYesNo(Value), FWidths.Bool);
}

void TReportLines::AddSeparator()
{
    AddMemoLine(QString(FWidths.Separator, QLatin1Char('-')));
}

void TReportLines::AddText(const QString &Text)
{
    QString text = Text;
    // From here on a single LF stands for a CR LF pair.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // An empty document shows one empty block whether or not an empty line
    // was added: the first block's state tells them apart, so a report may
    // start with an empty line.
    QTextDocument *doc = FReportMemo->document();
    const bool empty = doc->isEmpty();
    // Example: AddText("") leaves the document empty and sets the state; AddText("abc") then opens
    // a second block, giving an empty line and "abc". appendPlainText would have put "abc" into
    // the first block.
    if (empty && doc->firstBlock().userState() == EmptyFirstLine) {
        QTextCursor cursor(doc);
        cursor.movePosition(QTextCursor::End);
        cursor.insertBlock();
        cursor.insertText(text);
        FReportMemo->ensureCursorVisible();
        return;
    }
    FReportMemo->appendPlainText(text);
    if (empty && text.isEmpty())
        doc->firstBlock().setUserState(EmptyFirstLine);
}

void TReportLines::AddBitBlock(const QString &Header, int Value, std::span<const TBitText> Bits, TextKind Kind,
                               const QString &Prefix)
{
    AddLine(Header, QString::number(Value));
    AddBits(Value, Bits, Kind, Prefix);
}

void TReportLines::AddBits(int Value, std::span<const TBitText> Bits, TextKind Kind, const QString &Prefix)
{
    for (const TBitText &row : Bits)
        AddBool(Prefix + KindText(row.Text, Kind), TestBit(Value, row.Bit));
}

void TReportLines::SaveReportAs(QWidget *parent)
{
    QString fileName = FFilter.FileName;
    if (!SaveFileDialog(parent, fileName, FFilter.Filter, {}, FFilter.DefaultExt))
        return;
    QString text;
    // The last line gets its CR LF too, so an empty memo, which still has one block, saves as a
    // single line end.
    for (QTextBlock b = FReportMemo->document()->begin(); b.isValid(); b = b.next())
        text += b.text() + QStringLiteral("\r\n");
    QFile file(fileName);
    // QFile buffers its writes, so a full disk may show only at flush; its result is checked for
    // that reason.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || file.write(TextToAnsiFile(text)) < 0 || !file.flush())
        throw Exception(QStringLiteral("Cannot create file \"%1\". %2").arg(fileName, file.errorString()));
}

QString HexDec(int Value)
{
    // 10 gives "0Ah, 10".
    return Format(QStringLiteral("%.2xh, %d"), {Value, Value});
}

QString HexText(int Value, const QString &Text)
{
    return Format(QStringLiteral("%.2xh, %s"), {Value, Text});
}

QString UDec(int Value)
{
    // -1 gives 4294967295.
    return QString::number(uint32_t(Value));
}

namespace {

// Whole seconds, so a value a hair below midnight does not show 23:59:59.
void SplitDays(TDateTime value, qint64 &days, qint64 &seconds)
{
    // 1.9999999 days is 172799.99 seconds, rounds to 172800 and splits into day 2, second 0.
    const qint64 total = std::llround(value * 86400.0);
    days = total / 86400;
    seconds = total % 86400;
    // Division truncates toward zero, so a negative total leaves a negative remainder; the shift
    // keeps seconds within 0..86399, as LongTime needs.
    if (seconds < 0) {
        seconds += 86400;
        --days;
    }
}

QString LongTime(qint64 seconds)
{
    const QLocale locale;
    QString timeFormat = locale.timeFormat(QLocale::LongFormat);
    // The long format carries the zone as "t"; trimming then removes the blank it leaves.
    timeFormat.remove(QLatin1Char('t'));
    return locale.toString(QTime(0, 0).addSecs(int(seconds)), timeFormat.trimmed());
}

QString ShortDate(qint64 days)
{
    // Day 0 is 30 December 1899, so 36526 gives 1 January 2000.
    return QLocale().toString(QDate(1899, 12, 30).addDays(days), QLocale::ShortFormat);
}

} // namespace

QString DateTimeToStr(TDateTime Value)
{
    qint64 days = 0, seconds = 0;
    SplitDays(Value, days, seconds);
    QString text = ShortDate(days);
    // The test sees rounded seconds: 0.4 s past midnight also shows the date alone.
    if (seconds != 0)
        text += QLatin1Char(' ') + LongTime(seconds);
    return text;
}

QString DateToStr(TDateTime Value)
{
    qint64 days = 0, seconds = 0;
    SplitDays(Value, days, seconds);
    return ShortDate(days);
}

QString TimeToStr(TDateTime Value)
{
    qint64 days = 0, seconds = 0;
    SplitDays(Value, days, seconds);
    return LongTime(seconds);
}
