// Saves the settings file in a loop, alternating two contents, until it is
// killed: "settings_saver PATH". Says "saving" once the loop runs.
#include "settings/settings_file.h"

#include <cstdio>

int main(int argc, char* argv[])
{
    if (argc != 2)
        return 2;
    const QString path = QString::fromLocal8Bit(argv[1]);
    const QByteArray contents[] = {
        formatSettings(QStringLiteral("Alfa"), QStringLiteral("127.0.0.1")),
        formatSettings(QStringLiteral("Beta Betasson med ett mycket längre namn"),
                       QStringLiteral("en.mycket.lang.vardnamn.example")),
    };
    std::puts("saving");
    std::fflush(stdout);
    for (unsigned i = 0;; ++i)
        writeSettingsFile(path, contents[i % 2]);
}
