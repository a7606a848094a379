// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QString>

// Qt's own texts (the context menus of the input line and the log, the
// standard dialog buttons) in Swedish whatever the user's language, as the
// rest of the program speaks it. Loads "qt_sv.qm" from `folder` and installs
// it on `app`; false, with everything left in English, when there is none.
bool installQtSwedish(QCoreApplication& app,
                      const QString& folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath));
