#pragma once

#include <functional>
#include <mutex>
#include <vector>

#include "server/ports/ListEvents.h"

class TZelmo;
class TClientsLink;

// The clients that have named themselves (Connect). Lives while a
// TClientsLink exists. Lock order: this list's lock before the port list's.
class TClients
{
public:
    using TListEvent = std::function<void(TZelmo *Sender, TChangeType ChangeType)>;

    // The change event runs on the changing thread, inside the list's lock.
    void Add(TZelmo *Item);
    void Remove(TZelmo *Item);

    // No lock of their own: hold Lock for a stable view.
    TZelmo *ItemByID(int ID) const;
    int Count() const { return int(FList.size()); }
    TZelmo *GetItem(int index) const { return FList[size_t(index)]; }
    int IndexOf(const TZelmo *Item) const;

    void Lock() { FCS.lock(); }
    void Unlock() { FCS.unlock(); }

    TListEvent OnChange() const;
    void SetOnChange(TListEvent Value);

private:
    friend class TClientsLink;
    friend TClients *GetClients();
    TClients() = default;
    ~TClients();

    std::vector<TZelmo *> FList;
    std::vector<TClientsLink *> FLinks;
    mutable std::recursive_mutex FCS;
    TListEvent FOnChange;
};

// The client list, created on first use. Hold a TClientsLink to keep it.
TClients *GetClients();

class TClientsLink
{
public:
    TClientsLink();
    ~TClientsLink();
    TClientsLink(const TClientsLink &) = delete;
    TClientsLink &operator=(const TClientsLink &) = delete;

    TClients *Clients() const { return FOwner; }

private:
    void SetOwner(TClients *Value);
    TClients *FOwner = nullptr;
};
