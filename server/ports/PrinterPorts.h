#pragma once

#include <functional>
#include <mutex>
#include <vector>

#include "server/ports/ListEvents.h"
#include "server/ports/PrinterPort.h"

class TPrinterPortsLink;

// The one list of shared ports. It lives while a TPrinterPortsLink exists;
// every lookup and change of the list and of the ports' links holds Lock.
class TPrinterPorts
{
public:
    using TListEvent = std::function<void(TPrinterPort *Sender, TChangeType ChangeType)>;

    void Lock() { FCS.lock(); }
    void Unlock() { FCS.unlock(); }

    // The caller holds Lock for the following five.
    TPrinterPort *Add(int PortNumber, int AProtocolType);
    TPrinterPort *ItemByID(int ID) const;
    TPrinterPort *ItemByPortNumber(int Value) const;
    int Count() const { return int(FList.size()); }
    TPrinterPort *Items(int index) const { return FList[size_t(index)]; }

    // Every port's lock timer takes the current settings.
    void UpdateTimers();
    // Releases every port's lock, whoever holds it.
    void UnlockAll();

    TListEvent OnChange() const;
    void SetOnChange(TListEvent Value);

private:
    friend class TPrinterPort;
    friend class TPrinterPortsLink;
    friend class TPrinterPortLink;
    friend TPrinterPorts *GetPrinterPorts();
    TPrinterPorts() = default;
    ~TPrinterPorts();

    void Insert(TPrinterPort *port);
    void Remove(TPrinterPort *port);
    void DoChange(TPrinterPort *port, TChangeType changeType);

    std::vector<TPrinterPort *> FList;
    std::vector<TPrinterPortsLink *> FLinks;
    mutable std::recursive_mutex FCS;
    // The handler alone: raising an event never waits for the list.
    mutable std::mutex FEventCS;
    TListEvent FOnChange;
};

// The list, created on first use. Hold a TPrinterPortsLink to keep it.
TPrinterPorts *GetPrinterPorts();

// Keeps the port list alive.
class TPrinterPortsLink
{
public:
    TPrinterPortsLink();
    ~TPrinterPortsLink();
    TPrinterPortsLink(const TPrinterPortsLink &) = delete;
    TPrinterPortsLink &operator=(const TPrinterPortsLink &) = delete;

    TPrinterPorts *Ports() const { return FOwner; }

private:
    TPrinterPorts *FOwner;
};

// One client's reference to one port; the port lives while it has links.
class TPrinterPortLink
{
public:
    // The port of that number, added with AProtocolType when there is none.
    TPrinterPortLink(int PortNumber, int AProtocolType);
    ~TPrinterPortLink();
    TPrinterPortLink(const TPrinterPortLink &) = delete;
    TPrinterPortLink &operator=(const TPrinterPortLink &) = delete;

    TPrinterPort *Port() const { return FOwner; }

private:
    TPrinterPortsLink FPortsLink;
    TPrinterPort *FOwner = nullptr;
};
