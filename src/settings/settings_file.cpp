#include "settings/settings_file.h"

#include "text/windows1252.h"
#include "version.h"

#include <QFile>
#include <QSaveFile>

QByteArray formatSettings(const QString& playerName, const QString& peerAddress)
{
    const QString text = QStringLiteral("CONFIG FIL FÖR PLINTRA v.%1.%2.%3\r\nNAMN %4\r\nIP %5\r\n")
                             .arg(PlintraVersionMajor)
                             .arg(PlintraVersionMinor)
                             .arg(PlintraVersionPatch)
                             .arg(playerName, peerAddress);
    return toWindows1252(text);
}

SettingsValues parseSettings(QByteArrayView bytes)
{
    SettingsValues values;
    qsizetype start = 0;
    while (start < bytes.size()) {
        qsizetype end = start;
        while (end < bytes.size() && bytes[end] != '\r' && bytes[end] != '\n')
            ++end;
        const QByteArrayView line = bytes.sliced(start, end - start);
        start = end;
        if (start < bytes.size() && bytes[start] == '\r')
            ++start;
        if (start < bytes.size() && bytes[start] == '\n')
            ++start;

        const qsizetype blank = line.indexOf(' ');
        if (blank < 0)
            continue;
        const QByteArray key = line.first(blank).toByteArray().toUpper();
        const QString value = fromWindows1252(line.sliced(blank + 1));
        if (key == "NAMN")
            values.playerName = value;
        else if (key == "IP")
            values.peerAddress = value;
    }
    return values;
}

std::optional<QByteArray> readSettingsFile(const QString& path)
{
    QFile file(path);
    if (!file.exists()) {
        QFile create(path);
        create.open(QIODevice::Append);
    }
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

bool writeSettingsFile(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    // In a folder where no new file can be made next to it, an existing
    // writable file is still rewritten in place rather than not at all.
    file.setDirectWriteFallback(true);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}
