#pragma once

#include "wizard/frame/ParamPages.h"

class IpAddressEdit;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTreeWidget;
class TTCPDeviceSearch;
class TTCPSearchItem;

// "Параметры подключения по TCP": an address typed or picked from the
// devices that announce themselves, checked on the shared instance.
class TfmTCPParams : public TParamPage
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TfmTCPParams(QWidget *parent = nullptr);
    ~TfmTCPParams() override;

    void PageShow() override;
    void Next() override;
    void Prev() override;
    void Home() override;

    void CheckConnection();
    TTCPDeviceSearch &Search() { return *FSearch; }

    // Tests listen elsewhere than on the announcement port.
    static void SetAnnouncementPort(quint16 port);

    QLabel *lbl1 = nullptr;
    IpAddressEdit *edtIP = nullptr;
    QLabel *lblPort = nullptr;
    QLineEdit *edtTCPPort = nullptr;
    QPushButton *btnCheckConnection = nullptr;
    QLabel *lblInfo = nullptr;
    QLabel *lbl2 = nullptr;
    QProgressBar *gifProgress = nullptr;
    QTreeWidget *ListView = nullptr;

private:
    void AddDevice(const TTCPSearchItem *Item);
    void ListViewClick();

    TTCPDeviceSearch *FSearch = nullptr;
};
