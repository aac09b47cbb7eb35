#pragma once

#include <QString>

namespace TestEnv {

// Points HOME and the XDG folders at sub-folders of root.
void redirectFolders(const QString &root);

// The root set by redirectFolders.
QString root();

} // namespace TestEnv
