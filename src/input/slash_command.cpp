// SPDX-License-Identifier: GPL-3.0-or-later
#include "input/slash_command.h"

// Decides whether a typed line is chat or a command, and takes commands apart. The leading slash
// stays on the command text because the words are compared with it: "/namn Eva" gives "/NAMN" and
// "Eva".
SlashCommand parseSlashCommand(const QString& line)
{
    const qsizetype blank = line.indexOf(u' ');
    const QString word = (blank < 0 ? line : line.left(blank)).toUpper();
    SlashCommand command;
    // "/namn" and "/namn " both give an empty argument.
    command.argument = blank < 0 ? QString() : line.mid(blank + 1);
    if (word == u"/NAMN")
        command.kind = CommandKind::Name;
    else if (word == u"/BLINK" || word == u"/SISTA" || word == u"/SENAST")
        command.kind = CommandKind::Highlight;
    return command;
}

TypedLine classifyLine(const QString& line)
{
    if (line.startsWith(u'/')) {
        if (!line.startsWith(u"//"))
            return {LineKind::Command, line};
        return {LineKind::Chat, line.mid(1)};
    }
    return {LineKind::Chat, line};
}
