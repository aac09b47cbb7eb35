/*
 * Keeps substitute property values per driver instance, keyed by its address, and answers
 * operations the instance lacks. An entry appears on first access and stays until
 * ForgetKelvoShadow, so a later instance at the same address would inherit it.
 */
#include "wizard/registration/KelvoCompat.h"

#include <unordered_map>
#include <mutex>

namespace {

std::mutex FLock;
// Node-based, so a returned reference survives later insertions.
std::unordered_map<const TKelvo *, TKelvoShadow> FShadows;
TMissingOpHook FHook;

} // namespace

TKelvoShadow &KelvoShadow(const TKelvo &k)
{
    std::lock_guard<std::mutex> lock(FLock);
    return FShadows[&k];
}

void ForgetKelvoShadow(const TKelvo &k)
{
    std::lock_guard<std::mutex> lock(FLock);
    FShadows.erase(&k);
}

void SetMissingOpHook(TMissingOpHook hook)
{
    FHook = std::move(hook);
}

int MissingOperation(const char *Name, TKelvo &k)
{
    if (FHook)
        return FHook(QString::fromLatin1(Name), k, KelvoShadow(k));
    return KELVO_E_NOTSUPPORTED;
}
