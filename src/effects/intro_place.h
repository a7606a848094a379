// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// Where the program reads the animation file `fileName`: beside itself
// (`programFolder`, ending in "/"), as in a portable folder or the build
// folder; where nothing of that name is there, in the installed data folder,
// found at its place relative to the program's; and where that has none
// either, beside the program again, where a missing file is made empty.
QString animationFilePath(const QString& programFolder, const QString& fileName);

// The installed data folder as a program in `programFolder` sees it, ending in "/".
QString installedDataFolder(const QString& programFolder);
