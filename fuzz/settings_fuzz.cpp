// SPDX-License-Identifier: GPL-3.0-or-later
// Any bytes as config.cfg: the reader must not fail, and what it reads must
// survive being written and read again.
#include "fuzz_check.h"
#include "settings/settings_file.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const SettingsValues values = parseSettings(bytes);

    // Values never hold a line end: lines are split at CR and at LF.
    for (const auto& value : {values.playerName, values.peerAddress})
        if (value)
            FUZZ_CHECK(!value->contains(u'\r') && !value->contains(u'\n'));

    const QString name = values.playerName.value_or(QString());
    const QString address = values.peerAddress.value_or(QString());
    const QByteArray written = formatSettings(name, address);
    FUZZ_CHECK(written.endsWith("\r\n"));
    const SettingsValues again = parseSettings(written);
    FUZZ_CHECK(again.playerName && *again.playerName == name);
    FUZZ_CHECK(again.peerAddress && *again.peerAddress == address);
    return 0;
}
