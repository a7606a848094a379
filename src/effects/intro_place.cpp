// SPDX-License-Identifier: GPL-3.0-or-later
#include "effects/intro_place.h"

#include <QDir>
#include <QFileInfo>

#ifndef PLINTRA_DATA_FROM_PROGRAM
#error "PLINTRA_DATA_FROM_PROGRAM: the data folder relative to the installed program's"
#endif

namespace {

// Anything by that name, a dangling link too, counts as there.
bool somethingAt(const QString& path)
{
    // exists() follows a link to its target, so a dangling one is caught by isSymLink() only.
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

} // namespace

QString installedDataFolder(const QString& programFolder)
{
    // cleanPath drops a trailing slash, so one is added for the file name to follow.
    return QDir::cleanPath(programFolder + QStringLiteral(PLINTRA_DATA_FROM_PROGRAM)) + u'/';
}

QString animationFilePath(const QString& programFolder, const QString& fileName)
{
    const QString beside = programFolder + fileName;
    if (somethingAt(beside))
        return beside;
    const QString installed = installedDataFolder(programFolder) + fileName;
    // Stricter than the test beside the program: a folder of that name does not count here.
    return QFileInfo(installed).isFile() ? installed : beside;
}
