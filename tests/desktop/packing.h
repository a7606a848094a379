// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Packs the build with cpack from inside a test, for a test target that
// defines PLINTRA_CPACK_COMMAND and PLINTRA_BUILD_DIR. The build's own packing
// settings are used with the given install script in place of the project:
// packing the project itself would first bring the whole build up to date,
// from inside a running test.

#include "support/x_session.h"

namespace desktop {

inline CommandResult packBuild(const QString& generator, const QString& installScript, const QString& outputFolder)
{
    return runCommand(QStringLiteral(PLINTRA_CPACK_COMMAND),
                      {QStringLiteral("-G"), generator, QStringLiteral("--config"),
                       QStringLiteral(PLINTRA_BUILD_DIR "/CPackConfig.cmake"), QStringLiteral("-D"),
                       QStringLiteral("CPACK_INSTALL_CMAKE_PROJECTS="), QStringLiteral("-D"),
                       QStringLiteral("CPACK_INSTALL_SCRIPTS=") + installScript, QStringLiteral("-B"), outputFolder},
                      QProcessEnvironment::systemEnvironment(), {}, 120000);
}

} // namespace desktop
