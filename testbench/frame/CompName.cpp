/*
 * Shows a modal dialog that picks a computer name from a short local list or from typed text. The
 * edit field holds the answer: selecting a list entry copies its text there, and each text change
 * decides whether OK is enabled. BrowseComputer fills the dialog's fields first, because Execute
 * reads them before it opens the window, and copies the name back only on success.
 */
#include "testbench/frame/CompName.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QSysInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <memory>

TBrowseFolderDlg::TBrowseFolderDlg(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("BrowseFolderDlg"));
    setWindowTitle(QStringLiteral("Обзор компьютеров"));
    lblText = new QLabel(this);
    lblText->setWordWrap(true);
    lbComputers = new QListWidget(this);
    lbComputers->setObjectName(QStringLiteral("lbComputers"));
    QStringList names;
    QString local = QSysInfo::machineHostName();
    if (!local.isEmpty())
        names << local;
    // The host name may be empty or already be localhost, so the list gets localhost exactly once.
    if (!names.contains(QStringLiteral("localhost")))
        names << QStringLiteral("localhost");
    lbComputers->addItems(names);
    edtName = new QLineEdit(this);
    edtName->setObjectName(QStringLiteral("edtName"));
    btnHelp = new QPushButton(QStringLiteral("&Help"), this);
    btnHelp->setObjectName(QStringLiteral("btnHelp"));
    // Keeps Enter on OK: an auto-default button would become the default one when it takes the
    // focus.
    btnHelp->setAutoDefault(false);
    btnOk = new QPushButton(QStringLiteral("OK"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Отмена"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setAutoDefault(false);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnHelp); // at the left edge; it has no action
    buttons->addStretch(1);
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lblText);
    layout->addWidget(lbComputers, 1);
    layout->addWidget(edtName);
    layout->addLayout(buttons);
    resize(340, 360);

    // Only a selected entry names the computer: the list makes its first
    // entry current when it takes the focus, and that selects nothing.
    connect(lbComputers, &QListWidget::itemSelectionChanged, this, [this] {
        const QList<QListWidgetItem *> selected = lbComputers->selectedItems();
        if (!selected.isEmpty())
            edtName->setText(selected.first()->text());
    });
    // Accepting here bypasses the OK button, so its enabled state is checked by hand.
    connect(lbComputers, &QListWidget::itemDoubleClicked, this, [this] { if (btnOk->isEnabled()) accept(); });
    connect(edtName, &QLineEdit::textChanged, this, &TBrowseFolderDlg::UpdateOk);
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // The field starts empty and has sent no change signal yet, so OK is disabled here.
    UpdateOk();
}

void TBrowseFolderDlg::UpdateOk()
{
    btnOk->setEnabled(!edtName->text().trimmed().isEmpty());
}

bool TBrowseFolderDlg::Execute()
{
    lblText->setText(DialogText);
    lblText->setVisible(!DialogText.isEmpty());
    btnHelp->setVisible(HelpContext != 0);
    // Set before the list is searched, so a name that is not listed stays in the field. The match
    // ignores case, and newly selecting the entry replaces the typed spelling with the listed one.
    edtName->setText(FolderName);
    if (!FolderName.isEmpty()) {
        QList<QListWidgetItem *> found = lbComputers->findItems(FolderName, Qt::MatchFixedString);
        if (!found.isEmpty())
            lbComputers->setCurrentItem(found.first());
    }
    if (exec() != QDialog::Accepted)
        return false;
    QString name = edtName->text().trimmed();
    if (name.isEmpty())
        return false;
    // Reached only with a trimmed, non-empty name; on cancel FolderName keeps its old value.
    FolderName = name;
    return true;
}

QPoint CenteredPosition(const QSize &dialog, const QSize &screen)
{
    // A 340 by 360 dialog on a 1920 by 1080 screen goes to (790, 360). A dialog larger than the
    // screen is held at 0, which keeps its top left corner visible.
    return QPoint(qMax(0, (screen.width() - dialog.width()) / 2), qMax(0, (screen.height() - dialog.height()) / 2));
}

void TBrowseFolderDlg::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (Position == dpScreenCenter)
        if (QScreen *screen = QGuiApplication::primaryScreen())
            move(CenteredPosition(frameGeometry().size(), screen->size()));
}

bool BrowseComputer(QWidget *parent, QString &ComputerName, const QString &Text, int HelpContext)
{
    // The pointer deletes the dialog on return, even though it has a parent that would otherwise
    // keep it until its own end.
    auto dlg = std::make_unique<TBrowseFolderDlg>(parent);
    dlg->DialogText = Text;
    dlg->FolderName = ComputerName;
    dlg->HelpContext = HelpContext;
    bool result = dlg->Execute();
    if (result)
        ComputerName = dlg->FolderName;
    return result;
}
