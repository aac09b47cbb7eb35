#pragma once

#include <QGridLayout>
#include <QList>
#include <QPushButton>
#include <cstddef>
#include <type_traits>

#include "kelvo/Kelvo.h"
#include "testbench/frame/untDriver.h"
#include "testbench/frame/untPages.h"

// A page's buttons as one static table: object name, caption, hint (null for
// none) and what the button runs. AddButtonTable creates every row's button,
// lays the buttons out and binds them.
//
//   const TButtonRow<TfmFN> Buttons[] = {
//       {"btnFNGetStatus", "Запрос статуса ФН", "FNGetStatus", &TfmFN::btnFNGetStatusClick},
//       {"btnFNCancelDocument", "Отменить документ в ФН", "FNCancelDocument", CheckedOp(&TKelvo::FNCancelDocument)},
//       {"btnFNCountersSync", "Синхр регистры со счетч. ФН", "FNCountersSync", UncheckedOp(&TKelvo::FNCountersSync)},
//       {"btnFNCloseFiscalMode", "Закрыть фиск. режим", "FNCloseFiscalMode", Guarded(&TfmFN::btnFNCloseFiscalModeClick)},
//   };
//   AddButtonTable(this, grid, Buttons, 8); // 8 to a column, column by column
//
// What a row runs:
// - a handler of the page: a page action (TPage::Action);
// - CheckedOp(op): a page action that runs TPage::RunChecked(op): the report
//   cleared, the operation called, its result passed to Check;
// - UncheckedOp(op): a page action that calls the operation only; the result
//   panel shows how it went;
// - Guarded(handler): the handler in the form's guard, no action around it
//   (for handlers that ask first and start an action themselves).
// A row without one of these does not compile.

// A driver operation a row runs, with or without Check.
struct TDriverOpRun
{
    int (TKelvo::*Op)();
    bool Checked;
};

constexpr TDriverOpRun CheckedOp(int (TKelvo::*op)())
{
    return {op, true};
}

constexpr TDriverOpRun UncheckedOp(int (TKelvo::*op)())
{
    return {op, false};
}

// A handler that runs in the guard only.
template <class Form>
struct TGuardedRun
{
    void (Form::*Handler)();
};

template <class Form>
constexpr TGuardedRun<Form> Guarded(void (Form::*handler)())
{
    return {handler};
}

// What one row's button runs; no default, so every row names one.
template <class Page>
class TButtonRun
{
public:
    enum Kind { kAction, kGuarded, kChecked, kUnchecked };

    template <class Form>
        requires std::is_base_of_v<Form, Page>
    constexpr TButtonRun(void (Form::*handler)()) : FKind(kAction), FHandler(handler)
    {
    }
    template <class Form>
        requires std::is_base_of_v<Form, Page>
    constexpr TButtonRun(TGuardedRun<Form> run) : FKind(kGuarded), FHandler(run.Handler)
    {
    }
    constexpr TButtonRun(TDriverOpRun run) : FKind(run.Checked ? kChecked : kUnchecked), FOp(run.Op) {}
    TButtonRun(std::nullptr_t) = delete;

    // Connects button's clicks to what the row runs.
    void Bind(Page *page, QPushButton *button) const
    {
        switch (FKind) {
        case kAction: page->BindAction(button, &QPushButton::clicked, FHandler); break;
        case kGuarded: page->Bind(button, &QPushButton::clicked, FHandler); break;
        case kChecked: {
            auto op = FOp;
            page->BindAction(button, &QPushButton::clicked, [page, op] { page->RunChecked(op); });
            break;
        }
        case kUnchecked: {
            auto op = FOp;
            page->BindAction(button, &QPushButton::clicked, [op] { (Driver().*op)(); });
            break;
        }
        }
    }

private:
    Kind FKind;
    void (Page::*FHandler)() = nullptr;
    int (TKelvo::*FOp)() = nullptr;
};

template <class Page>
struct TButtonRow
{
    const char *Name;
    const char *Caption; // UTF-8
    const char *Hint;    // UTF-8 tooltip; null for none
    TButtonRun<Page> Run;
};

// A button of the table: object name, caption and tooltip set, owned by parent.
QPushButton *CreateTableButton(QWidget *parent, const char *name, const char *caption, const char *hint);

// Puts buttons into grid column by column, rowsPerColumn to a column, in the
// cells still free (a page places its other controls first), and gives every
// column that holds one of them the width of the widest button.
void LayOutTableButtons(QGridLayout *grid, const QList<QPushButton *> &buttons, int rowsPerColumn);

// Creates, lays out and binds one button per row, in row order; returns them.
template <class Page, std::size_t N>
QList<QPushButton *> AddButtonTable(Page *page, QGridLayout *grid, const TButtonRow<Page> (&rows)[N],
                                    int rowsPerColumn)
{
    QList<QPushButton *> buttons;
    for (const TButtonRow<Page> &row : rows) {
        QPushButton *button = CreateTableButton(page, row.Name, row.Caption, row.Hint);
        row.Run.Bind(page, button);
        buttons.append(button);
    }
    LayOutTableButtons(grid, buttons, rowsPerColumn);
    return buttons;
}

// The push button of that object name on form; null when there is none.
QPushButton *ButtonByName(const QWidget *form, const char *name);
