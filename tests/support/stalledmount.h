#pragma once

#include <QByteArray>

// Mounts a FUSE file system at folder whose server never answers: every look-up below it waits,
// as on a network share whose server has gone. The mount lives in a mount namespace of this
// process alone (and of the programs it executes) and goes with them. False when no such file
// system can be mounted here.
bool mountStalledFileSystem(const QByteArray &folder);
