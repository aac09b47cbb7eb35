/*
 * Shows font metrics, prints a sample, loads fonts and reads a font hash. FontType selects the
 * font for the next driver call, so the metrics and print handlers set it first; GetFontMetrics
 * then leaves its results in driver properties, which AddFontLines turns into report lines. Both
 * load buttons end in LoadFontFile, which keeps the memo's text in step with the load.
 */
#include "testbench/pages/device/TfmFont.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTextCursor>
#include <QVBoxLayout>
#include <climits>

#include "platform/Dialogs.h"
#include "shared/DelphiFormat.h"
#include "shared/LangUtils.h"
#include "shared/VersionInfo.h"
#include "testbench/frame/ButtonTable.h"
#include "testbench/frame/untDriver.h"

namespace {

const TButtonRow<TfmFont> Buttons[] = {
    {"btnGetFontMetrics", "Параметры шрифта", "GetFontMetrics", &TfmFont::btnGetFontMetricsClick},
    {"btnGetFontsMetrics", "Параметры шрифтов", "GetFontMetrics", &TfmFont::btnGetFontsMetricsClick},
    {"btnTestPrint", "Пробная печать", "PrintStringWithFont", &TfmFont::btnTestPrintClick},
    {"btnLoadFont", "Загрузить шрифт...*", "LoadFont", &TfmFont::btnLoadFontClick},
    {"btnLoadSmallFont", "Загрузить мелкий шрифт", "LoadFont", &TfmFont::btnLoadSmallFontClick},
    {"btnReadFontHash", "Прочитать хэш шрифта", "ReadFontHash", &TfmFont::btnReadFontHashClick},
    {"btnResetFont", "Сбросить шрифт", "ResetFont", CheckedOp(&TKelvo::ResetFont)},
};

// The first of the report's widths: the longest label given to AddLine has 23 characters before
// translation, so it fits with one to spare.
constexpr int FontLineWidth = 24;

} // namespace

TfmFont::TfmFont(QWidget *owner) : TReportPage(owner)
{
    setObjectName(QStringLiteral("fmFont"));
    setWindowTitle(QStringLiteral("Шрифты"));
    SetWidths({FontLineWidth, 40, 40});

    auto *grid = new QGridLayout;
    grid->setSpacing(4);
    auto *lblFontType = new QLabel(GetRes("Номер шрифта:"), this);
    lblFontType->setObjectName(QStringLiteral("lblFontType"));
    seFontType = new QSpinBox(this);
    seFontType->setObjectName(QStringLiteral("seFontType"));
    // Without this a QSpinBox allows only 0 to 99; here any int can be entered and passed to the
    // driver.
    seFontType->setRange(INT_MIN, INT_MAX);
    seFontType->setValue(1);
    lblFontType->setBuddy(seFontType);
    grid->addWidget(lblFontType, 0, 1);
    grid->addWidget(seFontType, 1, 1);
    AddButtonTable(this, grid, Buttons, 7);
    grid->setColumnStretch(2, 1);
    grid->setRowStretch(7, 1);

    auto *lblUserFont = new QLabel(GetRes("* Пользовательский шрифт имеет номер 9"), this);
    lblUserFont->setObjectName(QStringLiteral("lblUserFont"));

    CreateReportMemo(MemoMode::ReadOnly);
    Memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(lblUserFont);
    layout->addWidget(Memo, 1);
}

// The result starts from the program's own path, so it does not depend on the current directory.
QString TfmFont::SmallFontPath()
{
    return GetModFilePath() + QStringLiteral("../Fonts/font_9.spf");
}

// Makes no query itself: it prints what the last GetFontMetrics left, so callers must have had a
// zero result from it.
void TfmFont::AddFontLines()
{
    TDriver &d = Driver();
    const int charWidth = d.CharWidth;
    AddLine(GetRes("Ширина печати в точках"), QString::number(int(d.PrintWidth)));
    AddLine(GetRes("Ширина символа в точках"), QString::number(charWidth));
    AddLine(GetRes("Высота символа в точках"), QString::number(int(d.CharHeight)));
}

