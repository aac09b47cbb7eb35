#pragma once

#include <QString>

// Paths only: nothing here creates a folder, except GetUserRuntimePath's
// private fallback. No trailing "/".

// The per-user application-data folder (%APPDATA%): the writable
// GenericDataLocation, e.g. ~/.local/share.
QString GetUserAppDataPath();

// The common application-data folder (%ProgramData%): the first system entry
// of GenericDataLocation (the first of XDG_DATA_DIRS), "/usr/local/share"
// when there is none.
QString GetCommonAppDataPath();

// The user's runtime folder (sockets): XDG_RUNTIME_DIR when set and absolute;
// otherwise <temp>/runtime-<uid>, created with mode 0700 and refused (falling
// back to GenericCacheLocation + "/runtime") when it is not the user's own
// or others can enter it.
QString GetUserRuntimePath();
