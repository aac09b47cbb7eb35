#pragma once

#include <QUrl>

// Opens a link (mail, web, file) with the desktop's handler. Goes through the
// dialogs answerer (a request of kind OpenUrl) when one is installed, so tests
// see the link and nothing starts. Returns whether the link was handed over.
bool OpenUrl(const QUrl &url);