void TfmFont::btnGetFontMetricsClick()
{
    Memo->clear();
    TDriver &d = Driver();
    d.FontType = seFontType->value();
    if (d.GetFontMetrics() != 0)
        return;
    AddText(QString());
    AddFontLines();
    AddLine(GetRes("Количество шрифтов"), QString::number(int(d.FontCount)));
    // Guards the division. It is a whole-number one, so 384 dots with 9-dot characters give 42 per
    // line; with a width of 0 the line is left out.
    if (d.CharWidth > 0)
        AddLine(GetRes("Символов в строке"), QString::number(d.PrintWidth / d.CharWidth));
}

void TfmFont::btnGetFontsMetricsClick()
{
    TUpdateSuspender suspend(Memo);
    Memo->clear();
    TDriver &d = Driver();
    // Font 1 is queried first only to learn FontCount; the loop then asks for it again with its
    // own metrics.
    d.FontType = 1;
    if (d.GetFontMetrics() == 0) {
        AddText(QString());
        // Kept in a local, so the loop's bound stays fixed while each GetFontMetrics may write the
        // property anew.
        const int count = d.FontCount;
        AddLine(GetRes("Количество шрифтов"), QString::number(count));
        for (int n = 1; n <= count; ++n) {
            d.FontType = n;
            // The first font that fails ends the list; those already reported stay in the memo.
            if (d.GetFontMetrics() != 0)
                break;
            AddText(QStringLiteral(" ") + QString(33, QLatin1Char('-')));
            AddLine(GetRes("Номер шрифта"), QString::number(n));
            AddFontLines();
            if (d.CharWidth > 0)
                AddLine(GetRes("Символов в строке"), QString::number(d.PrintWidth / d.CharWidth));
        }
    }
    // Appending leaves the view at the end, so it is brought back to the first font.
    Memo->moveCursor(QTextCursor::Start);
}

void TfmFont::btnTestPrintClick()
{
    TDriver &d = Driver();
    d.FontType = seFontType->value();
    d.StringForPrinting = GetRes("Шрифт") + QStringLiteral(" ") + QString::number(int(d.FontType));
    // Check leaves the handler at the first failure, here and below, so no further lines are sent
    // and the feed is skipped.
    Check(d.PrintStringWithFont());
    for (int row = 0; row < 16; ++row) {
        QString chars;
        // Each row holds 16 consecutive codes, 0 to 255 over the whole loop: row 4 with i = 1
        // gives 65, the letter A.
        for (int i = 0; i < 16; ++i)
            chars += QChar(char16_t(16 * row + i));
        // The prefix is the row's first code in at least two hex digits: row 0 starts with 0x00,
        // row 4 with 0x40.
        d.StringForPrinting = Format(QStringLiteral("0x%.2lx %s"), {16 * row, chars});
        Check(d.PrintStringWithFont());
    }
    // FeedDocument has no argument and takes the number of lines from here.
    d.StringQuantity = 15;
    Check(d.FeedDocument());
}

void TfmFont::btnLoadFontClick()
{
    QString fileName;
    // Cancelling returns before LoadFontFile clears the memo, so the last report stays.
    if (!OpenFileDialog(this, fileName, QStringLiteral("*.spf|*.spf|*.*|*.*"), QString(), QStringLiteral("spf")))
        return;
    LoadFontFile(fileName);
}

void TfmFont::btnLoadSmallFontClick()
{
    LoadFontFile(SmallFontPath());
}

// Any failure of the load, the silent one included, ends in the memo's text.
void TfmFont::LoadFontFile(const QString &fileName)
{
    Memo->clear();
    Memo->setPlainText(GetRes("Загрузка шрифта..."));
    // Lets the window paint the loading text first, since LoadFont holds this thread until it
    // returns.
    QCoreApplication::processEvents();
    try {
        TDriver &d = Driver();
        d.FileName = fileName;
        Check(d.LoadFont());
    } catch (...) {
        Memo->setPlainText(GetRes("Ошибка загрузки шрифта"));
        return;
    }
    Memo->setPlainText(GetRes("Шрифт загружен"));
}

void TfmFont::btnReadFontHashClick()
{
    Memo->clear();
    TDriver &d = Driver();
    // The memo was cleared above, so after an error it stays empty and shows no hash from an
    // earlier read.
    if (d.ReadFontHash() == 0)
        Memo->setPlainText(d.FontHashHex);
}
