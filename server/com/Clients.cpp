/*
 * Keeps the process-wide list of clients and frees it when the last TClientsLink goes. GInstanceCS
 * guards the instance and its links coming and going, while the list's own lock guards the items
 * and the change event.
 */
#include "server/com/Clients.h"

#include <algorithm>

#include "server/com/Zelmo.h"

namespace {
std::mutex GInstanceCS; // before the list's own lock
TClients *GInstance = nullptr;
} // namespace

TClients *GetClients()
{
    std::lock_guard lock(GInstanceCS);
    if (!GInstance)
        GInstance = new TClients;
    return GInstance;
}

TClients::~TClients()
{
    FOnChange = nullptr;
}

void TClients::Add(TZelmo *Item)
{
    // The lock is recursive, so the change event may call back into the list on the same thread.
    std::lock_guard lock(FCS);
    if (std::find(FList.begin(), FList.end(), Item) != FList.end())
        return;
    FList.push_back(Item);
    if (FOnChange)
        FOnChange(Item, ctInsert);
}

void TClients::Remove(TZelmo *Item)
{
    std::lock_guard lock(FCS);
    auto it = std::find(FList.begin(), FList.end(), Item);
    if (it == FList.end())
        return;
    FList.erase(it);
    // Sent after the erase: the handler no longer finds Item in the list.
    if (FOnChange)
        FOnChange(Item, ctRemove);
}

TZelmo *TClients::ItemByID(int ID) const
{
    for (TZelmo *z : FList)
        if (z->ID() == ID)
            return z;
    return nullptr;
}

int TClients::IndexOf(const TZelmo *Item) const
{
    auto it = std::find(FList.begin(), FList.end(), Item);
    return it == FList.end() ? -1 : int(it - FList.begin());
}

TClients::TListEvent TClients::OnChange() const
{
    std::lock_guard lock(FCS);
    return FOnChange;
}

void TClients::SetOnChange(TListEvent Value)
{
    std::lock_guard lock(FCS);
    FOnChange = std::move(Value);
}

TClientsLink::TClientsLink()
{
    // Creates the list here because GetClients would lock GInstanceCS again, and that mutex is not
    // recursive. Holding it through SetOwner stops another thread's last link from freeing the
    // list before this one is registered.
    std::lock_guard lock(GInstanceCS);
    if (!GInstance)
        GInstance = new TClients;
    SetOwner(GInstance);
}

TClientsLink::~TClientsLink()
{
    std::lock_guard lock(GInstanceCS);
    SetOwner(nullptr);
}

// Under the instance lock. The last link to leave frees the list.
void TClientsLink::SetOwner(TClients *Value)
{
    if (FOwner == Value)
        return;
    if (FOwner) {
        // Carried out of the block below, since the list's lock must be released before delete
        // destroys it.
        bool last;
        {
            std::lock_guard lock(FOwner->FCS);
            auto &links = FOwner->FLinks;
            links.erase(std::remove(links.begin(), links.end(), this), links.end());
            last = links.empty();
        }
        if (last) {
            // Cleared first, so the next link or GetClients call builds a new list.
            if (GInstance == FOwner)
                GInstance = nullptr;
            delete FOwner;
        }
    }
    FOwner = Value;
    if (FOwner) {
        std::lock_guard lock(FOwner->FCS);
        FOwner->FLinks.push_back(this);
    }
}
