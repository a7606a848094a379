// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/settings_file.h"

#include "net/name_bound.h"
#include "text/visible_cut.h"
#include "text/windows1252.h"
#include "version.h"

#include "settings/regular_file.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <cerrno>

#include <sys/stat.h>
#include <unistd.h>

// Turns the two settings into bytes and back, picks which config.cfg is in force, and reads or
// replaces a file. Formatting and parsing touch no disk, and the file functions know nothing of
// the keys, so a caller joins the halves: find the files, read, parse, and later format and write.
// An empty path, which findSettingsFiles can give for the per-user file, makes a read return
// nullopt and a write return false.
QByteArray formatSettings(const QString& playerName, const QString& peerAddress)
{
    // The last arg takes both texts at once: a player named "%5" keeps that name, where two
    // chained calls would put the address into it.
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
        // CR and LF are each optional, so CR LF ends one line, not two. An empty line stands on
        // its own terminator, so every pass moves `start` forward.
        if (start < bytes.size() && bytes[start] == '\r')
            ++start;
        if (start < bytes.size() && bytes[start] == '\n')
            ++start;

        // A line without a blank sets nothing, while "NAMN " sets an empty name. The header passes
        // as the key CONFIG, which matches neither.
        const qsizetype blank = line.indexOf(' ');
        if (blank < 0)
            continue;
        const QByteArray key = line.first(blank).toByteArray().toUpper();
        const QString value = fromWindows1252(line.sliced(blank + 1));
        if (key == "NAMN")
            values.playerName = cutVisibly(value, LongestPlayerName);
        else if (key == "IP")
            values.peerAddress = value;
    }
    return values;
}

namespace {

bool savesBeside(const QString& path, const QString& folder)
{
    struct stat info {};
    // lstat looks at a link itself, so even a dangling one is found here and refused below instead
    // of passing for a missing file.
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return errno == ENOENT && folderIsWritable(folder);
    // The folder counts as well as the file, because a save writes a new file there and renames it
    // over the old one.
    return S_ISREG(info.st_mode) && ::access(QFile::encodeName(path).constData(), W_OK) == 0
           && folderIsWritable(folder);
}

} // namespace

SettingsFiles findSettingsFiles(const QString& appPath)
{
    SettingsFiles files;
    // Joined without a separator, so `appPath` has to end in one.
    files.besideProgram = appPath + QLatin1String(SettingsFileName);
    const QString configHome = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (!configHome.isEmpty())
        files.perUser = configHome + QStringLiteral("/plintra/") + QLatin1String(SettingsFileName);
    files.active = savesBeside(files.besideProgram, appPath) ? files.besideProgram : files.perUser;
    return files;
}

std::optional<QByteArray> readSettingsFile(const QString& path, CreateMissing create)
{
    if (path.isEmpty())
        return std::nullopt;
    // A dangling link counts as missing here, but createEmptyFile refuses it. Neither step's
    // result is checked: the read below decides, giving empty bytes for a file just made and
    // nullopt if none could be.
    if (create == CreateMissing::Yes && !QFileInfo::exists(path)) {
        QDir().mkpath(QFileInfo(path).path());
        createEmptyFile(path);
    }
    return readRegularFile(path, LongestSettingsFile);
}

bool writeSettingsFile(const QString& path, const QByteArray& bytes)
{
    if (path.isEmpty() || !QDir().mkpath(QFileInfo(path).path()))
        return false;
    QSaveFile file(path);
    // Never rewritten in place: a save cut short there would leave the file
    // truncated. Unbuffered, so that a failing write is seen by the write.
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return false;
    // The new content must be on the disk before commit renames it over the old file; otherwise a
    // crash could leave the new name on missing data.
    const bool written = file.write(bytes) == bytes.size() && file.flush() && file.error() == QFileDevice::NoError
                         && ::fsync(file.handle()) == 0;
    if (!written) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}
