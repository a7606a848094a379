// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

enum class CommandKind { Name, Highlight, Unknown };

// A line typed as "/WORD argument": the word is what stands before the first
// blank, upper-cased; the argument is everything after it, blanks and all.
struct SlashCommand {
    CommandKind kind = CommandKind::Unknown;
    QString argument;
};

SlashCommand parseSlashCommand(const QString& line);

// What an Enter in the input line does with its text.
enum class LineKind { Command, Chat };
struct TypedLine {
    LineKind kind = LineKind::Chat;
    QString text;  // the command line, or the chat text ("//x" becomes "/x")
};

TypedLine classifyLine(const QString& line);
