/*
 * Asks in a modal dialog for the first and last document number to read.
 * QuerySelectFNDocumentRange builds the dialog, hands it the document count for the limits of both
 * boxes, centres it and reads the boxes back once it closes. While it is open, a change in one box
 * moves the other when needed, so the first number stays at or below the last.
 */
#include "testbench/pages/fiscal-storage/fmuSelectFNDocumentRange.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

TfmSelectFNDocumentRange::TfmSelectFNDocumentRange(QWidget *parent) : TBaseForm(parent)
{
    setObjectName(QStringLiteral("fmSelectFNDocumentRange"));
    setWindowTitle(QStringLiteral("Выберите диапазон документов"));

    lblFNInfo = new QLabel(this);
    lblFNInfo->setObjectName(QStringLiteral("lblFNInfo"));
    lblSelect = new QLabel(QStringLiteral("Выберите диапазон документов:"), this);
    lblSelect->setObjectName(QStringLiteral("lblSelect"));
    // Until SetDocumentCount runs, a box has Qt's default range of 0 to 99 and would not accept a
    // larger number.
    auto spin = [this](const char *name) {
        auto *s = new QSpinBox(this);
        s->setObjectName(QString::fromLatin1(name));
        s->setMinimumWidth(100);
        return s;
    };
    edtFirstDocumentNumber = spin("edtFirstDocumentNumber");
    edtLastDocumentNumber = spin("edtLastDocumentNumber");
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Отмена"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(edtFirstDocumentNumber, &QSpinBox::valueChanged, this, &TfmSelectFNDocumentRange::FirstChanged);
    connect(edtLastDocumentNumber, &QSpinBox::valueChanged, this, &TfmSelectFNDocumentRange::LastChanged);

    auto *range = new QHBoxLayout;
    range->addWidget(edtFirstDocumentNumber);
    range->addWidget(new QLabel(QStringLiteral("-"), this));
    range->addWidget(edtLastDocumentNumber);
    range->addStretch(1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lblFNInfo);
    layout->addWidget(lblSelect);
    layout->addLayout(range);
    layout->addSpacing(8);
    layout->addLayout(buttons);
    // The dialog keeps to the layout's size hint, so it follows the length of the lblFNInfo text
    // and cannot be resized by hand.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TfmSelectFNDocumentRange::SetDocumentCount(int count)
{
    lblFNInfo->setText(QStringLiteral("В ФН доступно %1 документов").arg(count));
    // An empty storage still gives the boxes a range of their own.
    const int low = qMin(1, count);
    // Unblocked, a new range or value in one box could run a handler that compares it with the
    // other box's old value. For a count of 25 the boxes run from 1 to 25 and show 1 and 25; for 0
    // both are held at 0.
    const QSignalBlocker first(edtFirstDocumentNumber);
    const QSignalBlocker last(edtLastDocumentNumber);
    edtFirstDocumentNumber->setRange(low, count);
    edtLastDocumentNumber->setRange(low, count);
    edtFirstDocumentNumber->setValue(low);
    edtLastDocumentNumber->setValue(count);
}

// The first never passes the last: a change of one takes the other along.
void TfmSelectFNDocumentRange::FirstChanged(int value)
{
    // With 3 and 5 shown, raising the first to 7 gives 7 and 7. The value fits the other box
    // because both share one range.
    if (value > edtLastDocumentNumber->value()) {
        const QSignalBlocker blocker(edtLastDocumentNumber);
        edtLastDocumentNumber->setValue(value);
    }
}

void TfmSelectFNDocumentRange::LastChanged(int value)
{
    if (value < edtFirstDocumentNumber->value()) {
        const QSignalBlocker blocker(edtFirstDocumentNumber);
        edtFirstDocumentNumber->setValue(value);
    }
}

bool QuerySelectFNDocumentRange(QWidget *parent, int &First, int &Last)
{
    TfmSelectFNDocumentRange dialog(parent);
    dialog.SetDocumentCount(Last);
    // The size has to be settled before the move, which centres the dialog by half of its own
    // rectangle.
    dialog.adjustSize();
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        dialog.move(screen->availableGeometry().center() - dialog.rect().center());
    const bool ok = dialog.ShowModal() == QDialog::Accepted;
    // From here Last is a document number and no longer the count, after Cancel too, so a caller
    // that still needs the count must keep its own copy.
    First = dialog.edtFirstDocumentNumber->value();
    Last = dialog.edtLastDocumentNumber->value();
    return ok;
}
