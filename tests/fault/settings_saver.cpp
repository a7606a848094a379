// SPDX-License-Identifier: GPL-3.0-or-later
// Saves the settings file in a loop, alternating two contents, until it is
// killed: "settings_saver PATH". Says "saving" once the loop runs.
// "settings_saver --once PATH" saves the second content once; its exit code
// tells whether the save says it succeeded.
#include "settings/settings_file.h"

#include <cstdio>
#include <cstring>

int main(int argc, char* argv[])
{
    const bool once = argc == 3 && std::strcmp(argv[1], "--once") == 0;
    if (argc != 2 && !once)
        return 2;
    const QString path = QString::fromLocal8Bit(argv[argc - 1]);
    const QByteArray contents[] = {
        formatSettings(QStringLiteral("Alfa"), QStringLiteral("127.0.0.1")),
        formatSettings(QStringLiteral("Beta Betasson med ett mycket längre namn"),
                       QStringLiteral("en.mycket.lang.vardnamn.example")),
    };
    if (once)
        return writeSettingsFile(path, contents[1]) ? 0 : 1;
    std::puts("saving");
    std::fflush(stdout);
    for (unsigned i = 0;; ++i)
        writeSettingsFile(path, contents[i % 2]);
}
