/*
 * Shows a block of bytes as a hex grid, saves it to a file and compares it with a reference file.
 * SetDump keeps its own copy in FDump and fills the grid from it; the save and compare buttons
 * work on FDump and never read the grid back. ShowDumpDlg therefore calls SetDump before it shows
 * the dialog. SaveDumpAs needs no dialog and can save a dump that was never displayed.
 */
#include "testbench/pages/device/fmuDump.h"

#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "platform/Dialogs.h"
#include "shared/FileUtils.h"
#include "shared/LangUtils.h"

namespace {

constexpr int BytesPerRow = 16;

const QString &DumpFilter()
{
    static const QString filter = QStringLiteral("Все файлы(*.*)|*.*");
    return filter;
}

// Pads to two digits in upper case, so 10 gives "0A"; the value has to lie between 0 and 255 to
// stay two digits wide.
QString Hex2(int value)
{
    return QStringLiteral("%1").arg(value, 2, 16, QLatin1Char('0')).toUpper();
}

QTableWidgetItem *Cell(const QString &text)
{
    auto *item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return item;
}

} // namespace

bool SaveDumpAs(QWidget *parent, const QByteArray &dump)
{
    QString fileName;
    if (!SaveFileDialog(parent, fileName, DumpFilter()))
        return false;
    QFile file(fileName);
    // The checks run in this order and stop at the first failure. QFile buffers writes, so a full
    // disk may show up only in flush, after write has already reported the full size.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(dump) != dump.size() || !file.flush())
        throw EFOpenError(QStringLiteral("Cannot create file \"%1\". %2").arg(fileName, file.errorString()));
    return true;
}

TfmDump::TfmDump(QWidget *owner) : TBaseForm(owner)
{
    setObjectName(QStringLiteral("fmDump"));
    setWindowTitle(GetRes("Дамп"));

    Grid = new QTableWidget(this);
    Grid->setObjectName(QStringLiteral("Grid"));
    // The extra column, number 0, holds the row address and has an empty title; byte k of a row
    // stands in column k + 1, under its title "00" to "0F".
    Grid->setColumnCount(BytesPerRow + 1);
    Grid->setRowCount(1);
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid->verticalHeader()->hide();
    Grid->verticalHeader()->setDefaultSectionSize(18);
    Grid->verticalHeader()->setMinimumSectionSize(18);
    QStringList titles{QString()};
    for (int k = 1; k <= BytesPerRow; ++k)
        titles.append(Hex2(k - 1));
    Grid->setHorizontalHeaderLabels(titles);
    // Wide enough for two hex digits in the user's font, 20 at the least.
    const int byteWidth = qMax(20, Grid->fontMetrics().horizontalAdvance(QStringLiteral("00")) + 10);
    Grid->horizontalHeader()->setMinimumSectionSize(byteWidth);
    Grid->horizontalHeader()->setDefaultSectionSize(byteWidth);
    Grid->setColumnWidth(0, qMax(60, Grid->fontMetrics().horizontalAdvance(QStringLiteral("000000")) + 12));

    btnSave = new QPushButton(GetRes("Сохранить"), this);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    btnCompare = new QPushButton(GetRes("Сравнить с эталоном"), this);
    btnCompare->setObjectName(QStringLiteral("btnCompare"));
    Bind(btnSave, &QPushButton::clicked, &TfmDump::btnSaveClick);
    Bind(btnCompare, &QPushButton::clicked, &TfmDump::btnCompareClick);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnSave);
    buttons->addWidget(btnCompare);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Grid, 1);
    layout->addLayout(buttons);

    // The client area of the design, or what the grid's 17 columns need.
    int gridWidth = Grid->frameWidth() * 2 + Grid->columnWidth(0) + BytesPerRow * byteWidth + 20;
    resize(qMax(419, gridWidth + 24), 281);
}

void TfmDump::SetDump(const QByteArray &dump)
{
    FDump = dump;
    // Rounds up: 17 bytes give (17 + 15) / 16 = 2 rows. An empty dump still keeps one row, showing
    // just the address 000000.
    const int rows = qMax(1, int((dump.size() + BytesPerRow - 1) / BytesPerRow));
    Grid->clearContents();
    Grid->setRowCount(rows);
    for (int r = 0; r < rows; ++r) {
        // The address is the offset of the row's first byte: row 2 starts at 32 and shows 000020.
        Grid->setItem(r, 0, Cell(QStringLiteral("%1").arg(r * BytesPerRow, 6, 16, QLatin1Char('0')).toUpper()));
        for (int k = 0; k < BytesPerRow; ++k) {
            const qsizetype i = qsizetype(r) * BytesPerRow + k;
            // Cells past the end get no item and stay blank, since clearContents has removed the
            // old ones. The cast to uint8_t keeps bytes from 0x80 up from turning negative where
            // char is signed.
            if (i < dump.size())
                Grid->setItem(r, k + 1, Cell(Hex2(uint8_t(dump.at(i)))));
        }
    }
}

void TfmDump::btnSaveClick()
{
    SaveDumpAs(this, FDump);
}

void TfmDump::btnCompareClick()
{
    QString fileName;
    if (!OpenFileDialog(this, fileName, DumpFilter(), GetRes("Выбрать эталонный файл")))
        return;
    // Length counts as well as content: a reference file that merely begins with the dump's bytes
    // does not match.
    const bool same = ReadFileData(fileName) == FDump;
    MessageBox(window(), same ? GetRes("Прошивка совпадает с эталонной.") : GetRes("Прошивка не совпадает с эталонной."),
               ApplicationTitle(), MB_OK);
}

void ShowDumpDlg(QWidget *owner, const QByteArray &dump)
{
    // Modal and owned by owner; freed when it closes.
    TfmDump dialog(owner);
    dialog.SetDump(dump);
    // Without an owner the dialog keeps its default position. Otherwise the centres coincide: a
    // window centred at (500, 400) puts a 419 by 281 dialog at (291, 260).
    if (QWidget *window = owner ? owner->window() : nullptr)
        dialog.move(window->geometry().center() - dialog.rect().center());
    dialog.ShowModal();
}
