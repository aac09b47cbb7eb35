/*
 * Hands a URL to the desktop, unless a dialog hook answers first; then the answer's result alone
 * decides.
 */
#include "platform/Shell.h"

#include <QDesktopServices>

#include "platform/Dialogs.h"

bool OpenUrl(const QUrl &url)
{
    Dialogs::DialogRequest r;
    r.kind = Dialogs::DialogKind::OpenUrl;
    r.url = url;
    r.text = url.toString();
    if (const auto answer = Dialogs::AskHook(r))
        return answer->result != mrNone && answer->result != mrCancel;
    return QDesktopServices::openUrl(url);
}
