#pragma once

#include <QByteArray>
#include <QTreeWidgetItem>
#include <cstdint>

#include "testbench/frame/untPages.h"

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QTreeWidget;

// The password the service table is written with: the test bench's setting
// "ServicePassword" under its parameter key, kept protected like the
// driver's passwords. The default matches the emulated register's.
int ServiceWritePassword();
void SetServiceWritePassword(int password);

// One node of the tag tree: the tag it stands for.
struct TTagRecord
{
    int32_t Number = 0;
    uint8_t Kind = 0; // TTagSettingForm::TTagKind
    int32_t IntValue = 0;
    QByteArray TextValue; // ANSI, at most 255 characters
    int32_t Handle = 0;   // an STLV node's structure handle of the last send
};

// Service switches of newer firmware written into the service table, raw
// FE commands, and hidden developer tools: a tag tree sent as one
// structured tag, a long-data echo and an encryption test.
class TfmExtendedService : public TPage
{
    Q_OBJECT
public:
    explicit TfmExtendedService(QWidget *owner = nullptr);
    ~TfmExtendedService() override;

    // The four bytes the device expects after FE E2 (set last document date).
    static const QByteArray LastFDDateKey;

    void SetServiceTableValue(int Table, int Field, int Value);
    static QString OsuSupportValueToString(int64_t Value);

    void btnSetLoggingClick();
    void btnGetFwVersionClick();
    void btnFNOSUSupportClick();

    // The hidden tools (plain handlers: no start and stop events).
    void AddTagToTree();
    void BuildTagsStructute();
    void ClearTagsBtnClick();
    void Button1Click();
    void Button2Click();
    void TagsTreeDeletion(QTreeWidgetItem *Node);
    static TTagRecord *RecordOf(QTreeWidgetItem *Node);
    QTreeWidgetItem *Root() const { return FRoot; }

    QComboBox *cbLogSettings;
    QLineEdit *edtFwVersion;
    QLineEdit *edtOSUSupport;

    QWidget *pnlTools;
    QTreeWidget *TagsTree;
    QMenu *PopupMenu;
    QAction *AddTagPopMenu;
    QPushButton *AddTagBtn;
    QPushButton *ClearTagsBtn;
    QPushButton *SerndBtn;
    QLabel *Label1;
    QPlainTextEdit *DataToSendMemo;
    QLabel *Label2;
    QPlainTextEdit *ReceiveDataMemo;
    QPushButton *Button1;
    QPushButton *Button2;

private:
    void CreateTools();
    void ProcessItem(QTreeWidgetItem *Node, int ParentHandle);

    QTreeWidgetItem *FRoot = nullptr;
};
